function part = blockOutputs (part, state)
% One real part of a stream block's outputs, a column, in the stream's
% orientation (STATE.row) and class (STATE.single).  A complex result is
% joined from its parts after this, since a transpose or single() turns a
% complex array with no imaginary part into a real one.
  if state.row
    part = part.';
  end
  if state.single
    part = single (part);
  end
end

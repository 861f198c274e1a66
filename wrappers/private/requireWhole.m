function requireWhole (caller, name, value, lowest, highest)
% Refuses VALUE, the argument NAME of CALLER, unless it is a real double
% scalar holding a whole number from LOWEST to HIGHEST (both powers of two
% or one less, named so in the message).  The plug-ins would truncate a
% fraction; here a fraction is taken for a mistake.
  requireDouble (caller, name, value, false);
  if numel (value) ~= 1
    error ([caller ':scalar'], '%s: %s must be a scalar, not %dx%d', ...
           caller, name, size (value, 1), size (value, 2));
  end
  if ~(value == fix (value) && value >= lowest && value <= highest)
    error ([caller ':range'], '%s: %s must be a whole number from %s to %s, not %s', ...
           caller, name, boundText (lowest), boundText (highest), numberText (value));
  end
end

function text = boundText (bound)
  if bound == -2^31
    text = '-2^31';
  elseif bound == 2^31 - 1
    text = '2^31-1';
  else
    text = sprintf ('%d', bound);
  end
end

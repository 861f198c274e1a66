function requireDouble (caller, name, value, complexAllowed, singleAllowed)
% Refuses VALUE, the argument NAME of CALLER, unless it is a full double
% vector or matrix (or single, if SINGLEALLOWED), and real unless
% COMPLEXALLOWED.  No other class is converted quietly: a char '0' would
% act as 48, and a logical or integer array would carry its class into the
% arithmetic.  (A caller that admits single computes in double and returns
% single.)
  singleAllowed = nargin > 4 && singleAllowed;
  if ~(isa (value, 'double') || (singleAllowed && isa (value, 'single')))
    if singleAllowed
      classes = 'double or single';
    else
      classes = 'double';
    end
    error ([caller ':class'], '%s: %s must be %s, not %s', caller, name, classes, class (value));
  end
  if issparse (value)
    error ([caller ':sparse'], '%s: %s must be full, not sparse', caller, name);
  end
  if ~complexAllowed && ~isreal (value)
    error ([caller ':complex'], '%s: %s must be real, not complex', caller, name);
  end
  if ndims (value) > 2
    error ([caller ':dimensions'], '%s: %s must be a vector or a matrix, not %d-dimensional', ...
           caller, name, ndims (value));
  end
end

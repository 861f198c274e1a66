function requireDouble (caller, name, value, complexAllowed, singleAllowed)
% Refuses VALUE, the argument NAME of CALLER, unless it is a full double
% vector or matrix (or single, if SINGLEALLOWED), and real unless
% COMPLEXALLOWED.  No other class is converted quietly: a char '0' would
% act as 48, and a logical or integer array would carry its class into the
% arithmetic.
  if ~(isa (value, 'double') || (nargin > 4 && singleAllowed && isa (value, 'single')))
    error ([caller ':class'], '%s: %s must be double, not %s', caller, name, class (value));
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

function [n, c] = signalShape (caller, x)
% The samples per channel N and the channels C of the signal X of CALLER: a
% row is one signal; anything else is N samples by C channels.  Refuses a
% channel of 2^31 or more samples, which the plug-ins cannot index.
  if isrow (x)
    n = numel (x);
    c = 1;
  else
    [n, c] = size (x);
  end
  if n >= 2^31
    error ([caller ':size'], '%s: X is too large: 2^31 or more samples per channel', caller);
  end
end

function requireBank (caller, Bank)
% Refuses BANK, the filters of CALLER, unless it is a double or single
% matrix, real or complex, with at least one row (a bank without rows has
% no filter for any selector to name) and fewer than 2^31 rows, taps and
% elements, which k__vfir can index.
  requireDouble (caller, 'BANK', Bank, true, true);
  if size (Bank, 1) == 0
    error ([caller ':emptyBank'], '%s: BANK is %dx%d, with no filter: give at least one row of taps', ...
           caller, size (Bank, 1), size (Bank, 2));
  end
  if max ([size(Bank), numel(Bank)]) >= 2^31
    error ([caller ':size'], '%s: BANK is too large: 2^31 or more rows, taps or elements', caller);
  end
end

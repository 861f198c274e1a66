function requireRows (caller, Select, rows)
% Refuses the selectors SELECT of CALLER unless each is a whole number from
% 1 to ROWS, the rows of BANK, naming the first one that is not: its index
% (linear for a vector, row and column for a matrix) and its value.
  % One pass for wholeness (NaN is not whole), one each for the range;
  % only a refusal looks for the first bad one.
  s = Select(:);
  if isempty (s) || (all (s == fix (s)) && min (s) >= 1 && max (s) <= rows)
    return;
  end
  bad = find (~(Select == fix (Select) & Select >= 1 & Select <= rows), 1);
  if min (size (Select)) == 1
    where = sprintf ('%d', bad);
  else
    [r, c] = ind2sub (size (Select), bad);
    where = sprintf ('%d,%d', r, c);
  end
  error ([caller ':select'], ...
         '%s: SELECT(%s) = %s is not a row of BANK: each selector must be a whole number from 1 to %d', ...
         caller, where, numberText (Select(bad)), rows);
end

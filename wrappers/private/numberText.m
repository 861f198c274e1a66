function text = numberText (value)
% VALUE as the shortest of 15 or 17 significant digits that reads back as
% VALUE itself, so that 2.5 shows as 2.5 and 3 + eps(3) does not show as 3.
  text = sprintf ('%.15g', value);
  if ~(str2double (text) == value)
    text = sprintf ('%.17g', value);
  end
end

% Helpers shared by the plug-in tests in the host (a script: run it first).
1;

% A copy of VALUES in storage of its own, so that writing into it in place
% changes no other variable.  (Plain assignment, and even A(:) = B, would
% share B's storage until one of them is changed through the host.)
function out = fresh(values)
  if isfloat(values)
    out = values * 1;
  else
    out = values;  % other classes are refused before anything is written
  end
end

% The frames recipe of help NAME, as printed there: from its line that
% starts with FIRST to the next line "end", or '' if it is not found.
function recipe = help_recipe(name, first)
  lines = strtrim(strsplit(evalc(['help ' name]), "\n"));
  from = find(strncmp(lines, first, numel(first)), 1);
  to = from - 1 + find(strcmp(lines(from:end), 'end'), 1);
  recipe = strjoin(lines(from:to), "\n");
end

% Whether GOT and EXPECTED are the same: where either is a double array,
% both are, of one size and complexity, with the same bits (-0 and NaN
% payloads included, which isequaln does not tell apart); otherwise equal.
function same = same_values(got, expected)
  if isa(got, 'double') || isa(expected, 'double')
    bits = @(v) typecast([real(v(:)); imag(v(:))], 'uint64');
    same = isa(got, 'double') && isa(expected, 'double') ...
           && isequal(size(got), size(expected)) && iscomplex(got) == iscomplex(expected) ...
           && isequal(bits(got), bits(expected));
  else
    same = isequal(got, expected);
  end
end

% One call of k__vfir on a fresh output, as its help prescribes: a row.
function out = vfir_call(x, bank, sel, shift)
  out = zeros(1, numel(x));
  k__vfir(out, x, bank, sel, shift);
end

% GOT and EXPECTED have the same class, size, complexity and bits (-0 and
% NaN payloads included); otherwise the first element that differs is
% printed.
function failed = expect_bits(name, got, expected)
  failed = expect_same_bits(name, got, expected, true);
end

% Whether GOT and EXPECTED are of one size, class (double or single) and
% complexity, with the same bits: NaN payloads included if PAYLOADS, else
% a NaN only where the other is NaN.  Prints the first difference and
% returns 1, or returns 0.
function failed = expect_same_bits(name, got, expected, payloads)
  if !(isequal(size(got), size(expected)) && isfloat(got) && strcmp(class(got), class(expected)) ...
       && iscomplex(got) == iscomplex(expected))
    printf('FAIL %s: a %s %s, expected a %s %s\n', name, mat2str(size(got)), class(got), ...
           mat2str(size(expected)), class(expected));
    failed = 1;
    return;
  end
  g = [real(got(:)); imag(got(:))];
  e = [real(expected(:)); imag(expected(:))];
  integers = struct('double', 'uint64', 'single', 'uint32');
  same = typecast(g, integers.(class(g))) == typecast(e, integers.(class(g)));
  if !payloads
    same = (same & !isnan(g) & !isnan(e)) | (isnan(g) & isnan(e));
  end
  differ = find(!same, 1);
  failed = !isempty(differ);
  if failed
    printf('FAIL %s: element %d of %d (imaginary parts after the real) is %.17g (%x), expected %.17g (%x)\n', ...
           name, differ, numel(g), g(differ), typecast(g(differ), integers.(class(g))), ...
           e(differ), typecast(e(differ), integers.(class(g))));
  end
end

% Each row {call, message, the message as help quotes it}, as
% expect_refusal takes them.
function failed = check_refusals(refusals)
  failed = 0;
  for r = 1:rows(refusals)
    failed += expect_refusal(refusals{r, :});
  end
end

% Runs one row {name, expected, Out, args...}: EXPECTED is the values Out
% must hold afterwards, bit for bit, or the message that must refuse the
% call (Out then unchanged).  Returns the number of failures (0 or 1).
function failed = run_row(plugin, row)
  name = row{1};
  expected = row{2};
  out = fresh(row{3});
  before = fresh(out);
  args = row(4:end);
  message = '';
  try
    feval(plugin, out, args{:});
  catch err
    message = err.message;
  end
  failed = 0;
  if ischar(expected)
    % The host heads the text with the function's name: compare the end.
    ok = numel(message) >= numel(expected) && ...
         strcmp(message(end - numel(expected) + 1:end), expected);
    if !ok
      printf('FAIL %s: %s: message "%s", expected "%s"\n', plugin, name, message, expected);
      failed = 1;
    elseif !same_values(out, before)
      printf('FAIL %s: %s: refused call changed Out\n', plugin, name);
      failed = 1;
    end
  else
    if !isempty(message)
      printf('FAIL %s: %s: refused with "%s"\n', plugin, name, message);
      failed = 1;
    elseif !same_values(out(:)', expected(:)')
      printf('FAIL %s: %s: Out is [%s], expected [%s]\n', plugin, name, ...
             num2str(out(:)', 17), num2str(expected(:)', 17));
      failed = 1;
    end
  end
end

function failed = run_table(plugin, rows)
  failed = 0;
  for r = 1:numel(rows)
    failed += run_row(plugin, rows{r});
  end
end

% The message CALL (a function handle) fails with, or '' if it does not.
function message = message_of(call)
  message = '';
  try
    call();
  catch err
    message = err.message;
  end
end

% Checks that CALL (a function handle) fails with a message ending in
% EXPECTED.
function failed = expect_error(name, call, expected)
  message = message_of(call);
  failed = !(numel(message) >= numel(expected) && ...
             strcmp(message(end - numel(expected) + 1:end), expected));
  if failed
    printf('FAIL %s: message "%s", expected "%s"\n', name, message, expected);
  end
end

% Checks that CALL (a function handle) of a function fails with MESSAGE,
% headed by the function's name, and that the function's help quotes it as
% DOCUMENTED (its variable parts written as words).
function failed = expect_refusal(call, message, documented)
  got = message_of(call);
  failed = !strcmp(got, message);
  if failed
    printf('FAIL refusal: message "%s", expected "%s"\n', got, message);
  end
  caller = strtok(message, ':');
  if isempty(strfind(evalc(['help ' caller]), documented))
    printf('FAIL help %s does not quote "%s"\n', caller, documented);
    failed += 1;
  end
end

function failed = expect_equal(name, got, expected)
  failed = !same_values(got, expected);
  if failed
    printf('FAIL %s: [%s], expected [%s]\n', name, num2str(got(:)', 17), num2str(expected(:)', 17));
  end
end

% The help text beside a plug-in must hold each of WORDS (usage, the
% in-place warning, an example).
function failed = check_help(plugin, words)
  helpText = evalc(['help ' plugin]);
  failed = 0;
  for w = 1:numel(words)
    if isempty(strfind(helpText, words{w}))
      printf('FAIL help %s lacks "%s"\n', plugin, words{w});
      failed += 1;
    end
  end
end

% "help FOLDER" (the folder's Contents.m; FOLDER an absolute path) must list
% each of PLUGINS on one line, "name - summary", the summary being the first
% line of the plug-in's own help text.  A folder on the path must give the
% same text when asked for by its name alone, as users ask for it.
function failed = check_folder_help(folder, plugins)
  failed = 0;
  try
    folderText = evalc(['help ' folder]);
  catch err
    printf('FAIL help %s: %s\n', folder, err.message);
    failed = 1;
    return;
  end
  [~, leaf] = fileparts(folder);
  pathFolders = cellfun(@canonicalize_file_name, ostrsplit(path, pathsep), 'UniformOutput', false);
  if any(strcmp(canonicalize_file_name(folder), pathFolders))
    try
      byName = evalc(['help ' leaf]);
    catch err
      byName = err.message;
    end
    if !strcmp(byName, folderText)
      printf('FAIL help %s (on the path) does not show %s/Contents.m: %s\n', leaf, folder, byName);
      failed += 1;
    end
  end
  for p = 1:numel(plugins)
    name = plugins{p};
    listed = regexp(folderText, ['^\s*' name ' - (.*?)\s*$'], 'tokens', 'lineanchors');
    own = strtrim(strtok(get_help_text(name), "\n"));
    summary = strtrim(regexprep(own, ['^' upper(name) '\s+'], ''));
    if numel(listed) != 1
      printf('FAIL help %s lists %s on %d lines, not one\n', folder, name, numel(listed));
      failed += 1;
    elseif !strcmp(listed{1}{1}, summary)
      printf('FAIL help %s: %s - "%s", but its help begins "%s"\n', folder, name, ...
             listed{1}{1}, summary);
      failed += 1;
    end
  end
end

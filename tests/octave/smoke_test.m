% A short call of each plug-in and wrapper, and its help, from wherever the
% path finds them (an unpacked archive, a second build).  With
% PLUGINS_EXPECTED_DIR set, each must be found in that folder.
% PLUGINS_HELP_FOLDERS (folders separated by pathsep) names folders whose
% "help" must list them all.  Exits non-zero on
% any failure.
plugin_test_helpers;
failed = 0;

expectedDir = getenv('PLUGINS_EXPECTED_DIR');
for plugin = {'k__vfir', 'k__rsum'}
  name = plugin{1};
  if exist(name) != 3
    printf('FAIL %s is not found as a compiled plug-in\n', name);
    failed += 1;
  elseif !isempty(expectedDir)
    [folder, ~, ~] = fileparts(which(name));
    if !strcmp(canonicalize_file_name(folder), canonicalize_file_name(expectedDir))
      printf('FAIL %s is loaded from %s, not from %s\n', name, folder, expectedDir);
      failed += 1;
    end
  end
end

out = zeros(1, 5);
k__vfir(out, [1 2 4 8 16], [1 10 100; 2 20 200], [1 2 1 2 1], 0);
failed += expect_equal('k__vfir', out, [1 24 124 496 496]);
out = zeros(6, 1);
k__rsum(out, [1; 2; 4; 8; 16; 32], 3, 1, 1);
failed += expect_equal('k__rsum', out, [3; 7; 14; 28; 56; 48]);
failed += expect_error('k__rsum Option 2', @() k__rsum(zeros(6, 1), (1:6)', 3, 1, 2), ...
                       '''SumFastLong'' not programmed yet.');

% The wrappers beside them: functions found in the same folder.
for wrapper = {'vfirfilter', 'runsum', 'vfirstream', 'runsumstream'}
  name = wrapper{1};
  if exist(name) != 2
    printf('FAIL %s is not found as a function file\n', name);
    failed += 1;
  elseif !isempty(expectedDir)
    [folder, ~, ~] = fileparts(which(name));
    if !strcmp(canonicalize_file_name(folder), canonicalize_file_name(expectedDir))
      printf('FAIL %s is found in %s, not in %s\n', name, folder, expectedDir);
      failed += 1;
    end
  end
end
failed += expect_equal('vfirfilter', vfirfilter([1 10 100; 2 20 200], [1 2 1 2 1], [1 2 4 8 16]), ...
                       [1 24 124 496 496]);
failed += expect_equal('runsum', runsum([1; 2; 4; 8; 16; 32], 3, 1), [3; 7; 14; 28; 56; 48]);
failed += expect_error('vfirfilter refuses a char Shift', @() vfirfilter(1, 1, [1 2], '0'), ...
                       'vfirfilter: SHIFT must be double, not char');

failed += check_help('k__vfir', {'K__VFIR(OUT, SIGNAL, BANK, SELECT, SHIFT)', 'in place'});
failed += check_help('k__rsum', {'K__RSUM(OUT, SIGNAL, WIDTH, AHEAD, OPTION)', 'in place'});
helpFolders = getenv('PLUGINS_HELP_FOLDERS');
if !isempty(helpFolders)
  for folder = ostrsplit(helpFolders, pathsep)
    failed += check_folder_help(folder{1}, {'runsum', 'runsumstream', 'vfirfilter', ...
                                            'vfirstream', 'k__vfir', 'k__rsum'});
  end
end

if failed
  printf('%d failures\n', failed);
  exit(1);
end
printf('smoke test passed\n');

% Many signals at once on Octave's parallel workers (package "parallel"):
% every task's results from parcellfun, each worker a process with its own
% copy of the plug-ins, bit for bit equal to the same tasks in a plain loop.
% Exits non-zero on any failure.
pkg load parallel
tasks = 24;
n = 2^14;
taps = 33;
seeds = num2cell(1:tasks);

[filtered, sums] = parcellfun(4, @(seed) filter_task(seed, n, taps), seeds, ...
                              'UniformOutput', false, 'VerboseLevel', 0);
failed = 0;
for t = 1:tasks
  [f, s] = filter_task(seeds{t}, n, taps);
  same = isequal(typecast(filtered{t}, 'uint64'), typecast(f, 'uint64')) && ...
         isequal(typecast(sums{t}, 'uint64'), typecast(s, 'uint64'));
  if !same
    printf('FAIL task %d: the workers'' results differ from the loop''s\n', t);
    failed += 1;
  end
end
% The tasks did compute something: the signals differ, and so do results.
if isequal(filtered{1}, filtered{2}) || all(filtered{1} == 0)
  printf('FAIL the tasks'' results are not what filter_task makes\n');
  failed += 1;
end
printf('parallel: %d task(s), %d failure(s)\n', tasks, failed);
exit(failed > 0);

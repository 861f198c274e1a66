% The client side of tests/octave/cluster_test.sh: connects to the server on
% the loopback address, has its workers load the plug-ins from PLUGINS_DIR
% (the unpacked archive's octave/ folder) and the task from TASKS_DIR, hands
% the tasks out with netcellfun, and compares every result with the same
% task run here in a plain loop, bit for bit.  Exits non-zero on any failure.
pkg load parallel
plugins = getenv('PLUGINS_DIR');
tasks_dir = getenv('TASKS_DIR');
addpath(plugins);
failed = 0;

connections = pconnect({'127.0.0.1'}, struct('use_tls', false));
% Position 1 is this machine; every other is a server.
for k = 2:numel(connections)
  reval(sprintf('addpath(''%s'', ''%s'');', plugins, tasks_dir), connections(k));
  network_set(connections(k), 'nlocaljobs', 2);
  where = rfeval(@() which('k__vfir'), 1, [], connections(k));
  if !strcmp(where{1}, fullfile(plugins, 'k__vfir.mex'))
    printf('FAIL server %d loads k__vfir from %s\n', k - 1, where{1});
    failed += 1;
  end
  who = rfeval(@() getenv('HOME'), 1, [], connections(k));
  printf('server %d: k__vfir from %s, HOME %s\n', k - 1, where{1}, who{1});
end

seeds = num2cell(1:12);
n = 2^14;
taps = 33;
[filtered, sums] = netcellfun(connections, @(seed) filter_task(seed, n, taps), seeds, ...
                              'UniformOutput', false);
sclose(connections);

for t = 1:numel(seeds)
  [f, s] = filter_task(seeds{t}, n, taps);
  same = isequal(typecast(filtered{t}, 'uint64'), typecast(f, 'uint64')) && ...
         isequal(typecast(sums{t}, 'uint64'), typecast(s, 'uint64'));
  if !same
    printf('FAIL task %d: the cluster''s results differ from the loop''s\n', t);
    failed += 1;
  end
end
if isequal(filtered{1}, filtered{2}) || all(filtered{1} == 0)
  printf('FAIL the tasks'' results are not what filter_task makes\n');
  failed += 1;
end
printf('cluster: %d task(s), %d failure(s)\n', numel(seeds), failed);
exit(failed > 0);

% A short look at both plug-ins.
signal = [1 2 4 8 16];
out = zeros(1, 5);
k__vfir(out, signal, [1 10 100], ones(1, 5), 0);
printf('k__vfir: Signal [%s], taps [1 10 100], Shift 0\n         Out    [%s]\n', ...
       num2str(signal), num2str(out));
out = zeros(1, 5);
k__vfir(out, signal, [1 10 100; 2 20 200], [1 2 1 2 1], 0);
printf('k__vfir: the same with rows 1 and 2 alternating\n         Out    [%s]\n', num2str(out));
signal = [1; 2; 4; 8; 16; 32];
out = zeros(6, 1);
k__rsum(out, signal, 3, 1, 1);
printf('k__rsum: Signal [%s], Width 3, Ahead 1\n         Out    [%s]\n', ...
       num2str(signal'), num2str(out'));

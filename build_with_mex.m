function folder = build_with_mex(folder)
%BUILD_WITH_MEX  Build k__vfir and k__rsum with this host's own mex command.
%   BUILD_WITH_MEX, run in MATLAB or GNU Octave, compiles both plug-ins for
%   the host, operating system and processor it runs in, from the sources
%   beside this file, into the folder build_mex beside it, copies their help
%   texts and the function-style wrappers (VFIRFILTER, RUNSUM, ...) there,
%   and prints how to put that folder on the path.
%
%   BUILD_WITH_MEX(FOLDER) builds into FOLDER instead.  F = BUILD_WITH_MEX(...)
%   also returns the folder's full name.
%
%   The compiler is the one the host's mex command uses (in MATLAB, see
%   "mex -setup C++"; in Octave, mkoctfile's).  Its options keep the
%   plug-ins' arithmetic exact: no contraction of a product and a sum into
%   one fused multiply-add (-ffp-contract=off with GCC and clang,
%   /fp:precise with Microsoft's compiler) and no fast-math.  The kernels'
%   platform is chosen by the compiler's target: the SSE2 and AVX2 paths on
%   x86-64 with GCC or clang, standard C++ everywhere else (ARM64, or
%   Microsoft's compiler); every choice gives the same results.
%
%   Example, from the folder of the sources:
%     build_with_mex
%     addpath(fullfile(pwd, 'build_mex'))
%     help k__vfir

  root = fileparts(mfilename('fullpath'));
  if nargin < 1 || isempty(folder)
    folder = fullfile(root, 'build_mex');
  end
  if ~exist(folder, 'dir')
    [made, message] = mkdir(folder);
    if ~made
      error('build_with_mex: cannot create folder %s: %s', folder, message);
    end
  end
  folder = absolute_folder(folder);

  platform = fullfile(root, 'kernels', 'platform', 'by_compiler');
  includes = {['-I' fullfile(root, 'kernels')], ['-I' platform], ['-I' fullfile(root, 'plugins')]};
  plugins = {'k__vfir', {fullfile(root, 'kernels', 'vfir.cpp'), fullfile(platform, 'vfir_fast.cpp')};
             'k__rsum', {fullfile(root, 'kernels', 'rsum.cpp'), fullfile(root, 'kernels', 'rsum_registers.cpp')}};
  in_octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
  for p = 1:size(plugins, 1)
    name = plugins{p, 1};
    sources = [{fullfile(root, 'plugins', [name '.cpp'])}, plugins{p, 2}];
    if in_octave
      % Octave's mex is mkoctfile --mex: options go straight to the compiler.
      target = fullfile(folder, [name '.mex']);
      mex('-O2', '-ffp-contract=off', '-fno-fast-math', includes{:}, ...
          '-o', target, sources{:});
    else
      target = fullfile(folder, [name '.' mexext]);
      mex('-R2017b', '-O', arithmetic_options(), includes{:}, ...
          '-outdir', folder, '-output', name, sources{:});
    end
    [copied, message] = copyfile(fullfile(root, 'plugins', [name '.m']), folder);
    if ~copied
      error('build_with_mex: cannot copy the help text of %s: %s', name, message);
    end
    fprintf('built %s\n', target);
  end
  copy_wrappers(fullfile(root, 'wrappers'), folder);

  fprintf('\nk__vfir and k__rsum are in %s\n', folder);
  fprintf('Add that folder to the path with\n  addpath(''%s'')\n', folder);
  fprintf('(and savepath to keep it for later sessions); then see help k__vfir.\n');
  if nargout == 0
    clear folder
  end
end

% The compiler options, in MATLAB's mex syntax, that keep every product
% rounded before it is added: Microsoft's compiler, or GCC and clang.
function option = arithmetic_options()
  compiler = mex.getCompilerConfigurations('C++', 'Selected');
  if isempty(compiler)
    error('build_with_mex: no C++ compiler is set up for mex: run "mex -setup C++" first.');
  end
  if strcmp(compiler(1).Manufacturer, 'Microsoft')
    option = 'COMPFLAGS=$COMPFLAGS /fp:precise';
  else
    option = 'CXXFLAGS=$CXXFLAGS -ffp-contract=off -fno-fast-math';
  end
end

% Every .m file of the wrappers' folder and of its private/ folder, file by
% file (copyfile of a folder differs between the hosts).
function copy_wrappers(from, to)
  for sub = {'', 'private'}
    target = fullfile(to, sub{1});
    if ~exist(target, 'dir')
      mkdir(target);
    end
    files = dir(fullfile(from, sub{1}, '*.m'));
    for f = 1:numel(files)
      [copied, message] = copyfile(fullfile(from, sub{1}, files(f).name), target);
      if ~copied
        error('build_with_mex: cannot copy the wrapper %s: %s', files(f).name, message);
      end
    end
  end
end

function full = absolute_folder(folder)
  here = pwd;
  cd(folder);
  full = pwd;
  cd(here);
end

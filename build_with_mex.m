function folder = build_with_mex(folder, varargin)
%BUILD_WITH_MEX  Build k__vfir and k__rsum with this host's own mex command.
%   BUILD_WITH_MEX, run in MATLAB or GNU Octave, compiles both plug-ins for
%   the host, operating system and processor it runs in, from the sources
%   beside this file, into the folder build_mex beside it, copies their help
%   texts and the function-style wrappers (VFIRFILTER, RUNSUM, ...) there,
%   and prints how to put that folder on the path.
%
%   BUILD_WITH_MEX(FOLDER) builds into FOLDER instead (empty: the default).
%   BUILD_WITH_MEX(FOLDER, '-v') also prints each command the host's mex
%   runs (its option -v), which shows the flags the host adds to the build
%   description's: where two name the same thing (an optimisation level,
%   -ffp-contract) the last one decides.  F = BUILD_WITH_MEX(...) also
%   returns the folder's full name.
%
%   The compiler is the one the host's mex command uses (in MATLAB, see
%   "mex -setup C++"; in Octave, mkoctfile's).  What is compiled, and how,
%   is read from build_description.mk beside this file, the description
%   every build of the plug-ins follows: the platform of the kernels is the
%   one it gives the compiler's target (every platform gives the same
%   results; docs/layout.md lists them), and the options are its
%   options for the compiler's family, which keep the plug-ins' arithmetic
%   exact: C++17, no contraction of a product and a sum into one fused
%   multiply-add (-ffp-contract=off with GCC and clang; Microsoft's
%   /fp:precise allowed contraction until Visual Studio 2022 version 17.0,
%   so what rules it out there in every version is the portable platform's
%   own "#pragma fp_contract(off)"), and no fast-math.
%
%   Example, from the folder of the sources:
%     build_with_mex
%     addpath(fullfile(pwd, 'build_mex'))
%     help k__vfir

  root = fileparts(mfilename('fullpath'));
  mex_options = varargin;
  if ~all(strcmp(mex_options, '-v'))
    error('build_with_mex: the only option after the folder is ''-v''.');
  end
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

  description = read_description(fullfile(root, 'build_description.mk'));
  in_octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
  [family, target] = compiler_target(in_octave);
  platform = platform_of(description, target);
  options = [words(description, [family '_OPTIONS']), words(description, [platform '_OPTIONS']), ...
             words(description, [target '_OPTIONS'])];
  folders = [words(description, 'INCLUDES'), {['kernels/platform/' platform]}];
  includes = cellfun(@(f) ['-I' fullfile(root, f)], folders, 'UniformOutput', false);
  objects_folder = tempname();
  [made, message] = mkdir(objects_folder);
  if ~made
    error('build_with_mex: cannot create folder %s: %s', objects_folder, message);
  end
  cleanup = onCleanup(@() remove_folder(objects_folder));

  plugins = words(description, 'PLUGINS');
  for p = 1:numel(plugins)
    name = plugins{p};
    sources = plugin_sources(description, platform, name);
    % Each source compiled alone, with its own options after the others.
    objects = cell(size(sources));
    for s = 1:numel(sources)
      source_options = [options, words(description, [sources{s} '_OPTIONS'])];
      objects{s} = compile(in_octave, family, fullfile(root, sources{s}), source_options, ...
                           includes, fullfile(objects_folder, sprintf('%s_%d', name, s)), ...
                           mex_options);
    end
    if in_octave
      target_file = fullfile(folder, [name '.mex']);
      run_mex(mex_options, '-o', target_file, objects{:});
    else
      target_file = fullfile(folder, [name '.' mexext]);
      run_mex(mex_options, '-R2017b', '-outdir', folder, '-output', name, objects{:});
    end
    [copied, message] = copyfile(fullfile(root, 'plugins', [name '.m']), folder);
    if ~copied
      error('build_with_mex: cannot copy the help text of %s: %s', name, message);
    end
    fprintf('built %s\n', target_file);
  end
  copy_wrappers(fullfile(root, 'wrappers'), folder);

  fprintf('\nk__vfir and k__rsum are in %s\n', folder);
  fprintf('Add that folder to the path with\n  addpath(''%s'')\n', folder);
  fprintf('(and savepath to keep it for later sessions); then see help k__vfir.\n');
  if nargout == 0
    clear folder
  end
end

% The build description: a struct of NAME = WORDS lines (comments from #),
% each value a cell array of words.  Names that are not valid field names
% (a source's path, a target) are kept in the field "other" as
% {name, words} rows.
function description = read_description(file)
  text = fileread(file);
  description = struct('other', {cell(0, 2)});
  lines = regexp(text, '\r?\n', 'split');
  for k = 1:numel(lines)
    line = strtrim(regexprep(lines{k}, '#.*', ''));
    if isempty(line)
      continue
    end
    parts = regexp(line, '^([^\s=:]+)\s*=\s*(.*)$', 'tokens', 'once');
    if isempty(parts)
      error('build_with_mex: %s: not NAME = WORDS: %s', file, line);
    end
    value = regexp(strtrim(parts{2}), '\s+', 'split');
    value = value(~cellfun(@isempty, value));
    if isvarname(parts{1}) && ~strcmp(parts{1}, 'other')
      description.(parts{1}) = value;
    else
      description.other(end + 1, :) = {parts{1}, value};
    end
  end
end

% The words of NAME, none if the description does not name it.
function value = words(description, name)
  value = {};
  if isvarname(name) && isfield(description, name)
    value = description.(name);
  elseif ~isempty(description.other)
    row = find(strcmp(description.other(:, 1), name), 1);
    if ~isempty(row)
      value = description.other{row, 2};
    end
  end
end

% The compiler's family (GCC, which stands for clang too, or MSVC) and its
% target as the description names targets: what GCC and clang report for
% -dumpmachine, or msvc.
function [family, target] = compiler_target(in_octave)
  if in_octave
    compiler = strtrim(mkoctfile('-p', 'CXX'));
  else
    config = mex.getCompilerConfigurations('C++', 'Selected');
    if isempty(config)
      error('build_with_mex: no C++ compiler is set up for mex: run "mex -setup C++" first.');
    end
    if strcmp(config(1).Manufacturer, 'Microsoft')
      family = 'MSVC';
      target = 'msvc';
      return
    end
    compiler = config(1).Details.CompilerExecutable;
  end
  family = 'GCC';
  [status, output] = system([compiler ' -dumpmachine']);
  target = strtrim(output);
  if status ~= 0 || isempty(target) || any(isspace(target))
    if in_octave
      error('build_with_mex: "%s -dumpmachine" names no target: %s', compiler, output);
    end
    % MATLAB's compiler, where its command line cannot be run as it is
    % written in the configuration: the target of MATLAB's own platform.
    targets = struct('glnxa64', 'x86_64-pc-linux-gnu', 'win64', 'x86_64-w64-mingw32', ...
                     'maci64', 'x86_64-apple-darwin', 'maca64', 'arm64-apple-darwin');
    target = targets.(computer('arch'));
  end
end

% The platform whose patterns (the words of <platform>_PLATFORM that are
% neither sources nor FACT=VALUE facts; % stands for any text) match the
% target, else the default.
function platform = platform_of(description, target)
  names = [fieldnames(description); description.other(:, 1)];
  matched = {};
  for k = 1:numel(names)
    found = regexp(names{k}, '^(.+)_PLATFORM$', 'tokens', 'once');
    if isempty(found)
      continue
    end
    for pattern = words(description, names{k})
      if isempty(regexp(pattern{1}, '\.cpp$|=', 'once'))
        regex = ['^' strrep(regexptranslate('escape', pattern{1}), '%', '.*') '$'];
        if ~isempty(regexp(target, regex, 'once'))
          matched{end + 1} = found{1};
          break
        end
      end
    end
  end
  if numel(matched) > 1
    error('build_with_mex: platforms %s all serve %s', strjoin(matched, ' '), target);
  elseif isempty(matched)
    platform = description.DEFAULT_PLATFORM{1};
  else
    platform = matched{1};
  end
end

% A plug-in's sources: its own, and its platform's whose file name begins
% with its kernel's name.
function sources = plugin_sources(description, platform, name)
  sources = words(description, [name '_SOURCES']);
  kernel = regexprep(name, '^k__', '');
  for source = words(description, [platform '_PLATFORM'])
    [~, base, extension] = fileparts(source{1});
    if strcmp(extension, '.cpp') && strncmp(base, kernel, numel(kernel))
      sources{end + 1} = source{1};
    end
  end
end

% One source compiled into an object file in FOLDER, which this makes;
% MEX_OPTIONS go to mex itself.
function object = compile(in_octave, family, source, options, includes, folder, mex_options)
  mkdir(folder);
  [~, base] = fileparts(source);
  if in_octave
    % Octave's mex is mkoctfile --mex: options go straight to the compiler.
    object = fullfile(folder, [base '.o']);
    run_mex(mex_options, '-c', options{:}, includes{:}, '-o', object, source);
    return
  end
  % MATLAB's mex takes the compiler's options in its own variables, after
  % the ones it sets itself.
  flags = sprintf(' %s', options{:});
  if strcmp(family, 'MSVC')
    flags = ['COMPFLAGS=$COMPFLAGS' flags];
  else
    flags = ['CXXFLAGS=$CXXFLAGS' flags];
  end
  run_mex(mex_options, '-R2017b', '-c', flags, includes{:}, '-outdir', folder, source);
  made = dir(fullfile(folder, [base '.o*']));
  if isempty(made)
    error('build_with_mex: mex made no object file of %s', source);
  end
  object = fullfile(folder, made(1).name);
end

% The host's mex, MEX_OPTIONS first; with -v, each command it prints ends
% its line (Octave's mkoctfile leaves the line open).
function run_mex(mex_options, varargin)
  mex(mex_options{:}, varargin{:});
  if ~isempty(mex_options)
    fprintf('\n');
  end
end

function remove_folder(folder)
  if exist(folder, 'dir')
    if exist('OCTAVE_VERSION', 'builtin') ~= 0
      confirm_recursive_rmdir(false, 'local');
    end
    rmdir(folder, 's');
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

% The host's mex command as build_with_mex.m calls it in Octave, recording
% instead of compiling: each compilation as a line of the file MEX_LOG
% ("<plug-in> <source> : <options> : <include folders>", paths relative to
% the sources' root, MEX_ROOT); a link makes its output file.
function mex(varargin)
  root = [getenv('MEX_ROOT') '/'];
  args = varargin;
  out = find(strcmp(args, '-o'), 1);
  target = args{out + 1};
  if ~any(strcmp(args, '-c'))
    fclose(fopen(target, 'w'));
    return
  end
  [~, plugin] = fileparts(fileparts(target));
  plugin = regexprep(plugin, '_[0-9]+$', '');
  source = strrep(args{end}, root, '');
  options = args(2:out - 1);
  folders = options(strncmp(options, '-I', 2));
  options = options(~strncmp(options, '-I', 2));
  folders = strrep(cellfun(@(f) f(3:end), folders, 'UniformOutput', false), root, '');
  log = fopen(getenv('MEX_LOG'), 'a');
  fprintf(log, '%s %s : %s : %s\n', plugin, source, strjoin(options, ' '), strjoin(folders, ' '));
  fclose(log);
end

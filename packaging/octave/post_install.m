function post_install (desc)
  % The help texts move from the package's folder to the folder of the
  % compiled plug-ins.  Octave shows a compiled function's help from the .m
  % file beside it; a comment-only .m file in a folder of its own would
  % instead be found as a script, and a call in that folder would fail with
  % "invalid call to script".
  for name = {'k__vfir', 'k__rsum'}
    compiled = dir (fullfile (desc.archprefix, '*', [name{1} '.mex']));
    if (numel (compiled) != 1)
      error ('k__vfir_rsum: %s.mex was not installed under %s', name{1}, desc.archprefix);
    end
    [moved, message] = movefile (fullfile (desc.dir, [name{1} '.m']), compiled.folder);
    if (! moved)
      error ('k__vfir_rsum: cannot move the help text of %s: %s', name{1}, message);
    end
  end
end

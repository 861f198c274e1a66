function requirePlugin (caller, plugin)
% Refuses to go on unless PLUGIN, the plug-in CALLER calls, is a compiled
% function on the path, naming the folder of the archive to add.  In GNU
% Octave, with the archive's top folder on the path instead of its octave/
% folder, PLUGIN names only the help script beside the plug-ins for the
% other host, and calling it would fail as "invalid call to script".
% (One look-up of the path, a few microseconds.)
  if exist (plugin) == 3
    return;
  end
  if exist ('OCTAVE_VERSION', 'builtin')
    where = sprintf ('add the archive''s octave/ folder, which holds %s.mex, not its top folder', plugin);
  else
    where = sprintf ('add the archive''s top folder, which holds %s.%s, not its octave/ folder', ...
                     plugin, mexext ());
  end
  error ([caller ':plugin'], '%s: %s is not a compiled plug-in on the path: %s', caller, plugin, where);
end

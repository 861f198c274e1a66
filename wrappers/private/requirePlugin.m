function requirePlugin (caller, plugin)
% Refuses to go on unless PLUGIN, the plug-in CALLER calls, is a compiled
% function on the path.  With the archive's top folder on the path instead
% of the folder of the host's plug-ins, PLUGIN names only the help script
% beside them, and calling it would fail as "invalid call to script".
  if exist (plugin) ~= 3
    error ([caller ':plugin'], ...
           '%s: %s is not a compiled plug-in on the path: add the folder that holds %s.%s (octave/ or matlab/ in the archive), not the archive''s top folder', ...
           caller, plugin, plugin, mexext ());
  end
end

# Writes the folder help Contents.m: packaging/Contents.m.in with the version
# and, for each wrapper and plug-in, the first line of its help text as
# "name - summary", so the list never drifts from the help texts.
#   cmake -DTEMPLATE=... -DVERSION_FILE=... "-DHELP_TEXTS=a.m;b.m" "-DOUTPUTS=x;y" -P Contents.cmake
file(STRINGS "${VERSION_FILE}" version LIMIT_COUNT 1)
string(STRIP "${version}" VERSION)
set(lines "")
foreach(help_text ${HELP_TEXTS})
  get_filename_component(name "${help_text}" NAME_WE)
  # The first comment line reads "%NAME  Summary."; in a function file it
  # follows the function line.
  file(STRINGS "${help_text}" first LIMIT_COUNT 1 REGEX "^%")
  string(TOUPPER "${name}" upper)
  if(NOT first MATCHES "^%${upper}  +(.+)$")
    message(FATAL_ERROR "${help_text}: the first comment line is not \"%${upper}  summary\"")
  endif()
  string(APPEND lines "%   ${name} - ${CMAKE_MATCH_1}\n")
endforeach()
string(REGEX REPLACE "\n$" "" PLUGIN_LINES "${lines}")
foreach(output ${OUTPUTS})
  configure_file("${TEMPLATE}" "${output}" @ONLY NEWLINE_STYLE UNIX)
  # configure_file leaves an unchanged file alone; touch it, or the build
  # would find it older than its inputs and write it again every time.
  file(TOUCH "${output}")
endforeach()

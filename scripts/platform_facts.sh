#!/bin/sh
# A fact of the platforms' lines in the build description, as the shell
# scripts read it (scripts/setup.sh, the tests; CMake reads it through
# cmake/BuildDescription.cmake): one line "<platform> <value>" for each
# platform whose line has the fact (the word FACT=VALUE), in the file's
# order; with PLATFORM, that platform's value alone.
#   platform_facts.sh FACT [PLATFORM]
# DESCRIPTION names another description than the project's.
set -eu
description=${DESCRIPTION:-$(dirname "$0")/../build_description.mk}
[ -r "$description" ] || { echo "$0: cannot read $description" >&2; exit 2; }
sed -E -e 's/#.*//' -e 's/^([^ \t=:]+)[ \t]*=[ \t]*/\1 = /' "$description" | awk -v fact="$1" -v only="${2:-}" '
  $1 ~ /_PLATFORM$/ && $2 == "=" {
    platform = substr($1, 1, length($1) - length("_PLATFORM"))
    for (i = 3; i <= NF; i++)
      if (index($i, fact "=") == 1 && (only == "" || only == platform)) {
        value = substr($i, length(fact) + 2)
        if (only == "") print platform, value; else print value
      }
  }'

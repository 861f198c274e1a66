#!/usr/bin/env bash
# Runs one host test script in octave-cli with the plug-ins of one flavour.
#   run_in_octave.sh octave DIST TEST.m           the Octave builds in DIST/octave
#   run_in_octave.sh mexa64 DIST TEST.m STANDIN   the deliverables DIST/*.mexa64,
#       loaded under a .mex name with the stand-in host libraries (which the
#       deliverables name as needed) on the library path
set -euo pipefail
flavour=$1 dist=$2 test=$3
here=$(cd "$(dirname "$0")" && pwd)
# One folder of the run's own, removed afterwards: the session's working
# folder, its temporary files and, for the deliverables, their copies under
# a .mex name.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
export TMPDIR=$work/tmp
case "$flavour" in
  octave) plugins=$dist/octave ;;
  mexa64)
    plugins=$work/plugins
    mkdir "$plugins"
    for f in "$dist"/*.mexa64; do
      name=$(basename "$f" .mexa64)
      cp "$f" "$plugins/$name.mex"
      cp "$dist/$name.m" "$plugins/"
    done
    # The wrappers beside them, with the private folder they share.
    find "$dist" -maxdepth 1 -name '*.m' -exec cp {} "$plugins/" \;
    if [ -d "$dist/private" ]; then cp -R "$dist/private" "$plugins/"; fi
    export LD_LIBRARY_PATH=$4${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
    ;;
  *) echo "unknown flavour $flavour" >&2; exit 2 ;;
esac
mkdir "$work/cwd"
cd "$work/cwd"
octave-cli --norc --no-history --quiet --path "$plugins" --path "$here" "$test"

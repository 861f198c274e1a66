#!/usr/bin/env bash
# The Octave package as a user meets it: made from the sources, installed
# with "pkg install" into a fresh package prefix, loaded with "pkg load";
# then where the installation put each file (the wrappers' helpers kept
# private, and INDEX listing exactly the functions shipped), a call of each
# plug-in, its help, the package's own test blocks ("pkg test", no failure
# allowed: the plug-ins' *-tst files and the functions' own blocks) and the
# host test scripts, all against the installed files.
#   package_test.sh SOURCE_DIR
# Everything is written in a folder of the test's own: the package prefix,
# both package lists, the home folder and the temporary files of Octave and
# its compiler.  The machine's own package lists must come out byte for byte
# as they were.
set -euo pipefail
src=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The machine's package lists for this user, as Octave names them before the
# home folder moves (with ~/.octave_packages, where older versions keep the
# user's list): a checksum of each, or "missing".
octave-cli --norc --no-history --quiet \
  --eval "disp(pkg('global_list')); disp(pkg('local_list'))" > machine_lists.txt
echo "$HOME/.octave_packages" >> machine_lists.txt
[ "$(wc -l < machine_lists.txt)" = 3 ] || { cat machine_lists.txt; echo "FAIL: the machine's package lists"; exit 1; }
fingerprint() {
  while IFS= read -r list; do
    if [ -e "$list" ]; then sha256sum "$list"; else echo "missing $list"; fi
  done < "$work/machine_lists.txt"
}
fingerprint > machine_lists.before
finish() {
  local status=$?
  fingerprint > "$work/machine_lists.after"
  if ! diff "$work/machine_lists.before" "$work/machine_lists.after"; then
    # A list that names this folder was written by this test; one that does
    # not may have been changed by someone else meanwhile.
    while IFS= read -r list; do
      [ ! -e "$list" ] || ! grep -qF "$work" "$list" || echo "$list names $work"
    done < "$work/machine_lists.txt"
    echo "FAIL: the machine's package lists changed during the test"
    status=1
  fi
  rm -rf "$work"
  exit $status
}
trap finish EXIT
mkdir home tmp
export HOME=$work/home TMPDIR=$work/tmp XDG_CONFIG_HOME=$work/home/.config \
  XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache

archive=$("$src/scripts/make_octave_package.sh" "$work/out")
version=$(tr -d ' \n' < "$src/packaging/VERSION")
name=k__vfir_rsum-$version
[ "$archive" = "$work/out/$name.tar.gz" ] || { echo "FAIL: made $archive"; exit 1; }

failed=0
tar -tzf "$archive" > listed.txt
for f in DESCRIPTION COPYING INDEX inst/k__vfir.m inst/k__rsum.m src/Makefile; do
  grep -qx "$name/$f" listed.txt || { echo "FAIL: the package lacks $f"; failed=1; }
done
tar -xzf "$archive" "$name/COPYING" "$name/DESCRIPTION"
cmp -s "$src/LICENSE" "$name/COPYING" || { echo "FAIL: COPYING is not LICENSE"; failed=1; }
grep -qx "Version: $version" "$name/DESCRIPTION" || { echo "FAIL: DESCRIPTION lacks the version"; failed=1; }

# Every Octave session below sees only this prefix's packages, in lists of
# its own: the install goes into the local one, whoever runs it.
cat > use_prefix.m <<EOM
pkg('prefix', '$work/prefix/share', '$work/prefix/lib');
pkg('local_list', '$work/prefix/local_packages');
pkg('global_list', '$work/prefix/global_packages');
EOM
mkdir -p prefix
octave() { octave-cli --norc --no-history --quiet --path "$work" "$@"; }

octave --eval "use_prefix; pkg('install', '-local', '$archive')" > install.txt 2>&1 \
  || { cat install.txt; echo "FAIL: pkg install"; exit 1; }
[ -s prefix/local_packages ] && [ ! -s prefix/global_packages ] \
  || { echo "FAIL: pkg install -local did not list the package in the local list only"; failed=1; }

# Where the files went.  The help texts moved beside the compiled plug-ins:
# one left in the package's shared folder is a script there, and a call with
# that folder current would run it.  On an x86-64 host the compiler built the
# x86-64 platform: its processor check (cpuid) and AVX2 arithmetic on ymm
# registers, which a portable build has neither of.
octave --eval "use_prefix; pkg load k__vfir_rsum
  listed = pkg('list', 'k__vfir_rsum');
  printf('%s\\n', listed{1}.dir, which('k__vfir'))" > installed.txt \
  || { echo "FAIL: pkg list"; exit 1; }
shared=$(sed -n 1p installed.txt)
compiled=$(sed -n 2p installed.txt)
for name in k__vfir k__rsum; do
  [ ! -e "$shared/$name.m" ] || { echo "FAIL: $name.m is left in $shared"; failed=1; }
  [ "$(basename "$compiled")" = k__vfir.mex ] && cmp -s "$src/plugins/$name.m" "$(dirname "$compiled")/$name.m" \
    || { echo "FAIL: $name.m is not beside the compiled plug-ins ($compiled)"; failed=1; }
done
(cd "$shared" && octave --eval "use_prefix; pkg load k__vfir_rsum
  out = zeros(1, 3); k__vfir(out, [1 2 4], [1 10], [1 1 1], 0); assert(out, [1 12 24]);
  out = zeros(3, 1); k__rsum(out, [1; 2; 4], 2, 0, 1); assert(out, [1; 3; 6]);") \
  || { echo "FAIL: the plug-ins with the package's shared folder current"; failed=1; }
if [ "$(uname -m)" = x86_64 ]; then
  objdump -d --no-show-raw-insn "$compiled" > compiled.txt
  grep -Eq '\scpuid\b' compiled.txt \
    || { echo "FAIL: k__vfir.mex has no processor check (not the x86-64 platform)"; failed=1; }
  grep -Eq '\sv(add|mul)pd\s.*%ymm' compiled.txt \
    || { echo "FAIL: k__vfir.mex has no AVX2 arithmetic (not the x86-64 platform)"; failed=1; }
fi

# A call reaches the compiled plug-in, and help shows its text.
octave --eval "use_prefix; pkg load k__vfir_rsum
  out = zeros(1, 3); k__vfir(out, [1 2 4], [1 10], [1 1 1], 0);
  assert(out, [1 12 24]);
  out = zeros(3, 1); k__rsum(out, [1; 2; 4], 2, 0, 1);
  assert(out, [1; 3; 6]);
  assert(exist('k__vfir'), 3); assert(exist('k__rsum'), 3);
  assert(!isempty(strfind(evalc('help k__vfir'), 'K__VFIR(OUT, SIGNAL, BANK, SELECT, SHIFT)')));
  assert(!isempty(strfind(evalc('help k__rsum'), 'K__RSUM(OUT, SIGNAL, WIDTH, AHEAD, OPTION)')));
  disp('call and help: ok')" || { echo "FAIL: the installed package"; failed=1; }

# What a user asks of the package: its description (which needs the Depends
# line), its help, news, version and self-test.
octave --eval "use_prefix; pkg load k__vfir_rsum
  d = evalc('pkg describe k__vfir_rsum');
  assert(!isempty(strfind(d, 'octave >= ')), d);
  assert(!isempty(strfind(evalc('help k__vfir_rsum'), 'k__rsum - Running window sums')));
  assert(!isempty(strfind(evalc('news k__vfir_rsum'), 'Version $version')));
  assert(k__vfir_rsum_version(), '$version');
  [log, ok] = evalc('k__vfir_rsum_selftest()'); assert(ok, log);
  disp('describe, help, news, version and self-test: ok')" \
  || { echo "FAIL: what the package tells about itself"; failed=1; }

# What the package puts on the user's path.  The wrappers' helpers (each
# file of wrappers/private/) stay in the private/ folder beside them, which
# only the wrappers see.
octave --eval "use_prefix; pkg load k__vfir_rsum
  listed = pkg('list', 'k__vfir_rsum'); p = listed{1};
  helpers = dir('$src/wrappers/private/*.m');
  assert(!isempty(helpers));
  for h = {helpers.name}
    [~, name] = fileparts(h{1});
    assert(exist(fullfile(p.dir, 'private', h{1}), 'file') == 2, '%s is not in private/', h{1});
    assert(exist(name) == 0, '%s is on the user''s path: %s', name, which(name));
  end
  disp('private helpers: ok')" \
  || { echo "FAIL: the wrappers' private helpers are not private"; failed=1; }
# The functions the INDEX lists ("pkg describe -verbose") are exactly those
# the package ships: every .m file in its shared folder but the package's
# own help text, and every compiled plug-in.
octave --eval "use_prefix; pkg load k__vfir_rsum
  listed = pkg('list', 'k__vfir_rsum'); p = listed{1};
  described = pkg('describe', '-verbose', 'k__vfir_rsum');
  indexed = cellfun(@(c) c.functions, described{1}.provides, 'UniformOutput', false);
  indexed = sort([indexed{:}]);
  scripts = dir(fullfile(p.dir, '*.m')); compiled = dir(fullfile(p.archprefix, '*', '*.mex'));
  shipped = regexprep([{scripts.name}, {compiled.name}], '\\.(m|mex)$', '');
  shipped = sort(shipped(!strcmp(shipped, p.name)));
  assert(isequal(indexed, shipped), 'INDEX lists %s; the package ships %s', ...
         strjoin(indexed, ' '), strjoin(shipped, ' '));
  disp('INDEX: ok')" || { echo "FAIL: INDEX does not list the functions shipped"; failed=1; }

octave --eval "use_prefix; pkg test k__vfir_rsum" > pkgtest.txt 2>&1 || true
cat pkgtest.txt
grep -Eq '^ +PASS +[1-9][0-9]*$' pkgtest.txt && grep -Eq '^ +FAIL +0$' pkgtest.txt \
  || { echo "FAIL: pkg test k__vfir_rsum"; failed=1; }
# The totals alone would pass with a file of test blocks left out of the
# package: each one must have run, every block passing, and so must each
# function of the package that carries test blocks.
for tst in "$here"/*-tst "$src"/wrappers/*.m; do
  case "$tst" in *.m) grep -q '^%!' "$tst" || continue ;; esac
  grep -Eq "/$(basename "$tst")[ .]+pass +([0-9]+)/\\1 *$" pkgtest.txt \
    || { echo "FAIL: pkg test did not pass every block of $(basename "$tst")"; failed=1; }
done

for plugin in k__vfir k__rsum wrappers vfir_layer runsum; do
  octave --path "$here" --eval "use_prefix; pkg load k__vfir_rsum; source('$here/test_$plugin.m')" \
    || { echo "FAIL: test_$plugin.m against the installed package"; failed=1; }
done

# The package's Makefile, as "pkg install" runs it, builds without a warning,
# also where mkoctfile's own flags name an older C++ standard.
top=$(basename "$archive" .tar.gz)
tar -xzf "$archive" -C "$work" "$top/src"
CXXFLAGS="$(mkoctfile -p CXXFLAGS) -std=c++14" make --directory "$work/$top/src" MKOCTFILE=mkoctfile \
  > "$work/make.txt" 2>&1 || { cat "$work/make.txt"; echo "FAIL: make in the package's src/"; failed=1; }
! grep -qi "warning" "$work/make.txt" \
  || { cat "$work/make.txt"; echo "FAIL: building the package gave a warning"; failed=1; }
exit $failed

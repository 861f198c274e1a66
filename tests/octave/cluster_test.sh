#!/usr/bin/env bash
# Many signals on a cluster of Octave's parallel package: a server
# (octave-pserver) on the loopback address, started as an unprivileged user,
# its workers loading the plug-ins from the unpacked distribution archive;
# the client hands the tasks out with netcellfun, and every result must equal
# the same task run in a plain loop in one process, bit for bit.
#   cluster_test.sh SOURCE_DIR DIST
#
# The package's client always connects to ports 12502 and 12501, so the test
# runs in network, host name, mount and process namespaces of its own: the
# ports are this run's alone (runs at the same time cannot meet), the server,
# which listens on every address, can be reached only through the
# namespace's own loopback, and every process left at the end is one of the
# test's.  The server writes its pid file /tmp/.octave-<host>.pid and its
# logs /tmp/octave_error-<host>*.log into /tmp, whatever TMPDIR says: in the
# mount namespace /tmp is a folder of the test's own (the folders the test
# uses reachable through it at their own paths), and the machine's /tmp
# must hold none of those files afterwards.  Each process is stopped by its
# own id, and the whole run is bounded in time.  Needs root (for the
# namespaces and to change user: octave-pserver refuses to run as root);
# exits 77 (skipped) without.
set -euo pipefail

if [ "${1:-}" = --inside ]; then
  # In the namespaces: SOURCE_DIR WORK HOST
  src=$2 work=$3 host=$4
  here=$src/tests/octave
  # /tmp of this namespace alone (unshare makes its mounts private): each of
  # the test's folders that lies under the machine's /tmp is bound back to
  # its path there first.
  for dir in "$src" "$work"; do
    case "$dir" in
      /tmp/*) mkdir -p "$work/systmp/${dir#/tmp/}"; mount --bind "$dir" "$work/systmp/${dir#/tmp/}" ;;
    esac
  done
  mount --rbind "$work/systmp" /tmp
  ip link set lo up
  echo "$host" > /proc/sys/kernel/hostname
  # The folder the client starts from exists for the server too, so the
  # server's workers start there.
  cd "$work/client"
  setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
    env HOME="$work/home" TMPDIR="$work/home/tmp" \
    /usr/libexec/octave-pserver --octave-binary "$(command -v octave-cli)" --no-auth \
    > "$work/server.log" 2>&1 || { cat "$work/server.log"; echo "FAIL: starting octave-pserver"; exit 1; }
  # The server forks into the background and names itself in its pid file.
  pidfile=/tmp/.octave-$host.pid
  for _ in $(seq 100); do [ -s "$pidfile" ] && break; sleep 0.1; done
  [ -s "$pidfile" ] || { cat "$work/server.log"; echo "FAIL: no pid file $pidfile"; exit 1; }
  server=$(cat "$pidfile")
  echo "server $server as $(ps -o user= -p "$server")"

  failed=0
  PLUGINS_DIR=$work/unpacked/octave TASKS_DIR=$work/tasks HOME=$work/client-home \
    timeout 240 octave-cli --norc --no-history --quiet --path "$work/tasks" \
      "$here/cluster_client.m" > "$work/client.log" 2>&1 || failed=1
  grep -v 'ignoring const execution_exception' "$work/client.log" || true

  # Every process of the namespace but this script: the server first, then
  # whatever workers remain, each by its id; then those that ignore SIGTERM.
  others() { for p in /proc/[0-9]*; do p=${p#/proc/}; [ "$p" = $$ ] || [ "$p" = "$BASHPID" ] || echo "$p"; done; }
  kill -TERM "$server" 2> /dev/null || true
  for _ in $(seq 50); do kill -0 "$server" 2> /dev/null || break; sleep 0.1; done
  for p in $(others); do kill -TERM "$p" 2> /dev/null || true; done
  sleep 0.5
  for p in $(others); do echo "killing $p: $(tr '\0' ' ' < /proc/$p/cmdline 2> /dev/null)"; kill -KILL "$p" 2> /dev/null || true; done
  [ ! -e "$pidfile" ] || { echo "FAIL: the stopped server left $pidfile"; failed=1; }
  exit $failed
fi

src=$1 dist=$2
if [ "$(id -u)" != 0 ] || ! command -v unshare > /dev/null || ! command -v setpriv > /dev/null \
   || ! command -v ip > /dev/null || [ ! -x /usr/libexec/octave-pserver ] || ! id nobody > /dev/null 2>&1; then
  echo "skipped: needs root, unshare, setpriv, ip, user nobody and /usr/libexec/octave-pserver"
  exit 77
fi
work=$(mktemp -d)
host=plugins-cluster-$(basename "$work" | tr -dc 'a-zA-Z0-9')
server_files() { ls -d "/tmp/.octave-$host.pid" "/tmp/octave_error-$host"*.log 2> /dev/null || true; }
cleanup() {
  rm -rf "$work"
  # Only if the namespace's /tmp failed to hold them.
  rm -f "/tmp/.octave-$host.pid" "/tmp/octave_error-$host.log" "/tmp/octave_error-${host}_"*.log
}
trap cleanup EXIT
chmod 755 "$work"
mkdir -p "$work/client" "$work/home/tmp" "$work/tasks" "$work/client-home" "$work/tmp" "$work/systmp"
chmod 1777 "$work/systmp"
chown -R nobody "$work/home"
export TMPDIR=$work/tmp
cp "$src/tests/octave/filter_task.m" "$work/tasks/"

# The archive as a user gets it, unpacked: the workers load its octave/ folder.
version=$(tr -d ' \n' < "$src/packaging/VERSION")
"$src/scripts/make_dist.sh" "$dist" "$work/out" > "$work/made.txt" 2> "$work/made.err" \
  || { cat "$work/made.err"; echo "FAIL: make_dist.sh"; exit 1; }
unzip -q "$work/out/k__vfir_rsum-$version.zip" -d "$work/zip"
mv "$work/zip/k__vfir_rsum-$version" "$work/unpacked"
chmod -R a+rX "$work"

rc=0
timeout --kill-after=10 300 unshare --pid --fork --kill-child --mount-proc --net --uts --mount \
  "$0" --inside "$src" "$work" "$host" || rc=$?
left=$(server_files)
if [ -n "$left" ]; then
  echo "FAIL: the server wrote into the machine's /tmp:" $left
  [ $rc != 0 ] || rc=1
fi
[ $rc = 0 ] && echo "cluster: ok"
exit $rc

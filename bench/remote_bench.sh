#!/usr/bin/env bash
# The second copy onto a remote against rclone itself, to the same SFTP server on the
# loopback address (rclone serve sftp over a folder of this machine), in the same rounds:
#   ours   the second copy of a verified set, as a backup makes it (bench_driver
#          second-copy): the listing of the remote, its index, volume and sums file put one
#          at a time into a folder of their own, each read back and compared with the sums
#   peer   rclone copy of the same three files into a folder of the remote, one command
#   read   rclone cat of those three files back from the remote: one verified read
# and the ratio ours / (copy + read), which should stay at or below 1.
#   bench/remote_bench.sh     (BUILD_DIR, BENCH_DIR, ROUNDS, SIZES_MIB to change)
# Every timed run starts after a `sync` with the page cache dropped (as root), so that the
# set is read from the disk as a backup's of files just written and flushed would be.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
work=${BENCH_DIR:-$build/bench-remote}
rounds=${ROUNDS:-5}
sizes=${SIZES_MIB:-"64 512"}
zabezpiecz=$build/backup/Zabezpiecz
driver=$build/bench/bench_driver
run_measured=$build/bench/run_measured
make_sample=$build/scripts/make_sample
rclone=$(command -v rclone || true)
for tool in "$zabezpiecz" "$driver" "$run_measured" "$make_sample"; do
  [ -x "$tool" ] || { echo "remote_bench: $tool missing; run scripts/build first" >&2; exit 1; }
done
[ -n "$rclone" ] || { echo "remote_bench: rclone missing (scripts/setup installs it)" >&2; exit 1; }
root=0
[ "$(id -u)" -eq 0 ] && [ -w /proc/sys/vm/drop_caches ] && root=1
[ "$root" -eq 1 ] || echo "== not root: the page cache is not dropped; figures are warm"
if [ "$(awk '{print int($1)}' /proc/loadavg)" -ge 1 ]; then
  echo "== the machine is busy (load $(cut -d' ' -f1-3 /proc/loadavg)): compare the ratios, not the times"
fi

rm -rf "$work"
mkdir -p "$work/served" "$work/config"
server=
stop_server() { [ -z "$server" ] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; }; }
trap 'stop_server; rm -rf "$work"' EXIT
"$rclone" serve sftp "$work/served" --addr 127.0.0.1:0 --user bench --pass bench \
  >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 500); do
  grep -q 'listening on 127.0.0.1:' "$work/server.log" && break
  sleep 0.01
done
port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/server.log" | head -1)
[ -n "$port" ] || { echo "remote_bench: rclone serve sftp did not start" >&2; cat "$work/server.log" >&2; exit 1; }
export RCLONE_CONFIG_BENCH_TYPE=sftp RCLONE_CONFIG_BENCH_HOST=127.0.0.1
export RCLONE_CONFIG_BENCH_PORT=$port RCLONE_CONFIG_BENCH_USER=bench
RCLONE_CONFIG_BENCH_PASS=$("$rclone" obscure bench)
export RCLONE_CONFIG_BENCH_PASS
export RCLONE_CONFIG=$work/config/rclone.conf XDG_CONFIG_HOME=$work/config

cold() {
  sync
  [ "$root" -eq 0 ] || echo 3 >/proc/sys/vm/drop_caches
}
timed() {  # timed NAME COMMAND...
  local name=$1
  shift
  cold
  if ! "$run_measured" "$@" >"$work/last.out" 2>"$work/last.err"; then
    echo "remote_bench: failed: $*" >&2
    cat "$work/last.out" "$work/last.err" >&2
    exit 1
  fi
  grep '^wall_s=' "$work/last.err" | tail -1 >>"$work/$name.runs"
}
median() { sed 's/.*wall_s=\([0-9.]*\).*/\1/' "$work/$1.runs" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
fastest() { sed 's/.*wall_s=\([0-9.]*\).*/\1/' "$work/$1.runs" | sort -n | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }
sum() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a+b}'; }
line() { printf '  %-44s %6.2f s (fastest %5.2f s)\n' "$2" "$(median "$1")" "$(fastest "$1")"; }

for mib in $sizes; do
  rm -rf "$work/program" "$work/kopia" "$work"/*.runs
  "$make_sample" "$work/program" $((mib * 1024 * 1024))
  mkdir -p "$work/kopia"
  "$zabezpiecz" --program-dir "$work/program" --folder "$work/kopia" --keep 0 >/dev/null 2>&1
  set_bytes=$(cat "$work/kopia/"Merolinta* | wc -c)
  echo "== $mib MiB in 63 files, a set of $set_bytes bytes, $rounds rounds, each tool first in turn"
  for round in $(seq "$rounds"); do
    tools=(ours peer)
    [ $((round % 2)) -eq 0 ] && tools=(peer ours)
    for tool in "${tools[@]}"; do
      case $tool in
        ours)
          timed ours "$driver" second-copy "$work/kopia" rclone:bench:ours 1 ;;
        peer)
          "$rclone" purge bench:peer >/dev/null 2>&1 || true
          timed peer "$rclone" copy "$work/kopia" bench:peer --include '/Merolinta*.001'
          timed read sh -c "'$rclone' cat bench:peer --include '/Merolinta*.001' | cksum >/dev/null" ;;
      esac
    done
  done
  line ours "ours: second copy, each file read back"
  line peer "rclone copy of the three files"
  line read "rclone cat of them: one verified read"
  printf '    %-42s %5s (fastest %5s)   target <= 1.00\n' "ours / (rclone copy + one read)" \
    "$(ratio "$(median ours)" "$(sum "$(median peer)" "$(median read)")")" \
    "$(ratio "$(fastest ours)" "$(sum "$(fastest peer)" "$(fastest read)")")"
  printf '    %-42s %5s (fastest %5s)\n' "ours / rclone copy" \
    "$(ratio "$(median ours)" "$(median peer)")" "$(ratio "$(fastest ours)" "$(fastest peer)")"
done

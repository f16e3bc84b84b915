#!/usr/bin/env bash
# The backup window's cost: a folder backup through the window (offscreen, boxes answered
# at once) against the same backup from the command line, alternating, medians, one run.
#   bench/window_bench.sh            (BUILD_DIR, BENCH_DIR, ROUNDS, SIZE_MIB to change)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
work=${BENCH_DIR:-$build/bench-window}
rounds=${ROUNDS:-3}
mib=${SIZE_MIB:-1024}
zabezpiecz=$build/backup/Zabezpiecz
window=$build/bench/window_backup
run_measured=$build/bench/run_measured
make_sample=$build/scripts/make_sample
for tool in "$zabezpiecz" "$window" "$run_measured" "$make_sample"; do
  [ -x "$tool" ] || { echo "window_bench: $tool missing; run scripts/build first" >&2; exit 1; }
done

rm -rf "$work"
mkdir -p "$work/dest" "$work/config"
trap 'rm -rf "$work"' EXIT
# The window remembers the folder; keep that out of the user's settings.
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
"$make_sample" "$work/program" $((mib * 1024 * 1024))

# timed NAME COMMAND...: one cold run, appended to NAME.runs.
timed() {
  local name=$1
  shift
  rm -f "$work/dest/"Merolinta*
  sync
  # Only the files in play: see folder_bench.sh.
  find "$work" -type f -exec dd if={} iflag=nocache count=0 status=none \;
  if ! "$run_measured" "$@" >/dev/null 2>"$work/last.err"; then
    echo "window_bench: failed: $*" >&2
    cat "$work/last.err" >&2
    exit 1
  fi
  grep '^wall_s=' "$work/last.err" | tail -1 >>"$work/$name.runs"
}
median_wall() { sed 's/wall_s=\([0-9.]*\).*/\1/' "$work/$1.runs" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
median_cpu() { sed 's/.*cpu_s=\([0-9.]*\).*/\1/' "$work/$1.runs" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
peak_mib() { sed 's/.*maxrss_kib=\([0-9]*\).*/\1/' "$work/$1.runs" | sort -n | tail -1 | awk '{printf "%.1f", $1/1024}'; }

for round in $(seq "$rounds"); do
  if ((round % 2)); then
    timed cli "$zabezpiecz" --program-dir "$work/program" --folder "$work/dest"
    timed window "$window" "$work/program" "$work/dest"
  else
    timed window "$window" "$work/program" "$work/dest"
    timed cli "$zabezpiecz" --program-dir "$work/program" --folder "$work/dest"
  fi
done

cli=$(median_wall cli)
win=$(median_wall window)
cli_cpu=$(median_cpu cli)
win_cpu=$(median_cpu window)
echo "== $mib MiB in 63 files to a folder, $rounds alternating cold rounds, medians"
printf '  %-24s %6.2f s wall  %6.2f s CPU  peak %6s MiB\n' "Zabezpiecz --folder" "$cli" "$cli_cpu" "$(peak_mib cli)"
printf '  %-24s %6.2f s wall  %6.2f s CPU  peak %6s MiB\n' "the window (offscreen)" "$win" "$win_cpu" "$(peak_mib window)"
# The medium's speed swings from run to run far more than the window costs, so the
# window's cost is the CPU time it adds, as a share of the backup's wall time.
awk -v w="$win_cpu" -v c="$cli_cpu" -v t="$cli" 'BEGIN {printf "  window overhead %+.1f %% of the backup time in CPU (target under 5 %%)\n", (w - c) / t * 100}'
awk -v w="$win" -v c="$cli" 'BEGIN {printf "  wall time window/command line %.2f\n", w / c}'

#!/usr/bin/env bash
# Folder backup and restore against tar in one run, in rounds in which each tool goes first
# in turn: median and fastest wall time, user time and peak memory, for a 256 MiB and a
# 1 GiB program folder.
#   bench/folder_bench.sh            (BUILD_DIR, BENCH_DIR, ROUNDS, SIZES_MIB to change)
# BASELINE, the build folder of another version of the programs (one without checksums,
# say), adds it to the same rounds with its own folder set, so the cost of what changed
# shows as ours/baseline.
# The cached pages of the files in play are dropped before every timed run, so every tool
# reads from the medium. Only those files: dropping the whole cache makes the next run pay
# for fresh memory on some virtual machines, which charges the tool that caches most.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
work=${BENCH_DIR:-$build/bench-folder}
rounds=${ROUNDS:-3}
sizes=${SIZES_MIB:-"256 1024"}
zabezpiecz=$build/backup/Zabezpiecz
odtworz=$build/restore/Odtworz
run_measured=$build/bench/run_measured
make_sample=$build/scripts/make_sample
baseline=${BASELINE:-}
base_tools=()
[ -z "$baseline" ] || base_tools=("$baseline/backup/Zabezpiecz" "$baseline/restore/Odtworz")
for tool in "$zabezpiecz" "$odtworz" "$run_measured" "$make_sample" "${base_tools[@]}"; do
  [ -x "$tool" ] || { echo "folder_bench: $tool missing; run scripts/build first" >&2; exit 1; }
done

cold() {
  sync
  find "$work" -type f -exec dd if={} iflag=nocache count=0 status=none \;
}

# timed NAME COMMAND...: one cold run through `sh -c COMMAND && sync`, appended to NAME.
timed() {
  local name=$1
  shift
  cold
  if ! "$run_measured" sh -c "$* && sync" >/dev/null 2>"$work/last.err"; then
    echo "folder_bench: failed: $*" >&2
    cat "$work/last.err" >&2
    exit 1
  fi
  grep '^wall_s=' "$work/last.err" | tail -1 >>"$work/$name.runs"
}

median_of() { sed "s/.*$2=\([0-9.]*\).*/\1/" "$work/$1.runs" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
median_wall() { median_of "$1" wall_s; }
fastest_wall() { sed 's/wall_s=\([0-9.]*\).*/\1/' "$work/$1.runs" | sort -n | head -1; }
peak_mib() { sed 's/.*maxrss_kib=\([0-9]*\).*/\1/' "$work/$1.runs" | sort -n | tail -1 | awk '{printf "%.1f", $1/1024}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }

# The fastest run is the one the shared machine disturbed least; the user time is what
# the tool itself computed (checksums show there), apart from the waits on the medium.
report() {  # report NAME LABEL [PEER TARGET]
  local wall fastest
  wall=$(median_wall "$1")
  fastest=$(fastest_wall "$1")
  printf '  %-32s %6.2f s (fastest %5.2f s, user %5.2f s)  peak %5s MiB' "$2" "$wall" "$fastest" \
    "$(median_of "$1" user_s)" "$(peak_mib "$1")"
  if [ $# -gt 2 ]; then
    printf '   ours/this %s (fastest %s)' "$(ratio "$ours_wall" "$wall")" \
      "$(ratio "$ours_fastest" "$fastest")"
    [ "$4" = - ] || printf ' (target <= %s)' "$4"
  fi
  printf '\n'
}

declare -A peaks
for mib in $sizes; do
  rm -rf "$work"
  mkdir -p "$work/dest" "$work/dest-base"
  "$make_sample" "$work/program" $((mib * 1024 * 1024))
  program=$work/program/
  dest=$work/dest/
  echo "== $mib MiB in 63 files, $rounds rounds, each tool first in turn, medians"

  backups=(ours tar tarw)
  restores=(ours tar)
  if [ -n "$baseline" ]; then
    backups+=(base)
    restores+=(base)
  fi
  # The first run of a round pays for what the round before left the disk to do, so the
  # first place passes from tool to tool.
  for round in $(seq "$rounds"); do
    for k in $(seq 0 $((${#backups[@]} - 1))); do
      case ${backups[(round + k) % ${#backups[@]}]} in
        ours)
          rm -f "$dest"Merolinta*
          timed backup_ours "'$zabezpiecz' --program-dir '$program' --folder '$dest'" ;;
        base)
          rm -f "$work/dest-base/"Merolinta*
          timed backup_base "'${base_tools[0]}' --program-dir '$program' --folder '$work/dest-base'" ;;
        tar)
          rm -f "$dest"a.tar
          timed backup_tar "tar cf '${dest}a.tar' -C '$program' ." ;;
        tarw)
          rm -f "$dest"a.tar
          timed backup_tarw "tar cWf '${dest}a.tar' -C '$program' ." ;;
      esac
    done
  done
  for round in $(seq "$rounds"); do
    for k in $(seq 0 $((${#restores[@]} - 1))); do
      rm -rf "$work/restored" && mkdir "$work/restored"
      case ${restores[(round + k) % ${#restores[@]}]} in
        ours)
          timed restore_ours "'$odtworz' --program-dir '$work/restored' --folder '$dest' --yes"
          cmp -s "$work/restored/Merolinta.exe" "${program}Merolinta.exe" ||
            { echo "folder_bench: restored files differ" >&2; exit 1; } ;;
        base)
          timed restore_base \
            "'${base_tools[1]}' --program-dir '$work/restored' --folder '$work/dest-base' --yes" ;;
        tar)
          timed restore_tar "tar xf '${dest}a.tar' -C '$work/restored'" ;;
      esac
    done
  done

  ours_wall=$(median_wall backup_ours)
  ours_fastest=$(fastest_wall backup_ours)
  report backup_ours "Zabezpiecz --folder (+ sync)"
  report backup_tar "tar cf + sync" x "-"
  report backup_tarw "tar cWf + sync" x 1.3
  [ -z "$baseline" ] || report backup_base "baseline Zabezpiecz (+ sync)" x 1.05
  ours_wall=$(median_wall restore_ours)
  ours_fastest=$(fastest_wall restore_ours)
  report restore_ours "Odtworz --folder --yes (+ sync)"
  report restore_tar "tar xf + sync" x 1.2
  [ -z "$baseline" ] || report restore_base "baseline Odtworz (+ sync)" x 1.05
  peaks[$mib]="backup $(peak_mib backup_ours) MiB, restore $(peak_mib restore_ours) MiB"
done

echo "== Peak memory of our programs (target under 32 MiB, not growing with the archive)"
for mib in $sizes; do echo "  $mib MiB: ${peaks[$mib]}"; done
rm -rf "$work"

#!/usr/bin/env bash
# Backup and restore over small removable media through the command line, against cp of
# the same bytes in pieces onto the same media: alternating rounds, median wall times.
#   bench/diskette_bench.sh       (root; BUILD_DIR, BENCH_DIR, ROUNDS, SIZE_BYTES, MEDIUM to change)
# The media are tmpfs mounts of MEDIUM each; drive A is one folder, and a medium is put
# into it by moving a bind mount whenever a program asks for one. Everything runs in a
# private mount namespace, so the mounts vanish with the script.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "diskette_bench: needs root to mount tmpfs media" >&2
  exit 1
fi
if [ -z "${DISKETTE_BENCH_UNSHARED:-}" ]; then
  exec env DISKETTE_BENCH_UNSHARED=1 unshare -m --propagation private "$0" "$@"
fi

top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
work=${BENCH_DIR:-$build/bench-diskette}
rounds=${ROUNDS:-3}
size=${SIZE_BYTES:-104857600}
medium=${MEDIUM:-32m}
zabezpiecz=$build/backup/Zabezpiecz
odtworz=$build/restore/Odtworz
run_measured=$build/bench/run_measured
make_sample=$build/scripts/make_sample
for tool in "$zabezpiecz" "$odtworz" "$run_measured" "$make_sample"; do
  [ -x "$tool" ] || { echo "diskette_bench: $tool missing; run scripts/build first" >&2; exit 1; }
done

medium_bytes=$(numfmt --from=iec "${medium^^}")
media_count=$(((size + medium_bytes - 1) / medium_bytes + 2))
drive=$work/drive

rm -rf "$work"
mkdir -p "$drive" "$work/config" "$work/chunks"
# One set of media for our programs, one for the peer, so both sets stay for the restores.
for set in ours cp; do
  for n in $(seq "$media_count"); do
    mkdir -p "$work/media/$set/$n"
    mount -t tmpfs -o "size=$medium" tmpfs "$work/media/$set/$n"
  done
done
printf '[Drives]\nA=%s\n' "$drive" >"$work/config/MeroBackRes.Ini"
export XDG_CONFIG_HOME=$work/config
"$make_sample" "$work/program" "$size"
program=$work/program/

in_drive=0
# insert SET N [ro]: takes out the medium in the drive and puts in medium N of SET (0: none)
insert() {
  if [ "$in_drive" -ne 0 ]; then umount "$drive"; fi
  in_drive=0
  [ "$2" -eq 0 ] && return
  mount --bind "$work/media/$1/$2" "$drive"
  if [ "${3:-}" = ro ]; then mount -o remount,bind,ro "$drive"; fi
  in_drive=$2
}

blank_media() {  # blank_media SET
  insert "$1" 0
  for n in $(seq "$media_count"); do rm -rf "${work:?}/media/$1/$n/"*; done
}

cold() {
  sync
  if [ -w /proc/sys/vm/drop_caches ]; then echo 3 >/proc/sys/vm/drop_caches; fi
}

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", b - a}'; }

# ours NAME MODE COMMAND: runs COMMAND (a shell line) measured; at each prompt for a
# medium puts in the next one (MODE ro: read-only) and presses Enter.
ours() {
  local name=$1 mode=$2 command=$3 line n=0 pid
  cold
  rm -f "$work/to" "$work/from" "$work/last.err"
  mkfifo "$work/to" "$work/from"
  "$run_measured" sh -c "$command && sync" <"$work/to" 2>"$work/from" >/dev/null &
  pid=$!
  exec 4>"$work/to" 5<"$work/from"
  while IFS= read -r line <&5; do
    case $line in
      *"Włóż dyskietkę"*)
        n=$((n + 1))
        insert ours "$n" "$mode"
        echo >&4
        ;;
      *wall_s=*) echo "wall_s=${line#*wall_s=}" >>"$work/$name.runs" ;;
      *) echo "$line" >>"$work/last.err" ;;
    esac
  done
  exec 4>&- 5<&-
  if ! wait "$pid"; then
    echo "diskette_bench: failed: $command" >&2
    cat "$work/last.err" >&2
    exit 1
  fi
  echo "$n" >"$work/$name.media"
}

# The peer: the same bytes joined and cut into pieces of one medium each, then each
# piece copied onto its medium and flushed.
cp_backup() {
  local start n=0
  cold
  start=$(now)
  rm -f "$work/chunks/"*
  cat "$program"* | split -b "$medium_bytes" - "$work/chunks/part."
  sync
  for chunk in "$work/chunks/"part.*; do
    n=$((n + 1))
    insert cp "$n"
    cp "$chunk" "$drive/"
    sync
  done
  echo "wall_s=$(elapsed "$start" "$(now)")" >>"$work/backup_cp.runs"
}

cp_restore() {
  local start n=0
  cold
  start=$(now)
  rm -rf "$work/restored_cp" && mkdir "$work/restored_cp"
  for chunk in "$work/chunks/"part.*; do
    n=$((n + 1))
    insert cp "$n" ro
    cp "$drive/$(basename "$chunk")" "$work/restored_cp/"
  done
  cat "$work/restored_cp/"part.* >"$work/restored_cp/joined"
  sync
  echo "wall_s=$(elapsed "$start" "$(now)")" >>"$work/restore_cp.runs"
}

median_wall() { sed 's/wall_s=\([0-9.]*\).*/\1/' "$work/$1.runs" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
peak_mib() { sed -n 's/.*maxrss_kib=\([0-9]*\).*/\1/p' "$work/$1.runs" | sort -n | tail -1 | awk '{printf "%.1f MiB", $1/1024}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }

echo "== $((size / 1048576)) MiB in 63 files over tmpfs media of $medium, $rounds alternating rounds, medians"
for _ in $(seq "$rounds"); do
  blank_media ours
  ours backup_ours rw "'$zabezpiecz' --program-dir '$program' --drive A"
  blank_media cp
  cp_backup
done
for _ in $(seq "$rounds"); do
  rm -rf "$work/restored" && mkdir "$work/restored"
  ours restore_ours ro "'$odtworz' --program-dir '$work/restored/' --drive A --yes"
  diff -r "$work/restored" "$work/program" >/dev/null ||
    { echo "diskette_bench: restored files differ" >&2; exit 1; }
  cp_restore
  cmp -s "$work/restored_cp/joined" <(cat "$program"*) ||
    { echo "diskette_bench: joined pieces differ" >&2; exit 1; }
done
insert ours 0

backup_ours=$(median_wall backup_ours)
backup_cp=$(median_wall backup_cp)
restore_ours=$(median_wall restore_ours)
restore_cp=$(median_wall restore_cp)
printf '  %-52s %7.2f s  peak %s  (%s media)\n' "Zabezpiecz --drive A (+ sync)" "$backup_ours" \
  "$(peak_mib backup_ours)" "$(cat "$work/backup_ours.media")"
printf '  %-52s %7.2f s\n' "cat | split + cp each piece onto its medium + sync" "$backup_cp"
printf '  %-52s %7s\n' "backup ours/cp" "$(ratio "$backup_ours" "$backup_cp")"
printf '  %-52s %7.2f s  peak %s\n' "Odtworz --drive A --yes (+ sync)" "$restore_ours" \
  "$(peak_mib restore_ours)"
printf '  %-52s %7.2f s\n' "cp each piece off its medium + cat + sync" "$restore_cp"
printf '  %-52s %7s\n' "restore ours/cp" "$(ratio "$restore_ours" "$restore_cp")"
for set in ours cp; do
  for n in $(seq "$media_count"); do umount "$work/media/$set/$n"; done
done
rm -rf "$work"

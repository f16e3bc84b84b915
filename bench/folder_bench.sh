#!/usr/bin/env bash
# Folder backup and restore against the floor of this machine and against tar, cold, in
# one run: per tool the median and the fastest round, user time and peak memory, and the
# ratios, for a 512 MiB and a 2 GiB program folder (the largest set the index holds).
#   bench/folder_bench.sh     (BUILD_DIR, BENCH_DIR, ROUNDS, SIZES_MIB, BASELINE, MEDIA to change)
#
# Every timed run starts after a `sync` with the page cache dropped (as root; otherwise
# only the pages of the files in play, which the script says), as a user's backup of files
# not read for a while and a restore from a set written days ago. In each round every
# tool goes first in turn. The tools:
#   backup   Zabezpiecz --folder; the floor: cat of the 63 files into one + sync, and a
#            cold read of what was written (a verified backup reads it back); tar cWf + sync
#   restore  Odtworz --folder --yes over a copy of the program folder, then once more over
#            the same folder (which removes the files the first kept for its undo once its
#            outcome is told); the floor: cat of
#            the volume into one file + sync; the floor over the files: the same, then rm
#            of the files a restore replaces + sync (a file system mounted with online
#            discard trims the freed blocks in each unlink, 0.7 s per GiB on this machine's
#            disk, which the plain floor never pays); tar xf over a copy of the folder + sync
# BASELINE, the build folder of another version or a git revision (HEAD~1: the previous
# commit, built here without tests, with the windows as the build measured has them: a
# program linking Qt loads its libraries cold, ~0.1 s here), adds its programs to the
# same rounds.
# MEDIA=1 (the default as root) runs bench/diskette_bench.sh afterwards: the media path
# against cp + sync of the same pieces onto the same tmpfs media.
# First, the check of who holds the records that every backup and restore makes (the 63
# files' identities and the search through every process), on the machine as it is and
# with 500 more processes sleeping; HOLDERS=0 leaves it out.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
work=${BENCH_DIR:-$build/bench-folder}
rounds=${ROUNDS:-7}
sizes=${SIZES_MIB:-"512 2048"}
zabezpiecz=$build/backup/Zabezpiecz
odtworz=$build/restore/Odtworz
run_measured=$build/bench/run_measured
make_sample=$build/scripts/make_sample
root=0
[ "$(id -u)" -eq 0 ] && [ -w /proc/sys/vm/drop_caches ] && root=1
media=${MEDIA:-$root}

baseline=${BASELINE:-}
if [ -n "$baseline" ] && [ ! -d "$baseline" ]; then
  # A revision: its two programs, built once into a folder of their own.
  rev=$(git -C "$top" rev-parse --short "$baseline")
  base_build=$build/bench-baseline-$rev
  if [ ! -x "$base_build/backup/Zabezpiecz" ]; then
    echo "== building the programs of $baseline ($rev) into $base_build"
    rm -rf "$base_build/src"
    mkdir -p "$base_build"
    git -C "$top" archive "$rev" | tar x -C "$base_build" --one-top-level=src
    gui=$(sed -n 's/^MERO_BUILD_GUI:BOOL=//p' "$build/CMakeCache.txt" 2>/dev/null)
    cmake -S "$base_build/src" -B "$base_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DMERO_BUILD_GUI="${gui:-OFF}" -DMERO_BUILD_TESTS=OFF >/dev/null
    cmake --build "$base_build" -j"$(nproc)" --target Zabezpiecz Odtworz >/dev/null
  fi
  baseline=$base_build
fi
base_tools=()
[ -z "$baseline" ] || base_tools=("$baseline/backup/Zabezpiecz" "$baseline/restore/Odtworz")
holders_check=$build/bench/holders_check
for tool in "$zabezpiecz" "$odtworz" "$run_measured" "$make_sample" "$holders_check" \
  "${base_tools[@]}"; do
  [ -x "$tool" ] || { echo "folder_bench: $tool missing; run scripts/build first" >&2; exit 1; }
done

if [ "$root" -eq 1 ]; then
  echo "== the page cache is dropped before every timed run"
else
  echo "== not root: the page cache cannot be dropped; only the pages of the files in play are"
  echo "   (dd iflag=nocache), which other programs' pages may keep warm: figures are less cold"
fi
if [ "$(awk '{print int($1)}' /proc/loadavg)" -ge 1 ]; then
  echo "== the machine is busy (load $(cut -d' ' -f1-3 /proc/loadavg)): compare the ratios, not the times"
fi

cold() {
  sync
  if [ "$root" -eq 1 ]; then
    echo 3 >/proc/sys/vm/drop_caches
  else
    find "$work" -type f -exec dd if={} iflag=nocache count=0 status=none \;
  fi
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

# A restore goes over the current files, as a user's does: the folder is made a copy of
# the program folder first, untimed.
fresh_copy() {
  rm -rf "$work/restored"
  cp -a "$work/program" "$work/restored"
}

median_of() { sed "s/.*$2=\([0-9.]*\).*/\1/" "$work/$1.runs" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
median_wall() { median_of "$1" wall_s; }
fastest_wall() { sed 's/wall_s=\([0-9.]*\).*/\1/' "$work/$1.runs" | sort -n | head -1; }
peak_mib() { sed 's/.*maxrss_kib=\([0-9]*\).*/\1/' "$work/$1.runs" | sort -n | tail -1 | awk '{printf "%.1f", $1/1024}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }
sum() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a+b}'; }

line() {  # line NAME LABEL
  printf '  %-40s %6.2f s (fastest %5.2f s, user %5.2f s)  peak %6s MiB\n' "$2" \
    "$(median_wall "$1")" "$(fastest_wall "$1")" "$(median_of "$1" user_s)" "$(peak_mib "$1")"
}
# versus LABEL OURS_MEDIAN OURS_FASTEST PEER_MEDIAN PEER_FASTEST TARGET
versus() {
  printf '    %-38s %5s (fastest %5s)' "$1" "$(ratio "$2" "$4")" "$(ratio "$3" "$5")"
  [ "$6" = - ] || printf '   target <= %s' "$6"
  printf '\n'
}

# The runs one tool in a round makes; each leaves what the next of its kind needs.
backup_run() {
  case $1 in
    ours)
      rm -f "$dest"Merolinta*
      timed backup_ours "'$zabezpiecz' --program-dir '$program' --folder '$dest'" ;;
    base)
      rm -f "$work/dest-base/"Merolinta*
      timed backup_base "'${base_tools[0]}' --program-dir '$program' --folder '$work/dest-base'" ;;
    floor)
      rm -f "$work/floor/joined"
      timed backup_floor "cat '$program'* >'$work/floor/joined'"
      timed read_floor "cat '$work/floor/joined' >/dev/null" ;;
    tarw)
      rm -f "$work/tar/a.tar"
      timed backup_tarw "tar cWf '$work/tar/a.tar' -C '$program' ." ;;
  esac
}

restore_run() {
  case $1 in
    ours)
      fresh_copy
      timed restore_ours "'$odtworz' --program-dir '$work/restored' --folder '$dest' --yes"
      diff -r -x 'Przed odtworzeniem' "$work/restored" "$program" >/dev/null ||
        { echo "folder_bench: restored files differ" >&2; exit 1; }
      # The next restore over the same folder: it keeps what it replaces as the first did,
      # and removes the first one's files, kept for its undo, once its outcome is told.
      timed restore_next "'$odtworz' --program-dir '$work/restored' --folder '$dest' --yes" ;;
    base)
      fresh_copy
      timed restore_base \
        "'${base_tools[1]}' --program-dir '$work/restored' --folder '$work/dest-base' --yes" ;;
    floor)
      rm -f "$work/floor/restored"
      timed restore_floor "cat '${dest}Merolinta.001' >'$work/floor/restored'" ;;
    floor_over)
      # What any restore over the files adds: freeing the blocks of those it replaces.
      fresh_copy
      rm -f "$work/floor/restored"
      timed restore_floor_over \
        "cat '${dest}Merolinta.001' >'$work/floor/restored' && sync && rm -f '$work/restored/'*" ;;
    tar)
      fresh_copy
      timed restore_tar "tar xf '$work/tar/a.tar' -C '$work/restored'" ;;
  esac
}

# Round r of N tools: tool k runs at place (r + k) mod N, so each goes first in turn.
rounds_of() {  # rounds_of FUNCTION TOOL...
  local fn=$1
  shift
  local tools=("$@") round k
  for round in $(seq "$rounds"); do
    for k in $(seq 0 $((${#tools[@]} - 1))); do
      "$fn" "${tools[(round + k) % ${#tools[@]}]}"
    done
  done
}

if [ "${HOLDERS:-1}" = 1 ]; then
  rm -rf "$work" && mkdir -p "$work"
  "$make_sample" "$work/program" $((64 * 1024 * 1024))
  echo "== The check of who holds the records, $((rounds * 10)) times each" \
    "(targets: identities <= 20 ms, the search <= 50 ms with 500 processes)"
  echo " as the machine is ($(ls -d /proc/[0-9]* | wc -l) processes)"
  "$holders_check" "$work/program" $((rounds * 10))
  sleepers=()
  for _ in $(seq 500); do
    sleep 600 &
    sleepers+=($!)
  done
  echo " with 500 processes more ($(ls -d /proc/[0-9]* | wc -l) processes)"
  "$holders_check" "$work/program" $((rounds * 10))
  kill "${sleepers[@]}" 2>/dev/null || true
  wait "${sleepers[@]}" 2>/dev/null || true
fi

declare -A peaks
for mib in $sizes; do
  # The index holds sizes up to 2^31 - 1 bytes; the sample adds a little to each file.
  bytes=$((mib * 1024 * 1024))
  [ "$bytes" -lt 2147418112 ] || bytes=2147418112
  rm -rf "$work"
  mkdir -p "$work/dest" "$work/dest-base" "$work/floor" "$work/tar"
  "$make_sample" "$work/program" "$bytes"
  program=$work/program/
  dest=$work/dest/
  echo "== $mib MiB in 63 files ($bytes bytes), $rounds rounds, each tool first in turn"

  backups=(ours floor tarw)
  restores=(ours floor floor_over tar)
  if [ -n "$baseline" ]; then
    backups+=(base)
    restores+=(base)
  fi
  rounds_of backup_run "${backups[@]}"
  rounds_of restore_run "${restores[@]}"

  echo " backup"
  line backup_ours "Zabezpiecz --folder (+ sync)"
  line backup_floor "floor: cat + sync"
  line read_floor "floor: cold read of the copy"
  line backup_tarw "tar cWf + sync"
  [ -z "$baseline" ] || line backup_base "baseline Zabezpiecz (+ sync)"
  ours=$(median_wall backup_ours)
  ours_fast=$(fastest_wall backup_ours)
  versus "ours / verified-copy floor" "$ours" "$ours_fast" \
    "$(sum "$(median_wall backup_floor)" "$(median_wall read_floor)")" \
    "$(sum "$(fastest_wall backup_floor)" "$(fastest_wall read_floor)")" 1.25
  versus "ours / copy floor (cat + sync)" "$ours" "$ours_fast" \
    "$(median_wall backup_floor)" "$(fastest_wall backup_floor)" -
  versus "ours / tar cWf + sync" "$ours" "$ours_fast" \
    "$(median_wall backup_tarw)" "$(fastest_wall backup_tarw)" 0.6
  [ -z "$baseline" ] || versus "ours / baseline" "$ours" "$ours_fast" \
    "$(median_wall backup_base)" "$(fastest_wall backup_base)" -

  echo " restore"
  line restore_ours "Odtworz --folder --yes (+ sync)"
  line restore_next "the next Odtworz (older undo folder removed)"
  line restore_floor "floor: cat + sync"
  line restore_floor_over "floor over the files: + rm of the old"
  line restore_tar "tar xf over a copy + sync"
  [ -z "$baseline" ] || line restore_base "baseline Odtworz (+ sync)"
  ours=$(median_wall restore_ours)
  ours_fast=$(fastest_wall restore_ours)
  versus "ours / copy floor (cat + sync)" "$ours" "$ours_fast" \
    "$(median_wall restore_floor)" "$(fastest_wall restore_floor)" 1.25
  versus "ours / floor over the files" "$ours" "$ours_fast" \
    "$(median_wall restore_floor_over)" "$(fastest_wall restore_floor_over)" -
  versus "ours / tar xf + sync" "$ours" "$ours_fast" \
    "$(median_wall restore_tar)" "$(fastest_wall restore_tar)" 0.6
  [ -z "$baseline" ] || versus "ours / baseline" "$ours" "$ours_fast" \
    "$(median_wall restore_base)" "$(fastest_wall restore_base)" -
  versus "next / floor over the files" "$(median_wall restore_next)" \
    "$(fastest_wall restore_next)" "$(median_wall restore_floor_over)" \
    "$(fastest_wall restore_floor_over)" -
  peaks[$mib]="backup $(peak_mib backup_ours) MiB, restore $(peak_mib restore_ours) MiB"
done

echo "== Peak memory of our programs, whole process (target at most 20 MiB, flat)"
for mib in $sizes; do echo "  $mib MiB: ${peaks[$mib]}"; done
rm -rf "$work"

if [ "$media" = 1 ]; then
  echo "== The media path"
  ROUNDS=$rounds BUILD_DIR=$build "$top/bench/diskette_bench.sh"
elif [ "$root" -eq 0 ]; then
  echo "== The media path needs root (tmpfs media): bench/diskette_bench.sh left out"
fi

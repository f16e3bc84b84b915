#!/usr/bin/env bash
# Anuluj amid a long backup and a long restore in each window, as a user presses it: a
# program folder of SIZE_MIB (1 GiB) backed up once from the command line (the latest
# set), then in the Qt window (on a virtual display, pressed with xdotool) and in the
# Win32 window (under Wine, pressed by the Windows driver) a folder backup and a folder
# restore, each stopped once its work is AT_PERCENT (50) done. After each it checks that
# the program folder and the backup folder hold exactly what they held before, file by
# file and byte for byte (no working file left, the latest set as it was, no file half
# restored), and that the history recorded the run as stopped in the window's words.
# Prints how far each run had got and how long it took to end after Anuluj.
#   bench/cancel_check.sh   (BUILD_DIR, WINDOWS_BUILD_DIR, BENCH_DIR, SIZE_MIB, AT_PERCENT,
#                            FACES="qt win32" to change)
# Needs scripts/build (with the windows) and, for the Win32 face, scripts/ci_windows run
# once (its build and Wine prefix). Not part of the test suite: 1 GiB is too big for CI.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
wbuild=${WINDOWS_BUILD_DIR:-$top/build-windows}
work=${BENCH_DIR:-$build/bench-cancel}
shots=${SHOTS_DIR:-$build/bench-cancel-shots}
mib=${SIZE_MIB:-1024}
at=${AT_PERCENT:-50}
faces=${FACES:-"qt win32"}
bytes=$((mib * 1024 * 1024))
make_sample=$build/scripts/make_sample

failed=0
fail() {
  echo "   FAIL: $*"
  failed=1
}

# Every file and folder below each folder given, by its path there, with its size and
# sum: two states are the same only if nothing was added, removed or changed anywhere.
state() {
  local dir
  for dir in "$@"; do
    (cd "$dir" && find . -mindepth 1 -printf '%y %P %s\n' | sort &&
      find . -type f -print0 | sort -z | xargs -0 -r md5sum)
  done
}

# Compares the folders with the state taken before the run; names what differs.
unchanged() {
  local before=$1 after
  shift
  after=$(state "$@")
  if [ "$before" = "$after" ]; then
    echo "   checked: $(echo "$before" | grep -c '^f ') files in the program folder and the" \
      "backup folder, sizes and MD5 sums as before; no other file or folder there"
  else
    fail "the folders changed:"
    diff <(echo "$before") <(echo "$after") | grep '^[<>]' | head -20 | sed 's/^/     /'
  fi
}

# The working files a run leaves while it goes on: their bytes so far.
working_bytes() {
  find "$@" -maxdepth 3 -type f \( -name '*.tmp' -o -name '*.~odt' \) -printf '%s\n' 2>/dev/null |
    awk '{ s += $1 } END { print s + 0 }'
}

now() { date +%s.%N; }

# Drops the folders' files from the page cache, as a backup of files not read for a
# while finds them; only these files, not the whole machine's cache.
cold() {
  sync
  find "$@" -type f -exec dd if={} iflag=nocache count=0 status=none \;
}

# The last line of the history, which the run wrote as it ended.
history_end() {
  local file
  file=$(find "$1" -name 'MeroBackRes-historia.txt' -printf '%T@ %p\n' | sort -n | tail -n1 |
    cut -d' ' -f2-)
  [ -n "$file" ] && tail -n1 "$file" || echo "(no history)"
}
told() {
  local line
  line=$(history_end "$1")
  if [[ $line == *"Przerwano na żądanie (Anuluj)."* ]]; then
    echo "   history: the run ended as stopped by Anuluj"
  else
    fail "the history's last line does not tell of Anuluj: $line"
  fi
}

qt_face() {
  echo "== The Qt window ($mib MiB, Anuluj at $at %)"
  local dir=$work/qt program=$work/qt/program copies=$work/qt/kopia
  mkdir -p "$dir/runtime" "$dir/config" "$copies"
  chmod 700 "$dir/runtime"
  export XDG_RUNTIME_DIR=$dir/runtime XDG_CONFIG_HOME=$dir/config
  "$make_sample" "$program" "$bytes"
  cp "$build"/backup/Zabezpiecz{,-okno.so} "$build"/restore/Odtworz{,-okno.so} "$program/"
  "$program/Zabezpiecz" --program-dir "$program" --folder "$copies" >/dev/null 2>&1
  local before
  before=$(state "$program" "$copies")

  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    sleep 0.05
  done
  [ -s "$dir/display" ] || { echo "cancel_check: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(head -n1 "$dir/display")
  unset QT_QPA_PLATFORM QT_SCALE_FACTOR

  local window_title box program_file item edit start cancel watched
  for run in backup restore; do
    if [ "$run" = backup ]; then
      window_title='^Archiwizacja danych - Merolinta$' box='^Zabezpiecz$' program_file=Zabezpiecz
      item="22 56" edit="100 105" start="350 24" cancel="352 133" watched=$copies
    else
      window_title='^Odtwarzanie danych z kopii - Merolinta$' box='^Odtwarzanie danych z kopii$'
      program_file=Odtworz item="20 48" edit="100 99" start="352 20" cancel="353 162"
      watched=$program
    fi
    echo "-- $run"
    "$program/$program_file" &
    local app=$!
    local win
    win=$(timeout 10 xdotool search --sync --onlyvisible --name "$window_title" | head -n1)
    xdotool mousemove --window "$win" $item click 1
    xdotool mousemove --window "$win" $edit click 1
    xdotool key ctrl+a BackSpace
    xdotool type --delay 2 "$copies/"
    sleep 0.5
    cold "$program" "$copies"
    local started pressed done_bytes ended gone_at
    xdotool mousemove --window "$win" $start click 1
    started=$(now)
    # Pressed once the working files hold AT_PERCENT of the set.
    local want=$((bytes / 100 * at))
    for _ in $(seq 6000); do
      done_bytes=$(working_bytes "$watched")
      [ "$done_bytes" -ge "$want" ] && break
      sleep 0.01
    done
    xdotool mousemove --window "$win" $cancel click 1
    pressed=$(now)
    # The most the working files held after Anuluj: where the run stopped.
    local last=$done_bytes seen
    gone_at=
    for _ in $(seq 6000); do
      if [ -z "$gone_at" ]; then
        seen=$(working_bytes "$watched")
        if [ "$seen" -eq 0 ]; then gone_at=$(now); else last=$seen; fi
      fi
      xdotool search --onlyvisible --name "$box" >/dev/null 2>&1 && break
      sleep 0.005
    done
    ended=$(now)
    [ -n "$gone_at" ] || gone_at=$ended
    import -window root "$shots/qt-$run-cancelled.png"
    xdotool key Return
    awk -v s="$started" -v p="$pressed" -v e="$ended" -v g="$gone_at" -v b="$done_bytes" \
      -v l="$last" -v t="$bytes" 'BEGIN {
        printf "   Anuluj %.2f s after Start, with %d of %d bytes (%.1f %%) in the working files\n", p - s, b, t, b * 100 / t
        printf "   they held at most %d bytes (%.1f %%) after it: the run stopped there\n", l, l * 100 / t
        printf "   working files gone %.3f s and the box shown %.3f s after Anuluj\n", g - p, e - p }'
    sleep 0.5
    xdotool key alt+k 2>/dev/null || true   # Zakończ
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    unchanged "$before" "$program" "$copies"
    told "$dir/config"
  done
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
  unset XDG_RUNTIME_DIR XDG_CONFIG_HOME DISPLAY
}

# Starts the program of the Wine program folder and has the driver press Anuluj amid its
# run, taking the pictures it asks for.
wine_drive() {
  local mode=$1 program=$2 program_dir=$3 folder=$4 line code=0
  "$wine" "$program" </dev/null >/dev/null 2>&1 &
  local shown=$!
  coproc DRIVER { exec "$wine" "$wbuild/build/tests/drive_windows.exe" "$mode" \
    "$program_dir" "$folder" "$at" 2>&1; }
  local from=${DRIVER[0]} to=${DRIVER[1]} pid=$DRIVER_PID
  while IFS= read -r line <&"$from"; do
    line=${line%$'\r'}
    echo "$line"
    if [[ $line == SHOT* ]]; then
      local name x y w h
      read -r _ name x y w h <<<"$line"
      xwd -root -silent | convert xwd:- -crop "${w}x${h}+${x}+${y}" +repage \
        "$shots/win32-$name.png"
      echo >&"$to"
    fi
  done
  wait "$pid" || code=$?
  for _ in $(seq 50); do kill -0 "$shown" 2>/dev/null || break; sleep 0.2; done
  kill "$shown" 2>/dev/null || true
  wait "$shown" || true
  return "$code"
}

win32_face() {
  echo "== The Win32 window under Wine ($mib MiB, Anuluj at $at %)"
  wine=$wbuild/wine
  for tool in "$wine" "$wbuild/build/backup/Zabezpiecz.exe" "$wbuild/build/tests/drive_windows.exe"; do
    [ -x "$tool" ] || [ -f "$tool" ] ||
      { echo "cancel_check: $tool missing; run scripts/ci_windows first" >&2; exit 1; }
  done
  export WINEPREFIX=$wbuild/prefix WINEDEBUG=-all
  local drive_c=$WINEPREFIX/drive_c
  local program=$drive_c/przerwane/program copies=$drive_c/przerwane/kopia
  rm -rf "$drive_c/przerwane"
  mkdir -p "$copies"
  "$make_sample" "$program" "$bytes"
  cp "$wbuild"/build/backup/Zabezpiecz.exe "$wbuild"/build/restore/Odtworz.exe "$program/"
  "$wine" "$program/Zabezpiecz.exe" --program-dir 'C:\przerwane\program' \
    --folder 'C:\przerwane\kopia' </dev/null >/dev/null 2>&1
  local before
  before=$(state "$program" "$copies")
  local history_dir=$drive_c
  for run in backup restore; do
    echo "-- $run"
    local file=Zabezpiecz.exe
    [ "$run" = restore ] && file=Odtworz.exe
    # The programs' desktop is made on the display of the first one a server runs.
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    /usr/lib/wine/wineserver -w
    cold "$program" "$copies"
    local said
    said=$(xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" wine-drive "cancel-$run" \
      "C:\\przerwane\\program\\$file" 'C:\przerwane\program\' 'C:\przerwane\kopia') ||
      fail "the driver found faults"
    echo "$said" | grep -v '^SHOT' | sed 's/^/  /'
    unchanged "$before" "$program" "$copies"
    told "$history_dir"
  done
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$drive_c/przerwane"
}

if [ "${1:-}" = wine-drive ]; then
  wine=$wbuild/wine
  export WINEPREFIX=$wbuild/prefix WINEDEBUG=-all
  shots=$BENCH_SHOTS
  code=0
  wine_drive "${@:2}" || code=$?
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  exit $code
fi
"$top/scripts/setup" xvfb xauth xdotool imagemagick x11-apps
for tool in "$make_sample" "$build/backup/Zabezpiecz" "$build/restore/Odtworz"; do
  [ -x "$tool" ] || { echo "cancel_check: $tool missing; run scripts/build first" >&2; exit 1; }
done

xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
rm -rf "$work" "$shots"
mkdir -p "$work" "$shots"
export BENCH_SHOTS=$shots

for face in $faces; do
  case $face in
    qt) qt_face ;;
    win32) win32_face ;;
    *) echo "cancel_check: no face $face" >&2; exit 2 ;;
  esac
done
echo "== screenshots in $shots:"
ls "$shots" | sed 's/^/   /'
[ "$failed" -eq 0 ] && echo "== all checks passed" || { echo "== some checks failed"; exit 1; }

#!/usr/bin/env bash
# Packing and unpacking against tar on the same 63 files, alternating, in one run.
# Prints median wall times, our time over tar's, and our peak memory per set size.
#
#   bench/pack_unpack.sh [BUILD_DIR]
#
# BUILD_DIR (argument or variable) defaults to /work/main/build. Also read:
#   WORK_DIR  where the program folders go (default /tmp; needs about 3 times the set)
#   ROUNDS    rounds per set size (default 3)
#   SIZES     set sizes in bytes (default "1073741824 268435456": memory must not grow)
#   BASELINE  the build folder of another version (one without checksums, say): its
#             packing and unpacking join the same rounds, and ours/baseline is printed
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${BUILD_DIR:-/work/main/build}}
rounds=${ROUNDS:-3}
sizes=${SIZES:-"1073741824 268435456"}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target bench_driver run_measured make_sample >/dev/null
driver=$build/bench/bench_driver
baseline=${BASELINE:-}
if [[ -n $baseline && ! -x $baseline/bench/bench_driver ]]; then
  echo "no bench_driver in $baseline" >&2
  exit 1
fi
measure=$build/bench/run_measured
make_sample=$build/scripts/make_sample

work=$(mktemp -d "${WORK_DIR:-/tmp}/mero-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs a command under run_measured; appends "wall_s maxrss_kib" to the file $1.
measured() {
  local out=$1
  shift
  sync
  if ! "$measure" "$@" >"$work/run.out" 2>"$work/run.err"; then
    echo "failed: $*" >&2
    cat "$work/run.out" "$work/run.err" >&2
    exit 1
  fi
  local line
  line=$(grep '^wall_s=' "$work/run.err" | tail -1)
  local wall=${line#wall_s=}
  echo "${wall%% *} ${line##*maxrss_kib=}" >>"$out"
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
# Each round's pair ran back to back, so the ratio is taken per round, then the median.
ratio() { paste -d' ' "$work/$1.txt" "$work/$2.txt" | awk '{print $1 / $3}' | median; }
peak_mib() { awk 'max<$2 {max=$2} END {printf "%.1f", max/1024}'; }

# Unpacking: both replace the 63 files in place; tar is followed by sync, as the
# restore puts its files on the medium before it reports success.
unpack_ours() {
  cp "$work/stage/Merolinta#.000" "$work/stage/Merolinta.000" "$prog/"
  measured "$work/unpack.txt" "$driver" unpack "$prog"
  [[ ! -e $prog/Merolinta.000 ]] || { echo "unpacking failed" >&2; exit 1; }
}
unpack_base() {
  cp "$work/stage/Merolinta#.000" "$work/stage/Merolinta.000" "$prog/"
  measured "$work/unpack_base.txt" "$baseline/bench/bench_driver" unpack "$prog"
}
pack_base() {
  rm -f "$prog/Merolinta#.000" "$prog/Merolinta.000"
  measured "$work/pack_base.txt" "$baseline/bench/bench_driver" pack "$prog"
}
unpack_tar() {
  measured "$work/tar_x.txt" sh -c 'tar xf "$1" -C "$2" && sync' sh "$tarball" "$prog"
}

for size in $sizes; do
  prog=$work/program
  rm -rf "$prog" "$work"/*.txt "$work/stage"
  "$make_sample" "$prog" "$size"
  (cd "$prog" && ls) >"$work/names.lst"
  [[ $(wc -l <"$work/names.lst") -eq 63 ]] || { echo "sample is not 63 files" >&2; exit 1; }
  tarball=$prog/bench.tar

  for ((round = 1; round <= rounds; round++)); do
    # Packing: both write a fresh archive into the program folder.
    rm -f "$prog/Merolinta#.000" "$prog/Merolinta.000" "$tarball"
    if ((round % 2)); then
      measured "$work/pack.txt" "$driver" pack "$prog"
      measured "$work/tar_c.txt" tar cf "$tarball" -C "$prog" -T "$work/names.lst"
    else
      [[ -z $baseline ]] || pack_base
      measured "$work/tar_c.txt" tar cf "$tarball" -C "$prog" -T "$work/names.lst"
      rm -f "$prog/Merolinta#.000" "$prog/Merolinta.000"
      measured "$work/pack.txt" "$driver" pack "$prog"
    fi
    if [[ ! -d $work/stage ]]; then
      mkdir "$work/stage"
      mv "$prog/Merolinta#.000" "$prog/Merolinta.000" "$work/stage/"
    fi
    ((round % 2 == 0)) || [[ -z $baseline ]] || pack_base

    if ((round % 2)); then
      unpack_ours
      unpack_tar
      [[ -z $baseline ]] || unpack_base
    else
      [[ -z $baseline ]] || unpack_base
      unpack_tar
      unpack_ours
    fi
  done

  printf 'set of %d bytes, %d rounds (median wall seconds; ratio: median of per-round ratios)\n' \
    "$size" "$rounds"
  printf '  pack    %7.3f   tar cf        %7.3f   ratio %.2f   peak %s MiB\n' \
    "$(median <"$work/pack.txt")" "$(median <"$work/tar_c.txt")" "$(ratio pack tar_c)" \
    "$(peak_mib <"$work/pack.txt")"
  printf '  unpack  %7.3f   tar xf + sync %7.3f   ratio %.2f   peak %s MiB\n' \
    "$(median <"$work/unpack.txt")" "$(median <"$work/tar_x.txt")" "$(ratio unpack tar_x)" \
    "$(peak_mib <"$work/unpack.txt")"
  if [[ -n $baseline ]]; then
    printf '  pack    %7.3f   baseline      %7.3f   ratio %.2f (target <= 1.05)\n' \
      "$(median <"$work/pack.txt")" "$(median <"$work/pack_base.txt")" "$(ratio pack pack_base)"
    printf '  unpack  %7.3f   baseline      %7.3f   ratio %.2f\n' \
      "$(median <"$work/unpack.txt")" "$(median <"$work/unpack_base.txt")" \
      "$(ratio unpack unpack_base)"
  fi
done

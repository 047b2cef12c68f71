#!/usr/bin/env bash
# Times quillmoor.exe under Wine (automatic run, on an Xvfb display of its own) against Wine's
# own `cmd /c del /s /q` followed by `rd /s /q` on identical copies of a tree of old entries,
# interleaved, and prints the medians and their ratio. With COUNT=1 it also counts the NT calls
# per deleted file of each (Wine's file trace) on a small tree first.
# Usage: bench/wine_cleanup_bench.sh [ENTRIES] [ROUNDS] [BYTES]   (100000, 3, 4096 by default)
# Needs build-windows/quillmoor.exe (scripts/build-windows), wine64 and Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
entries=${1:-100000}
rounds=${2:-3}
bytes=${3:-4096}
exe="$root/build-windows/quillmoor.exe"
[ -f "$exe" ] || {
  echo "wine_cleanup_bench: $exe is not built (scripts/build-windows)" >&2
  exit 1
}
work=$(mktemp -d /tmp/qm_winbench.XXXXXX)
xvfb=
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
. "$root/scripts/lib/private_display.sh"
start_private_display "$work"
export DISPLAY="$display"
wine() { "$root/scripts/wine-run" "$@" </dev/null >/dev/null 2>&1; }
win() { echo "Z:${1//\//\\}"; }

# Folders of 100 entries (99 files and the folder), every one dated 2020-01-01.
make_tree() {
  python3 - "$1" "$2" "$bytes" <<'PY'
import os, sys
top, n, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = b"q" * size
t = 1577836800  # 2020-01-01
made, d = 0, 0
os.mkdir(top)
while made < n:
    folder = os.path.join(top, "d%05d" % d)
    os.mkdir(folder)
    made += 1
    for f in range(99):
        if made >= n:
            break
        p = os.path.join(folder, "f%02d.dat" % f)
        with open(p, "wb") as out:
            out.write(data)
        os.utime(p, (t, t))
        made += 1
    os.utime(folder, (t, t))
    d += 1
PY
}

run_quillmoor() { wine "$exe" "PATH=$(win "$1")" DAYS=30; }
run_del() { wine cmd /c "del /s /q $(win "$1")\\* >nul & rd /s /q $(win "$1")"; }

wine cmd /c exit # the prefix made and Wine's server up before anything is timed

if [ "${COUNT:-}" = 1 ]; then
  # NT calls per deleted file, from Wine's file trace (wine-run silences it) of 99 files in one
  # folder, less those of a run on the empty folder (start, log, target).
  traced() {
    WINEPREFIX="$root/build-windows/wineprefix" WINEDEBUG=trace+file LC_ALL=C.UTF-8 \
      /usr/lib/wine/wine64 "$@" </dev/null 2>&1 >/dev/null || true
  }
  count() { # what, then whether it is quillmoor
    local tree=$work/count
    for n in 0 99; do
      rm -rf "$tree" && mkdir -p "$tree/d"
      for ((f = 0; f < n; ++f)); do : >"$tree/d/f$f.dat"; done
      find "$tree/d" -exec touch -d 2020-01-01 {} +
      if [ "$2" = yes ]; then
        traced "$exe" "PATH=$(win "$tree/d")" DAYS=30 >"$work/trace$n"
      else
        traced cmd /c "del /s /q $(win "$tree/d")\\* >nul & rd /s /q $(win "$tree/d")" \
          >"$work/trace$n"
      fi
    done
    echo "$1, NT calls per deleted file:"
    for call in NtCreateFile NtQueryInformationFile NtQueryVolumeInformationFile \
      NtSetInformationFile NtQueryDirectoryFile NtQueryAttributesFile; do
      a=$(grep -c ":$call\b" "$work/trace0" || true)
      b=$(grep -c ":$call\b" "$work/trace99" || true)
      awk -v c="$call" -v a="$a" -v b="$b" 'BEGIN { printf "  %-30s %.2f\n", c, (b - a) / 99 }'
    done
  }
  count quillmoor.exe yes
  count "cmd del + rd" no
fi

make_tree "$work/master" "$entries"
echo "tree: $entries entries of $bytes bytes, folders of 100, all old; $rounds rounds"
ours=()
theirs=()
for ((r = 0; r < rounds; ++r)); do
  for turn in 0 1; do
    who=$(((turn + r) % 2))
    rm -rf "$work/copy" && cp -a "$work/master" "$work/copy" && sync
    start=$(date +%s.%N)
    if [ "$who" = 0 ]; then
      run_quillmoor "$work/copy"
      left=$(find "$work/copy" -mindepth 1 | wc -l)
      [ "$left" = 0 ] || echo "quillmoor left $left entries" >&2
      ours+=("$(echo "$(date +%s.%N) - $start" | bc)")
    else
      run_del "$work/copy"
      theirs+=("$(echo "$(date +%s.%N) - $start" | bc)")
    fi
  done
done
# What a run costs with nothing to do (the window, its start and end): shown beside the ratio.
empty=()
for ((r = 0; r < rounds; ++r)); do
  rm -rf "$work/copy" && mkdir "$work/copy"
  start=$(date +%s.%N)
  run_quillmoor "$work/copy"
  empty+=("$(echo "$(date +%s.%N) - $start" | bc)")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
q=$(median "${ours[@]}")
d=$(median "${theirs[@]}")
echo "quillmoor.exe:            ${q} s (rounds: ${ours[*]})"
echo "cmd del /s /q + rd /s /q: ${d} s (rounds: ${theirs[*]})"
e=$(median "${empty[@]}")
echo "quillmoor.exe on an empty folder: ${e} s"
awk -v q="$q" -v d="$d" -v e="$e" 'BEGIN {
  printf "ratio quillmoor/del: %.2f (without the empty run: %.2f)\n", q / d, (q - e) / d }'

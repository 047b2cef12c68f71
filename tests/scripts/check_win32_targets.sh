#!/usr/bin/env bash
# Whole automatic runs of the Windows program under Wine (console session), each checking that
# only the folder named is cleaned: a target whose last name ends in a blank beside the sibling
# without it, a bare drive whose current folder lies below its root, the target's parent bound
# inside the target, and a file dated 2110 (kept, not taken for 1982).
# Usage: tests/scripts/check_win32_targets.sh [build-windows dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-windows}
exe="$build/quillmoor.exe"
export WINEPREFIX="${WINEPREFIX:-$root/build-windows/wineprefix}"
# Every scenario is checked, each failure said.
bad=0
fail() {
  echo "check_win32_targets: $*" >&2
  bad=1
}
[ -f "$exe" ] || { fail "$exe is not built"; exit 1; }

work=$(mktemp -d /tmp/qm_wintargets.XXXXXX)
drive=
bound=
cleanup() {
  [ -z "$bound" ] || umount "$bound" || true
  [ -z "$drive" ] || rm -f "$drive"
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
win() { printf 'Z:%s' "${1//\//\\}"; }
old='2000-01-02 03:04:05'
new=$(date -d '-1 day' '+%Y-%m-%d 12:34:00')

# Runs the program on the console with the given arguments; with "in DIR" first, started by
# cmd in that folder (a Windows path; the arguments then hold no blanks).
run() {
  local status=0
  if [ "$1" = in ]; then
    local dir=$2
    shift 2
    QUILLMOOR_CONSOLE=1 timeout 120 "$root/scripts/wine-run" cmd /c "cd /d $dir && $(win "$exe") $*" \
      </dev/null >"$work/out" 2>&1 || status=$?
  else
    QUILLMOOR_CONSOLE=1 timeout 120 "$root/scripts/wine-run" "$exe" "$@" \
      </dev/null >"$work/out" 2>&1 || status=$?
  fi
  [ "$status" -eq 0 ] || fail "the run ended with status $status: $(tail -n 5 "$work/out")"
}
# grep -c, not -q: -q may end before the writer, whose broken pipe pipefail reads as no match.
logged() { iconv -f CP932 -t UTF-8 "$work/run.log"; }
closed() { logged | grep -c 'Quillmoor削除終了しました' >/dev/null || fail "$1: the log has no closing line"; }

# A last name ending in a blank: that folder is cleaned, never its sibling without the blank.
mkdir -p "$work/blank/tmp " "$work/blank/tmp"
touch -d "$old" "$work/blank/tmp /a.txt" "$work/blank/tmp/b.txt"
run "PATH=$(win "$work/blank/tmp ")" DAYS=30 "LOGX=$(win "$work/run.log")"
[ ! -e "$work/blank/tmp /a.txt" ] || fail "blank: the named folder's old file stayed"
[ -e "$work/blank/tmp/b.txt" ] || fail "blank: the sibling without the blank was cleaned"
logged | grep -cF "$(win "$work/blank/tmp ")\\a.txt" >/dev/null || fail "blank: the log names no tmp \\a.txt"
closed blank

# A bare drive: its root, not the current folder the process starts in.
for letter in q r s t u v w; do
  [ -e "$WINEPREFIX/dosdevices/$letter:" ] || break
done
mkdir -p "$work/drive/cwd"
touch -d "$old" "$work/drive/top.txt" "$work/drive/cwd/low.txt"
touch -d "$new" "$work/drive/cwd/keep.txt"
"$root/scripts/wine-run" cmd /c exit >/dev/null 2>&1 || true  # the prefix exists
drive="$WINEPREFIX/dosdevices/$letter:"
ln -s "$work/drive" "$drive"
L=${letter^^}
run in "$L:\\cwd" "PATH=$L:" DAYS=30 "LOGX=$(win "$work/run.log")"
[ ! -e "$work/drive/top.txt" ] || fail "drive: the root's old file stayed (the current folder was cleaned)"
[ ! -e "$work/drive/cwd/low.txt" ] && [ -e "$work/drive/cwd/keep.txt" ] || fail "drive: the subfolder"
logged | grep -cF "|$L:\\top.txt" >/dev/null || fail "drive: the log names no $L:\\top.txt"
closed drive

# The target's parent bound inside the target (a loop, as a share can hold): Wine sees a plain
# folder with the parent's id, one of the target's ancestors, so it is never searched and
# nothing beside the target is touched. Needs a bind mount (root).
mkdir -p "$work/up/target/loop"
touch -d "$old" "$work/up/outside.txt" "$work/up/target/inside.txt"
if mount --bind "$work/up" "$work/up/target/loop" 2>/dev/null; then
  bound="$work/up/target/loop"
  run "PATH=$(win "$work/up/target")" DAYS=30 "LOGX=$(win "$work/run.log")"
  umount "$bound" && bound=
  [ -e "$work/up/outside.txt" ] || fail "loop: a file beside the target was deleted"
  [ ! -e "$work/up/target/inside.txt" ] || fail "loop: the target's old file stayed"
  logged | grep -cF 'outside.txt' >/dev/null && fail "loop: the parent was searched"
  closed loop
else
  echo "check_win32_targets: no bind mount here (not root?): the loop run is skipped" >&2
fi

# A file dated 2110 is newer than any cutoff.
mkdir -p "$work/late"
touch -d '2110-06-01 12:00:00' "$work/late/future.txt"
touch -d "$old" "$work/late/past.txt"
run "PATH=$(win "$work/late")" DAYS=30 "LOGX=$(win "$work/run.log")"
[ -e "$work/late/future.txt" ] || fail "late: the file dated 2110 was deleted"
[ ! -e "$work/late/past.txt" ] || fail "late: the old file stayed"
logged | grep -cF 'future.txt    |2107/12/31 23:59' >/dev/null || fail "late: 2110 is not shown as 2107/12/31"
closed late

[ "$bad" -eq 0 ] || exit 1
echo "check_win32_targets: each run cleaned the folder named and nothing beside it"

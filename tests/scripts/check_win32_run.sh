#!/usr/bin/env bash
# A whole automatic run of the Windows program under Wine, on a display of its own (Xvfb):
# the old files and their emptied folder go, the rest stays, the program ends by itself with
# status 0, and its detailed log is, byte for byte in code page 932, the header, the stage lines
# and the result listing with "\" paths and "|○|" marks.
# Usage: tests/scripts/check_win32_run.sh [build-windows dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-windows}
exe="$build/quillmoor.exe"
fail() {
  echo "check_win32_run: $*" >&2
  exit 1
}
[ -f "$exe" ] || fail "$exe is not built"

work=$(mktemp -d /tmp/qm_winrun.XXXXXX)
xvfb=
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# The tree: an old file with a Japanese name beside the folders, an old file alone in "gone",
# a new one in "kept". Folder dates are fixed so the listing holds no time of this run.
data="$work/data"
mkdir -p "$data/gone" "$data/kept"
new=$(date -d '-1 day' '+%Y-%m-%d 12:34:00')
touch -d '2000-01-02 03:04:05' "$data/gone/old.txt" "$data/古い_ファイル.txt"
touch -d "$new" "$data/kept/new.txt" "$data/gone" "$data/kept"
cutoff=$(date -d '-30 days' '+%Y/%m/%d')
newText=$(date -d "$new" '+%Y/%m/%d %H:%M')

# Wine reaches the Linux file system as drive Z:.
win="Z:${work//\//\\}"

. "$root/scripts/lib/private_display.sh"
start_private_display "$work"
export DISPLAY="$display"

status=0
timeout 300 "$root/scripts/wine-run" "$exe" "PATH=$win\\data" DAYS=30 "LOGX=$win\\run.log" \
  </dev/null >"$work/out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the run ended with status $status: $(tail -n 5 "$work/out")"
[ ! -e "$data/古い_ファイル.txt" ] && [ ! -e "$data/gone" ] || fail "old files were not deleted"
[ -f "$data/kept/new.txt" ] || fail "a new file was deleted"

# Times of the run itself (line stamps, elapsed seconds, the scan's start on the root line) are
# masked alike on both sides; the result listing is compared in a fixed order, since the order
# of a folder's entries is the file system's.
mask() {
  LC_ALL=C sed -e 's#^[0-9]\{4\}/[0-9][0-9]/[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] #T #' \
    -e 's#[0-9]\+\x95\x62#N\x95\x62#' \
    -e 's#^T R|\(.*\)    |[0-9]\{4\}/[0-9][0-9]/[0-9][0-9] [0-9][0-9]:[0-9][0-9]  |#T R|\1    |NOW  |#'
}
order() {
  # The listing lines (those with a kind piece) sorted in place of their block.
  LC_ALL=C awk '/^T [ RD]\|/ { block[++n] = $0; next }
    { if (n) { flush() } print }
    END { if (n) flush() }
    function flush(  i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && block[j-1] > block[j]; j--) {
        t = block[j]; block[j] = block[j-1]; block[j-1] = t }
      for (i = 1; i <= n; i++) print block[i]
      n = 0 }'
}

cat >"$work/expected.txt" <<END
T Quillmoor削除処理を開始しました 処理内容は以下の通りです----------------
T  ・対象フォルダ:$win\\data
T  ・削除日数　  :30
T  ・削除開始日　:$cutoff
T  ・フォルダ処理:フォルダを削除する
T  ・ログ出力　　:詳細ログを出力
T  ・ログファイル:$win\\run.log
T  ・処理方法　　:自動処理
T ファイル検索処理中です
T 内部構築処理中ですN秒
T 検索処理が終了しましたN秒
T ファイル削除処理中です N秒
T ファイル削除処理が終了しました N秒
T フォルダ削除処理中ですN秒
T R|$win\\data    |NOW  |   |0|  |
T  |$win\\data\\古い_ファイル.txt    |2000/01/02 03:04  |DEL|0|○|
T D|$win\\data\\gone    |$newText  |DEL|1|○|
T  |$win\\data\\gone\\old.txt    |2000/01/02 03:04  |DEL|1|○|
T D|$win\\data\\kept    |$newText  |   |1|  |
T  |$win\\data\\kept\\new.txt    |$newText  |   |1|  |
T フォルダ削除処理が終了しましたN秒
T 一連の処理が終了しましたN秒
T Quillmoor削除終了しました
END
sed 's/$/\r/' "$work/expected.txt" | iconv -f UTF-8 -t CP932 | order >"$work/expected.log"
mask <"$work/run.log" | order >"$work/actual.log"
if ! cmp -s "$work/expected.log" "$work/actual.log"; then
  diff <(iconv -f CP932 -t UTF-8 "$work/expected.log") \
    <(iconv -f CP932 -t UTF-8 "$work/actual.log" || cat "$work/actual.log") >&2 || true
  fail "the log is not the expected one (above: - expected, + written)"
fi
echo "check_win32_run: a whole automatic run under Wine wrote the expected log"

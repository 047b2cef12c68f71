#!/usr/bin/env bash
# Checks the two packages scripts/package writes (check_package.sh SERVER.deb GUI.deb): lintian
# finds no error and no warning in either; the server package depends on no Qt or X library,
# and unpacked alone into a scratch root (dpkg -x) it shows its usage text and performs a whole
# automatic run on the console even where a display is there; both unpacked into another
# scratch root open the window on an Xvfb display, which quillmoor-ctl closes.
set -euo pipefail
server=$1
gui=$2
fail() {
  echo "check_package: $*" >&2
  exit 1
}
for deb in "$server" "$gui"; do
  lintianStatus=0
  lintianOut=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) || lintianStatus=$?
  grep -v "root privileges" <<<"$lintianOut" >&2 || true
  [ "$lintianStatus" -eq 0 ] || fail "lintian reports errors or warnings on $(basename "$deb")"
done

version=$(dpkg-deb -f "$server" Version)
serverDepends=$(dpkg-deb -f "$server" Depends)
if grep -Eiq 'qt|libx|xcb|libgl|wayland|dbus' <<<"$serverDepends"; then
  fail "the server package depends on a display library: $serverDepends"
fi
guiDepends=$(dpkg-deb -f "$gui" Depends)
grep -q "quillmoor (= $version)" <<<"$guiDepends" || fail "quillmoor-gui does not depend on quillmoor (= $version)"
grep -q libqt6widgets6 <<<"$guiDepends" || fail "quillmoor-gui's Depends lacks the Qt libraries"
[ "$(dpkg-deb -f "$gui" Recommends)" = fonts-ipafont-gothic ] || fail "quillmoor-gui's Recommends is wrong"

work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# An X server of the check's own.
. "$(dirname "$0")/../../scripts/lib/private_display.sh"
start_private_display "$work"
[ "$display" != ":" ] || fail "Xvfb did not start"

dpkg -x "$server" "$work/server"
bin="$work/server/usr/bin/quillmoor"
[ -x "$work/server/usr/bin/quillmoor-ctl" ] || fail "quillmoor-ctl missing"
[ -x "$work/server/usr/bin/quillmoor-check" ] || fail "quillmoor-check missing"
[ ! -e "$work/server/usr/lib/quillmoor" ] || fail "the server package holds the window"
for page in quillmoor quillmoor-ctl quillmoor-check; do
  [ -f "$work/server/usr/share/man/man1/$page.1.gz" ] || fail "manual page $page(1) missing"
done
for example in quillmoor-clean.service quillmoor-clean-hardened.service quillmoor-clean.timer \
  crontab; do
  [ -f "$work/server/usr/share/doc/quillmoor/examples/$example" ] || fail "example $example missing"
done

status=0
"$bin" /h 2>"$work/usage" || status=$?
[ "$status" -eq 0 ] || fail "/h exited with $status"
grep -qx "Usage PATH=filepath DAYS=DaysCount \[DEBUG=0,1,2\]" "$work/usage" || fail "no usage text"

# An automatic run of the server package alone, a display at hand: the console it is (it
# tells its stages on standard output); the old file goes and its emptied folder with it, the
# new file stays.
tree="$work/tree"
mkdir -p "$tree/gone" "$tree/kept"
touch -d 2000-01-01 "$tree/gone/old.txt" "$tree/old.txt"
touch "$tree/kept/new.txt"
DISPLAY=$display timeout 60 "$bin" "PATH=$tree" DAYS=30 "LOG=$work/run.log" </dev/null >"$work/out" ||
  status=$?
[ "$status" -eq 0 ] || fail "the automatic run exited with $status"
grep -q "一連の処理が終了しました" "$work/out" || fail "the server package's run did not run on the console"
[ ! -e "$tree/old.txt" ] && [ ! -e "$tree/gone" ] || fail "old files were not deleted"
[ -f "$tree/kept/new.txt" ] || fail "a new file was deleted"
closingLine() {
  [ "$(iconv -f CP932 -t UTF-8 "$1" | tail -n 1 | tr -d '\r' | cut -d' ' -f3-)" = "Quillmoor削除終了しました" ]
}
closingLine "$work/run.log" || fail "the log does not end with the closing line"
"$work/server/usr/bin/quillmoor-check" "$work/run.log" >"$work/check" ||
  fail "quillmoor-check took the server package's good run for a failed one"
grep -q "^$work/run.log: " "$work/check" || fail "quillmoor-check said nothing of the run"

# Both packages: the same command opens the window (found by its caption and X11 class), and
# quillmoor-ctl closes it as 終了 does.
dpkg -x "$server" "$work/pair"
dpkg -x "$gui" "$work/pair"
DISPLAY=$display "$work/pair/usr/bin/quillmoor" "PATH=$tree" DAYS=30 DEBUG=1 "LOG=$work/window.log" \
  </dev/null >"$work/window.out" 2>&1 &
program=$!
found=""
# grep -c, not -q: -q may end before xwininfo, whose broken pipe pipefail reads as no match.
for _ in $(seq 150); do
  if xwininfo -display "$display" -root -tree 2>/dev/null | grep -c '"Quillmoor": ("TForm1" "TForm1")' >/dev/null; then
    found=yes
    break
  fi
  sleep 0.1
done
[ -n "$found" ] || { kill "$program" 2>/dev/null; fail "no window of class TForm1 captioned Quillmoor appeared"; }
DISPLAY=$display "$work/pair/usr/bin/quillmoor-ctl" close || fail "quillmoor-ctl close failed"
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && { kill "$program"; fail "the window did not close"; }
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "the window exited with $status"
closingLine "$work/window.log" || fail "the window's log does not end with the closing line"

for deb in "$server" "$gui"; do
  echo "check_package: $(basename "$deb") passed ($(du -k "$deb" | cut -f1) KiB)"
done

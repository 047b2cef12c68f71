#!/usr/bin/env bash
# Runs the window tests under Wine on an Xvfb display of their own, so no desktop is needed:
# frontends/win32/tests/run_window_tests.sh [build dir] [gtest options...]
# Screenshots go to <build dir>/screenshots.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build-windows}" && pwd)
shift || true
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}"
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
winpath() { printf 'Z:%s' "${1//\//\\}"; }

work=$(mktemp -d)
xvfb=
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The Wine server keeps the display it started with; one left from a display-less run ends first.
"$wineserver" -w >/dev/null 2>&1 || true
. "$root/scripts/lib/private_display.sh"
start_private_display "$work"
export DISPLAY="$display"

# Without a window manager Wine draws the frames itself. Windows links its UI fonts to a
# Japanese face; a fresh Wine prefix has no such link, so the menu's font is replaced by one.
cat >"$work/window-tests.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Tahoma"="IPAPGothic"
REG
"$root/scripts/wine-run" regedit /S "$(winpath "$work/window-tests.reg")"

mkdir -p "$build/screenshots"
export QUILLMOOR_SCREENSHOT_DIR
QUILLMOOR_SCREENSHOT_DIR=$(winpath "$build/screenshots")
"$root/scripts/wine-run" "$build/frontends/win32/tests/quillmoor_window_tests.exe" "$@"

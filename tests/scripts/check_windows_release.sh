#!/usr/bin/env bash
# The Windows release zip holds the three programs, the licence, the notices and the README,
# under one folder named after the version, and each program carries its resources.
# Usage: tests/scripts/check_windows_release.sh [zip]   (default: runs scripts/release-windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
zip=${1:-$("$root/scripts/release-windows")}
fail() {
  echo "check_windows_release: $*" >&2
  exit 1
}
version=$(sed -n 's/^project(quillmoor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name="quillmoor-$version-win64"
[ "$(basename "$zip")" = "$name.zip" ] || fail "$zip is not named $name.zip"
expected=$(printf '%s\n' LICENSE README-Windows.txt THIRD-PARTY-NOTICES.txt quillmoor-check.exe \
  quillmoor-ctl.exe quillmoor.exe | sed "s#^#$name/#" | sort)
actual=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
[ "$expected" = "$actual" ] || fail "the zip holds: $actual"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
readme="$work/$name/README-Windows.txt"
grep -q "Quillmoor $version for Windows" "$readme" || fail "README-Windows.txt names no version"
! grep -q '@VERSION@' "$readme" || fail "README-Windows.txt keeps a placeholder"
for f in LICENSE README-Windows.txt THIRD-PARTY-NOTICES.txt; do
  [ "$(grep -c $'\r$' "$work/$name/$f")" = "$(wc -l <"$work/$name/$f")" ] || fail "$f has no CR LF"
done
grep -q 'winpthreads' "$work/$name/THIRD-PARTY-NOTICES.txt" || fail "no winpthreads notice"
grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$work/$name/THIRD-PARTY-NOTICES.txt" ||
  fail "no GCC runtime library exception"
for exe in quillmoor quillmoor-ctl quillmoor-check; do
  headers=$(x86_64-w64-mingw32-objdump -p "$work/$name/$exe.exe")
  grep -q 'Resource Directory' <<<"$headers" || fail "$exe.exe has no resources"
  cmp -s "$work/$name/$exe.exe" "$root/build-windows/$exe.exe" || fail "$exe.exe is not the build's"
done
echo "check_windows_release: $zip holds the programs, LICENSE, notices and README"

#!/usr/bin/env bash
# The README's commands as a new user meets them: a fresh Debian 12 root (debootstrap minbase
# with git), HEAD cloned into it, then `scripts/run /h` and `scripts/test` run there as root.
#   tests/scripts/check_fresh_root.sh                 both commands
#   tests/scripts/check_fresh_root.sh 'COMMAND' ...   these shell commands instead, in the clone
# The debootstrap root is cached as a tarball (QUILLMOOR_ROOT_CACHE, default
# ~/.cache/quillmoor); the mirror is the one apt uses here (QUILLMOOR_MIRROR overrides it).
# Needs root (chroot, mounts) and network to the mirror.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
fail() {
  echo "check_fresh_root: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and bind mounts)"
command -v debootstrap >/dev/null || fail "needs debootstrap (apt-get install debootstrap)"

# The first bookworm mirror among apt's sources, one-line or deb822 form.
mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" { for (i = 2; i < NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) {
           if ($(i + 1) == "bookworm") { print $i; exit } else break } }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
         { uri = ""; suite = 0
           for (i = 1; i <= NF; i++) {
             if ($i ~ /^URIs:/) { split($i, u, " "); uri = u[2] }
             if ($i ~ /^Suites:/ && (" " $i " ") ~ / bookworm /) suite = 1
           }
           if (uri != "" && suite) { print uri; exit } }' "$f"
  done
}
mirror=${QUILLMOOR_MIRROR:-$(mirror | head -n 1)}
[ -n "$mirror" ] || fail "no bookworm mirror in apt's sources; set QUILLMOOR_MIRROR"

cache=${QUILLMOOR_ROOT_CACHE:-$HOME/.cache/quillmoor}
tarball="$cache/bookworm-minbase-$(printf '%s' "$mirror" | md5sum | cut -c1-8).tar"
work=$(mktemp -d /var/tmp/quillmoor-root.XXXXXX)
root="$work/root"
mounts=()
cleanup() {
  local status=$? pid i
  set +e
  # Whatever the commands left running in the root (an X server, wineserver) holds its mounts.
  for pid in /proc/[0-9]*; do
    [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && kill -9 "${pid#/proc/}" 2>/dev/null
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null ||
      echo "check_fresh_root: could not unmount ${mounts[i]}" >&2
  done
  # Removed only when nothing is mounted below it any more.
  if ! grep -q " $work/" /proc/self/mounts; then rm -rf "$work"; fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

start=$(date +%s)
if [ ! -f "$tarball" ]; then
  echo "check_fresh_root: debootstrap bookworm from $mirror" >&2
  debootstrap --variant=minbase --include=git,ca-certificates bookworm "$root" "$mirror" \
    >"$work/debootstrap.log" 2>&1 || { tail -n 30 "$work/debootstrap.log" >&2; fail "debootstrap failed"; }
  mkdir -p "$cache"
  tar --numeric-owner -C "$root" -cf "$tarball.part" . && mv "$tarball.part" "$tarball"
else
  mkdir -p "$root"
  tar --numeric-owner -C "$root" -xf "$tarball"
fi
echo "check_fresh_root: root ready in $(($(date +%s) - start)) s" >&2

# Name resolution for apt inside the root, as a new machine has it.
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
for m in proc sys dev dev/pts; do
  mkdir -p "$root/$m"
  mount --bind "/$m" "$root/$m"
  mounts+=("$root/$m")
done

git clone -q --bare "$repo" "$root/var/tmp/origin.git"
commands=("$@")
[ ${#commands[@]} -gt 0 ] || commands=("scripts/run /h" "scripts/test")
inner='set -e; git clone -q /var/tmp/origin.git /root/quillmoor; cd /root/quillmoor
for c in "$@"; do
  echo "check_fresh_root: running $c" >&2
  s=$(date +%s)
  bash -c "$c" || { r=$?; echo "check_fresh_root: $c failed (status $r)" >&2; exit $r; }
  echo "check_fresh_root: $c passed in $(($(date +%s) - s)) s" >&2
done'
chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  /bin/bash -c "$inner" fresh-root "${commands[@]}"
echo "check_fresh_root: passed on a fresh Debian 12 root in $(($(date +%s) - start)) s"

# Sourced by the checks and benchmarks that need an X display of their own (no desktop needed).
# start_private_display FOLDER: starts Xvfb on a display it picks itself (-displayfd: the files
# in /tmp do not show the abstract sockets of servers in other roots, a chroot shares them, so
# a number guessed from them may be taken); sets `xvfb` to its process and `display` to ":N"
# (":" when it did not start). The caller stops it.
start_private_display() {
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$1/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$1/display" ] && break
    sleep 0.1
  done
  display=":$(head -n 1 "$1/display")"
}

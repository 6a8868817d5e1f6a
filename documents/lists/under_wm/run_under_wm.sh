#!/bin/sh
# Runs a widget test on a virtual X display with a window manager, as a
# user's desktop has one: window activation and focus then behave as they do
# for the clerk, which the offscreen platform never shows. Exits 77 (the
# test is skipped) when Xvfb, xauth, xprop or the window manager is not
# installed; exits 1, the test not run, when the display or the window
# manager does not come up.
#
# The X server picks a free display number itself (-displayfd) and writes it
# once it takes connections, so that runs started at once never reach for the
# same display. The test starts only once the window manager of this run
# manages the display (it names its own process on the root window and keeps
# the list of the windows it manages there), however long a loaded machine
# keeps them starting, up to ZUBO_WM_WAIT_S seconds for both (60 by default).
set -u
for tool in Xvfb xauth xprop openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "Skipped: $tool is not installed (packages xvfb, xauth, x11-utils, openbox); ./dev installs it."
    exit 77
  fi
done
wait_s=${ZUBO_WM_WAIT_S:-60}
case "$wait_s" in
  '' | *[!0-9]*) echo "ZUBO_WM_WAIT_S must be a number of seconds, not \"$wait_s\"." >&2; exit 1 ;;
esac

dir=$(mktemp -d "${TMPDIR:-/tmp}/zubo-wm.XXXXXX") || exit 1
xvfb=
wm=
finish() {
  [ -n "$wm" ] && kill -CONT "$wm" 2>/dev/null && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT HUP

fail() {
  echo "$1: the test is not run." >&2
  for log in "$dir"/*.log; do
    [ -s "$log" ] && sed "s|^|$(basename "$log" .log): |" "$log" >&2
  done
  exit 1
}

# Only this run's clients may use the display: the server reads the cookie
# whatever display the file names it for, the clients once it names theirs.
auth=$dir/Xauthority
: >"$auth"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q -f "$auth" add :0 . "$cookie" || fail "No cookie for the X display could be written"

# The file exists before the server starts: the shell opens a background
# command's redirections in the child, after this one may already poll it.
: >"$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "$auth" 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb=$!

# Polls `ready` while `process` lives, until the bound (a time on the clock:
# on a loaded machine each poll may take far longer than its pause); fails
# naming `what` otherwise.
deadline=$(($(date +%s) + wait_s))
await() {
  what=$1 ready=$2 process=$3
  until eval "$ready"; do
    kill -0 "$process" 2>/dev/null || fail "$what ended before it was ready"
    [ "$(date +%s)" -ge "$deadline" ] && fail "$what was not ready within $wait_s s"
    sleep 0.1
  done
}
# The server writes the number, then its newline, in two writes: a number
# read before its newline may be the first digit of another display's.
await "The virtual X display (Xvfb)" '[ "$(wc -l <"$dir/display")" -ge 1 ]' "$xvfb"
DISPLAY=:$(head -n 1 "$dir/display")
XAUTHORITY=$auth
export DISPLAY XAUTHORITY
xauth -q add "$DISPLAY" . "$cookie" || fail "No cookie for the X display $DISPLAY could be written"

openbox >"$dir/openbox.log" 2>&1 &
wm=$!
managing() {
  xprop -root _OPENBOX_PID _NET_CLIENT_LIST >"$dir/root" 2>/dev/null &&
    grep -qx "_OPENBOX_PID(CARDINAL) = $wm" "$dir/root" && grep -q '^_NET_CLIENT_LIST(WINDOW)' "$dir/root"
}
await "The window manager (openbox) on $DISPLAY" managing "$wm"

# A test may pause the window manager to make an activation late.
ZUBO_WM_PID=$wm QT_QPA_PLATFORM=xcb "$@"
exit $?

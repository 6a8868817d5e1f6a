#!/bin/sh
# Runs a widget test on a virtual X display with a window manager, as a
# user's desktop has one: window activation and focus then behave as they do
# for the clerk, which the offscreen platform never shows. Exits 77 (the
# test is skipped) when Xvfb or the window manager is not installed.
set -u
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
  echo "Skipped: Xvfb (xvfb-run) is not installed; ./dev installs it."
  exit 77
fi
if ! command -v openbox >/dev/null 2>&1; then
  echo "Skipped: the openbox window manager is not installed; ./dev installs it."
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  # The window manager takes the display before the first window maps: on a
  # busy machine it can take seconds, and one that comes up while the test
  # already types moves the activation under its keys. Wait until it names
  # itself on the root window (xprop, from x11-utils), then a moment more.
  if command -v xprop >/dev/null 2>&1; then
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
      tries=$((tries + 1))
      if [ "$tries" -ge 300 ]; then
        echo "The window manager did not take the display within 30 s." >&2
        break
      fi
      sleep 0.1
    done
    sleep 0.3
  else
    sleep 1
  fi
  # A test may pause the window manager to make an activation late.
  ZUBO_WM_PID=$wm QT_QPA_PLATFORM=xcb "$@"
  rc=$?
  kill -CONT "$wm" 2>/dev/null
  kill "$wm" 2>/dev/null
  exit "$rc"
' run_under_wm "$@"

#!/bin/sh
# Runs a program on the X server of $DISPLAY (the one xvfb-run started) with openbox managing its
# windows, as on a desktop: windows are framed, stacked, maximised and activated by the window manager.
# The program's exit status is the script's.
set -u
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# The window manager has taken the screen once the root window names its check window (30 s at most).
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  tries=$((tries + 1))
  if [ "$tries" -gt 300 ] || ! kill -0 "$wm" 2>/dev/null; then
    echo "openbox did not start" >&2
    kill "$wm" 2>/dev/null
    exit 1
  fi
  sleep 0.1
done
"$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$rc"

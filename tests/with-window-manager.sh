#!/usr/bin/env bash
# Runs a command as on a desktop: on a virtual screen of its own (Xvfb) under a window manager
# (openbox) that places, maximises and resizes windows. The command sees DISPLAY, QT_QPA_PLATFORM=xcb
# and QM_WINDOW_MANAGER=openbox. Exits 77 (skipped) with a message when Xvfb or openbox is missing;
# tools/ensure-deps.sh test installs both.
set -u

for program in Xvfb openbox xprop; do
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "skipped: $program is not installed (tools/ensure-deps.sh test installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb=""
wm=""
finish() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

# The server picks a free display and writes its number when it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 600); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"

# The window manager has taken the screen once it names itself on the root window.
HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 1 600); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  echo "openbox did not start:" >&2
  cat "$work/openbox.log" >&2
  exit 1
fi

export QT_QPA_PLATFORM=xcb QM_WINDOW_MANAGER=openbox
"$@"

#!/usr/bin/env bash
# Builds the program and runs it.
#
# With DISPLAY set, dravik starts on that display, in its resource folder,
# and runs until its user ends it.
#
# Without a display, the script shows what the program does: it starts a
# private Xvfb, runs dravik on it, clicks through the X test extension (About,
# the about box's OK, Help, the help window's Close), saves PNG screenshots of
# the main window, the about box and the help window, prints their paths and
# ends the program with its Exit button.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
pontal_install_packages

# A build folder of its own, so the test builds keep their options; the
# program and the tool only, optimised as the test builds' libraries are but
# without debug information, which would take a third of the compile time.
cmake -S . -B build-run -G Ninja -DPONTAL_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
cmake --build build-run -j "$(nproc)" --target dravik xdrive_tool
root=$(pwd)
program="$root/build-run/dravik/dravik"
xdrive="$root/build-run/tools/xdrive"

if [ -n "${DISPLAY:-}" ]; then
  cd dravik/res
  exec "$program"
fi

shots="$root/build-run/screenshots"
mkdir -p "$shots"
work=$(mktemp -d)
server=""
app=""
cleanup() {
  if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb chooses a free display and writes its number to the descriptor given.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

# The program lets one copy run per user: a second one ends at once, and
# there would be no window to photograph.
running_copy() {
  pgrep -i -x -U "$(id -ru)" dravik | grep -v -x "${app:-0}" | head -n 1
}
refuse_second_copy() {
  echo "run-dravik: dravik is already running for this user (process $1); a second copy ends" \
    "at once, so there is nothing to photograph: end the running copy first" >&2
  exit 1
}
other=$(running_copy || true)
[ -z "$other" ] || refuse_second_copy "$other"

(cd dravik/res && exec "$program") &
app=$!

# The client area of a window: its frame's left, right and bottom edges are
# equally wide, the caption is on top. Prints "X Y" of the client point given.
client_point() { # window-name client-width client-height x y
  local x y w h border
  read -r x y w h < <("$xdrive" wait "$1" 20)
  border=$(((w - $2) / 2))
  echo "$((x + border + $4)) $((y + h - border - $3 + $5))"
}
click() { # window-name client-width client-height x y
  # shellcheck disable=SC2046
  "$xdrive" click $(client_point "$@")
}

# Client sizes and button centres as the resource files place them; the
# about box is shown 70 wider than described.
main=("dravik" 360 150)
about=("About 'Dravik'" 640 224)
help=("dravik Help" 560 420)

if ! "$xdrive" shot "${main[0]}" "$shots/main-window.png"; then
  # A copy started meanwhile may have made this one end.
  other=$(running_copy || true)
  [ -z "$other" ] || refuse_second_copy "$other"
  exit 1
fi
click "${main[@]}" 64 120            # About
"$xdrive" shot "${about[0]}" "$shots/about-box.png"
click "${about[@]}" 580 199          # OK
"$xdrive" gone "${about[0]}" 20
click "${main[@]}" 180 120           # Help
"$xdrive" shot "${help[0]}" "$shots/help-window.png"
click "${help[@]}" 504 396           # Close
"$xdrive" gone "${help[0]}" 20
click "${main[@]}" 296 120           # Exit

status=0
wait "$app" || status=$?
app=""
echo "$shots/main-window.png"
echo "$shots/about-box.png"
echo "$shots/help-window.png"
if [ "$status" -ne 0 ]; then
  echo "dravik ended with status $status" >&2
  exit 1
fi

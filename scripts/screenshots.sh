#!/usr/bin/env bash
# Starts the real program on a virtual X server, drives it with the pointer and the keyboard,
# and saves pictures of both pages, the About box and the message dialog into docs/, then one
# of the main window framed by a window manager (openbox).
# Usage: scripts/screenshots.sh [BUILD FOLDER] [SCALE]   (default: build, 1)
# At SCALE 2 the toolkit draws the window at twice the pixels per point (QT_SCALE_FACTOR) on a
# screen twice as large, and the pictures are saved as docs/NAME@2x.png.
set -euo pipefail
cd "$(dirname "$0")/.."

folder=${1:-build}
scale=${2:-1}
suffix=
if [ "$scale" != 1 ]; then
    suffix=@${scale}x
fi
export QT_SCALE_FACTOR=$scale
screen=$((1024 * scale))x$((768 * scale))x24
scripts/setup.sh xvfb xdotool imagemagick x11-apps openbox
scripts/build.sh "$folder" >/dev/null

# A private copy with a settings file beside it keeps its settings there (a portable copy):
# it starts from the defaults and leaves the user's and the build folder's settings alone.
work=$(mktemp -d)
cp "$folder/app/kestrix" "$work/"
: >"$work/config.dat"

# There is no window manager yet, so windows are driven by coordinates.
. scripts/virtual-display.sh

# Window coordinates of the page's origin (below the menu bar and the tabs), in points; the
# pointer moves in device pixels, SCALE to a point.
pageX=2
pageY=44
at() { # x y, relative to the window, in points
    xdotool mousemove --window "$window" $(($1 * scale)) $(($2 * scale))
}
click() { # x y, relative to the page
    at $((pageX + $1)) $((pageY + $2))
    xdotool click 1
}
shoot() { # window-id file
    sleep 0.5
    import -window "$1" "docs/${2%.png}$suffix.png"
    echo "docs/${2%.png}$suffix.png"
}

# Stir the entropy pool the way the status bar asks.
for point in "100 100" "700 500" "300 650" "900 200" "500 400"; do
    xdotool mousemove $point
    sleep 0.05
done

click 559 64 # Generate
sleep 2
at 300 200
shoot "$window" screenshot-generate.png

# A double click on the first row sends it to the check page.
at $((pageX + 200)) $((pageY + 112 + 22 + 9))
xdotool click --repeat 2 1
sleep 2
shoot "$window" screenshot-check.png

# The message dialog: an empty entry.
click 250 40
xdotool key ctrl+a BackSpace
click 559 40 # Check
dialog=$(xdotool search --sync --onlyvisible --name '^Error$' | head -n 1)
shoot "$dialog" screenshot-message.png
xdotool key Return
sleep 0.3

# Help > About: the last item of the menu.
at 56 10
xdotool click 1
sleep 0.3
xdotool key Up Return
about=$(xdotool search --sync --onlyvisible --name '^About$' | head -n 1)
shoot "$about" screenshot-about.png
xdotool key Escape

# The frame a window manager draws from the window's hints: minimise and close only.
openbox >/dev/null 2>&1 &
manager=$!
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 0.5
import -frame -window "$window" "docs/screenshot-frame$suffix.png"
echo "docs/screenshot-frame$suffix.png"

# Ends as a logout would: the settings are written on the way out.
kill -TERM "$program"
wait "$program"
program=
test -s "$work/config.dat"

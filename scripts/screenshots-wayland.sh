#!/usr/bin/env bash
# Starts the real program on a headless Wayland compositor (weston) and saves a picture of the
# whole output, with the title bar the toolkit draws there, as docs/screenshot-wayland.png.
# Usage: scripts/screenshots-wayland.sh [BUILD FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

folder=${1:-build}
scripts/setup.sh weston qt6-wayland
scripts/build.sh "$folder" >/dev/null

# A private copy with a settings file beside it keeps its settings there (a portable copy).
work=$(mktemp -d)
cp "$folder/app/kestrix" "$work/"
: >"$work/config.dat"
mkdir -m 0700 "$work/runtime"
program=
compositor=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    [ -n "$compositor" ] && kill "$compositor" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/runtime
# --debug offers the screenshot protocol; the pixman renderer draws what it shoots.
weston --backend=headless-backend.so --use-pixman --debug --no-config --idle-time=0 \
    --width=800 --height=600 --socket=kestrix --log="$work/weston.log" &
compositor=$!
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/kestrix" ] && break
    sleep 0.1
done
export WAYLAND_DISPLAY=kestrix QT_QPA_PLATFORM=wayland
unset DISPLAY

QT_LOGGING_RULES=qt.qpa.wayland.debug=true "$work/kestrix" 2>"$work/output.txt" &
program=$!
for _ in $(seq 300); do
    grep -q "Applied pending xdg_toplevel configure" "$work/output.txt" && break
    sleep 0.1
done
sleep 1 # the first frames
(cd "$work" && weston-screenshooter)
mv "$work"/wayland-screenshot-*.png docs/screenshot-wayland.png
echo docs/screenshot-wayland.png

# Ends as a logout would: the settings are written on the way out.
kill -TERM "$program"
wait "$program"
program=
test -s "$work/config.dat"

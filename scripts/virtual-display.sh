# Sourced by the scripts that drive the real window on a virtual X server: starts the server
# (DISPLAY), then the program copied into $work (program, window: its X window). On exit the
# program, the server and whatever $manager names end, and $work is removed.
# -noreset: without it the server resets when a client disconnects and the pointer snaps
# back to the centre.
# The screen's size, WIDTHxHEIGHTxDEPTH, may be set beforehand in $screen.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 "${screen:-1024x768x24}" -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
program=
manager=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    [ -n "$manager" ] && kill "$manager" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do
    xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
done

"$work/kestrix" &
program=$!
window=$(xdotool search --sync --onlyvisible --name '^Kestrix$' | head -n 1)

# Sourced by the scripts that drive the real window on a virtual X server: starts the server
# (DISPLAY), then the program copied into $work (program, window: its X window). On exit the
# program, the server and whatever $manager names end, and $work is removed.
# -noreset: without it the server resets when a client disconnects and the pointer snaps
# back to the centre.
# The screen's size, WIDTHxHEIGHTxDEPTH, may be set beforehand in $screen.
# The server picks a display no other server holds and names it once it listens (-displayfd):
# a number picked here could be another's, whose windows the script would then drive.
Xvfb -displayfd 3 -screen 0 "${screen:-1024x768x24}" -noreset -nolisten tcp \
    3>"$work/display" >/dev/null 2>&1 &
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
for _ in $(seq 100); do
    grep -q '^[0-9]' "$work/display" && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
grep -q '^[0-9]' "$work/display" || {
    echo "virtual-display: Xvfb did not start" >&2
    exit 1
}
export DISPLAY=:$(head -n 1 "$work/display")

"$work/kestrix" &
program=$!
window=$(xdotool search --sync --onlyvisible --name '^Kestrix$' | head -n 1)

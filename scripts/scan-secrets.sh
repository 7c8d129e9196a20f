#!/usr/bin/env bash
# Counts how many of 1,000 replaced passwords still have a 12-character piece in the memory of
# the running window: starts the real program on a virtual X server with 1,000 passwords of
# SCAN_LENGTH (default 32) letters and digits, presses Generate, reads the batch from the
# process's writable memory (the runs of that length that were not there before), replaces it
# by a batch of length 8, and searches the memory for every 12-character piece of the first
# batch, in 8-bit and UTF-16 form. Prints the figure and where the pieces lie;
# SCAN_CONTEXT=N shows the bytes around N of them. Reading another process's memory takes
# root (the window is not dumpable).
# Below 28 characters the figure says little: glibc's free writes 16 bytes of list pointers
# over the start of every freed block, which leaves no 12 characters of a shorter password.
# Usage: scripts/scan-secrets.sh [BUILD FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

folder=${1:-build}
scripts/setup.sh xvfb xdotool python3
[ -f "$folder/build.ninja" ] || scripts/build.sh "$folder" >/dev/null
cmake --build "$folder" --target kestrix >/dev/null

# A portable copy: the settings file beside it asks for the batch and leaves the user's alone.
# Letters and digits only, so that a password is a run no other byte can lengthen.
work=$(mktemp -d)
cp "$folder/app/kestrix" "$work/"
export SCAN_LENGTH=${SCAN_LENGTH:-32}
printf 'Length=%s\r\nNumber=1000\r\nChars=%s\r\nReadable=FALSE\r\n' "$SCAN_LENGTH" \
    abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 >"$work/config.dat"

cat >"$work/scan.py" <<'EOF'
import re, sys

PIECE8 = re.compile(rb"[A-Za-z0-9]{12,}")
PIECE16 = re.compile(rb"(?:[A-Za-z0-9]\x00){12,}")


def regions(pid):
    """The process's writable mappings with their contents: where a copy can live."""
    with open(f"/proc/{pid}/maps") as maps, open(f"/proc/{pid}/mem", "rb", 0) as mem:
        for line in maps:
            fields = line.split(maxsplit=5)
            if not fields[1].startswith("rw"):
                continue
            start, end = (int(x, 16) for x in fields[0].split("-"))
            name = fields[5].strip() if len(fields) > 5 else "[anonymous]"
            try:
                mem.seek(start)
                yield start, name, mem.read(end - start)
            except OSError:
                continue


def runs(pid, length):
    run8 = re.compile(rb"(?<![A-Za-z0-9])[A-Za-z0-9]{%d}(?![A-Za-z0-9])" % length)
    run16 = re.compile(rb"(?<![A-Za-z0-9]\x00)(?:[A-Za-z0-9]\x00){%d}(?![A-Za-z0-9]\x00)" % length)
    found = set()
    for _, _, data in regions(pid):
        found.update(m.group().decode() for m in run8.finditer(data))
        found.update(m.group().decode("utf-16-le") for m in run16.finditer(data))
    print("\n".join(sorted(found)))


def pieces(pid, batch_file, context):
    batch = open(batch_file).read().split()
    owner = {}
    for password in batch:
        for i in range(len(password) - 11):
            owner.setdefault(password[i:i + 12], password)
    hit, places, samples = set(), {}, []
    for start, name, data in regions(pid):
        for pattern, width, codec in ((PIECE8, 1, "ascii"), (PIECE16, 2, "utf-16-le")):
            for m in pattern.finditer(data):
                text = m.group().decode(codec)
                for i in range(len(text) - 11):
                    password = owner.get(text[i:i + 12])
                    if password is None:
                        continue
                    kind = f"{name} ({'UTF-16' if width == 2 else '8-bit'})"
                    places[kind] = places.get(kind, 0) + 1
                    if password not in hit and len(samples) < context:
                        at = m.start() + i * width
                        samples.append((start + at, kind, data[max(0, at - 48):at + 64]))
                    hit.add(password)
    print(f"{len(hit)} of {len(batch)} replaced passwords still had a 12-character piece in memory")
    for kind, count in sorted(places.items(), key=lambda item: -item[1]):
        print(f"  {count:6} pieces in {kind}")
    for address, kind, around in samples:
        print(f"\n{address:#x} in {kind}:")
        for row in range(0, len(around), 16):
            chunk = around[row:row + 16]
            text = "".join(chr(b) if 32 <= b < 127 else "." for b in chunk)
            print(f"  {chunk.hex(' '):<47}  {text}")


if sys.argv[1] == "runs":
    runs(int(sys.argv[2]), int(sys.argv[3]))
else:
    pieces(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]))
EOF

. scripts/virtual-display.sh
generate() { # the Generate button, below the menu bar and the tabs
    xdotool mousemove --window "$window" $((2 + 559)) $((44 + 64)) click 1
}
scan() { python3 "$work/scan.py" "$@"; }
# Waits until the memory holds 1,000 runs of the length that are in none of the given lists,
# then writes them to the file.
collect() { # length file known...
    local length=$1 out=$2
    shift 2
    for _ in $(seq 120); do
        scan runs "$program" "$length" | sort -u | comm -23 - <(sort -u "$@") >"$out"
        [ "$(wc -l <"$out")" -ge 1000 ] && return 0
        sleep 0.5
    done
    echo "Only $(wc -l <"$out") new passwords appeared in memory" >&2
    return 1
}

scan runs "$program" "$SCAN_LENGTH" >"$work/before.txt"
generate
collect "$SCAN_LENGTH" "$work/first.txt" "$work/before.txt"
# The second batch is shorter, so that its passwords do not simply land in the blocks the
# first batch's passwords leave free and write over them.
xdotool mousemove --window "$window" $((2 + 50)) $((44 + 40)) click 1 key ctrl+a type 8
scan runs "$program" 8 >"$work/before-second.txt"
generate
collect 8 "$work/second.txt" "$work/before-second.txt"
[ "$(wc -l <"$work/first.txt")" -eq 1000 ] ||
    echo "Note: $(wc -l <"$work/first.txt") runs taken for the first batch, not 1000" >&2
# Let the event loop finish with the old rows before looking.
sleep 2
scan pieces "$program" "$work/first.txt" "${SCAN_CONTEXT:-0}"
kill -TERM "$program"
wait "$program"
program=

#!/usr/bin/env bash
# Peak memory of `kestrix-cli check --json --breaches none` on one line of 4 MiB, the longest
# entry check takes, for each kind of text that loads a step of the rating: builds kestrix-cli
# in a Release folder, makes the six lines (long_line in scripts/timing.sh) and prints each
# run's maximum resident set (`/usr/bin/time`) in MiB. Given a second kestrix-cli, runs it
# in turn with the built one on the same lines, so that both are measured alike.
#   bench/peak-memory.sh [BUILD FOLDER] [OTHER KESTRIX-CLI]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/timing.sh

folder=${1:-build-bench}
other=${2:-}

scripts/setup.sh time

cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$folder" --target kestrix-cli
cli="$folder/cli/kestrix-cli"

line=$(mktemp)
trap 'rm -f "$line"' EXIT

# Maximum resident set of one run, in MiB.
peak_mib() {
    /usr/bin/time -f '%M' "$@" check --json --breaches none <"$line" 2>&1 >/dev/null \
        | tail -n 1 | awk '{printf "%.0f", $1 / 1024}'
}

printf '%-16s %10s' "4 MiB of" "MiB"
[ -n "$other" ] && printf ' %10s' "other MiB"
echo
for kind in random-alnum random-lower one-letter alphabet-digits keyboard words; do
    long_line "$kind" >"$line"
    printf '%-16s %10s' "$kind" "$(peak_mib "$cli")"
    [ -n "$other" ] && printf ' %10s' "$(peak_mib "$other")"
    echo
done

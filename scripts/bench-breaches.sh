#!/usr/bin/env bash
# Measures breach-list lookups: makes a synthetic corpus of 100 million lines (about 4.4 GB)
# unless one is there, builds its filter with kestrix-cli (time and peak memory from
# /usr/bin/time), then runs breachBench: our lookup beside a plain binary search and a linear
# scan, warm and cold, and the filter's lookups and false positives.
#   scripts/bench-breaches.sh [DATA FOLDER] [BUILD FOLDER] [LINES]
set -euo pipefail
cd "$(dirname "$0")/.."

data=${1:-/work/data}
folder=${2:-build-bench}
lines=${3:-100000000}
corpus="$data/breach-corpus-$lines.txt"
filter="$data/breach-corpus-$lines.filter"

scripts/setup.sh time
cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$folder" --target breachBench kestrix-cli

mkdir -p "$data"
[ -f "$corpus" ] || scripts/make-breach-corpus.sh "$lines" "$corpus"
echo "== filter build"
/usr/bin/time -f '%e s wall, %U s user, %S s system, %M KB peak' \
    "$folder/cli/kestrix-cli" breaches build "$corpus" -o "$filter"
echo "== lookups"
"$folder/bench/breachBench" --corpus "$corpus" --filter "$filter" \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_counters_tabular=true

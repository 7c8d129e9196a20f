#!/usr/bin/env bash
# Measures generation: builds the benchmarks in a Release folder and runs the generator's
# (medians of repetitions), then times whole processes that make 1000 passwords of 16
# characters: kestrix-cli generate (which also rates every password) against pwgen and apg,
# which rate nothing, with kestrix-cli's ratio to each.
#   scripts/bench-generate.sh [BUILD FOLDER] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/timing.sh

folder=${1:-build-bench}
runs=${2:-21}

scripts/setup.sh pwgen apg

cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$folder" --target generatorBench kestrix-cli
cli="$folder/cli/kestrix-cli"

echo "== generator, median of 9 repetitions"
"$folder/bench/generatorBench" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
    | grep -E '^(Benchmark|-+$|.*_median)'

read -r kestrix kestrixCpu < <(medians_ms "$runs" /dev/null \
    "$cli" generate --length 16 --number 1000)
read -r pwgen pwgenCpu < <(medians_ms "$runs" /dev/null pwgen -s -y 16 1000)
read -r apg apgCpu < <(medians_ms "$runs" /dev/null apg -a 1 -m 16 -x 16 -n 1000 -M SNCL)

echo "== whole processes, median of $runs runs, 1000 passwords of 16 characters"
printf '%-32s %10s %10s\n' "" "wall ms" "cpu ms" \
    "kestrix-cli generate (rated)" "$kestrix" "$kestrixCpu" \
    "pwgen -s -y" "$pwgen" "$pwgenCpu" \
    "apg -a 1 -M SNCL" "$apg" "$apgCpu"
awk -v k="$kestrix" -v p="$pwgen" -v a="$apg" -v kc="$kestrixCpu" -v pc="$pwgenCpu" \
    -v ac="$apgCpu" 'BEGIN {
        printf "kestrix-cli / pwgen: %.2f wall, %.2f cpu\n", k / p, kc / pc
        printf "kestrix-cli / apg:   %.2f wall, %.2f cpu\n", k / a, kc / ac
    }'

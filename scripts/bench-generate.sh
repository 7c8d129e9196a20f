#!/usr/bin/env bash
# Measures generation: builds the benchmarks in a Release folder and runs the generator's
# (medians of repetitions), then times whole processes that make 1000 passwords of 16
# characters: kestrix-cli generate (which also rates every password) against pwgen and apg,
# which rate nothing, with kestrix-cli's ratio to each.
#   scripts/bench-generate.sh [BUILD FOLDER] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

folder=${1:-build-bench}
runs=${2:-21}

scripts/setup.sh pwgen apg

cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$folder" --target generatorBench kestrix-cli
cli="$folder/cli/kestrix-cli"

echo "== generator, median of 9 repetitions"
"$folder/bench/generatorBench" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
    | grep -E '^(Benchmark|-+$|.*_median)'

# Medians over the runs of a command's wall time and of its processor time (user and system),
# in milliseconds, its output thrown away: "WALL CPU".
medians_ms() {
    local walls=() cpus=()
    local TIMEFORMAT='%3R %3U %3S'
    for _ in $(seq "$runs"); do
        local wall user system
        read -r wall user system < <({ time "$@" >/dev/null 2>&1; } 2>&1)
        walls+=("$wall")
        cpus+=("$(awk -v u="$user" -v s="$system" 'BEGIN {print u + s}')")
    done
    local median='{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)] * 1000}'
    echo "$(printf '%s\n' "${walls[@]}" | sort -g | awk "$median")" \
        "$(printf '%s\n' "${cpus[@]}" | sort -g | awk "$median")"
}

read -r kestrix kestrixCpu < <(medians_ms "$cli" generate --length 16 --number 1000)
read -r pwgen pwgenCpu < <(medians_ms pwgen -s -y 16 1000)
read -r apg apgCpu < <(medians_ms apg -a 1 -m 16 -x 16 -n 1000 -M SNCL)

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

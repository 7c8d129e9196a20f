#!/usr/bin/env bash
# Measures the password analyser: installs the peers it is compared with (the C port of
# zxcvbn), builds the benchmarks in a Release folder, runs them with repetitions (medians),
# then times whole kestrix-cli processes rating 10,000 passwords from standard input; then
# generation, and the main window beside whole kestrix-cli processes.
#   scripts/bench.sh [BUILD FOLDER] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/timing.sh

folder=${1:-build-bench}
runs=${2:-21}

scripts/setup.sh libzxcvbn-dev pwgen apg

cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$folder" --target analyserBench kestrix-cli

echo "== analyser, median of 9 repetitions"
"$folder/bench/analyserBench" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.2 | grep -E '^(Benchmark|-+$|.*_median)'

# 10,000 fixed passwords, half random, half word-based.
input=$(mktemp)
trap 'rm -f "$input"' EXIT
check_input 10000 >"$input"

cli="$folder/cli/kestrix-cli"
echo "== kestrix-cli check, 10,000 passwords from standard input, median of $runs runs"
for arguments in "check" "check --json"; do
    # shellcheck disable=SC2086  # the arguments are split on purpose
    read -r wall cpu < <(medians_ms "$runs" "$input" "$cli" $arguments)
    printf '%-16s %8s ms wall %8s ms cpu\n' "$arguments" "$wall" "$cpu"
done

# Generation: the generator benchmark and whole processes against pwgen and apg.
scripts/bench-generate.sh "$folder" "$runs"

# The window: the real main window, offscreen and on an X server (Xvfb), through a batch of 1000
# passwords and a check result of 16,389 findings, in turns with whole kestrix-cli generate
# processes (interleaved repetitions, medians).
cmake --build "$folder" --target windowBench
window=("$folder/bench/windowBench" --cli "$cli" --benchmark_repetitions=9
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true)
echo "== window, offscreen, median of 9 repetitions"
QT_QPA_PLATFORM=offscreen "${window[@]}" | grep -E '^(Benchmark|-+$|.*_median)'
if command -v xvfb-run >/dev/null; then
    echo "== window on Xvfb, median of 9 repetitions"
    xvfb-run -a -s '-screen 0 1280x1024x24' "${window[@]}" | grep -E '^(Benchmark|-+$|.*_median)'
fi

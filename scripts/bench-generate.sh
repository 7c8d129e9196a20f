#!/usr/bin/env bash
# Measures generation: builds the benchmarks in a Release folder and runs the generator's
# (medians of repetitions), then times whole processes that make 1000 passwords of 16
# characters, taking turns: kestrix-cli generate (which also rates every password) against
# pwgen and apg, which rate nothing, with kestrix-cli's ratio to each; then the same for 100
# characters against pwgen.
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

# One run of a command: prints "WALL CPU" in milliseconds.
time_once() {
    local TIMEFORMAT='%3R %3U %3S' wall user system
    read -r wall user system < <({ time "$@" </dev/null >/dev/null 2>&1; } 2>&1)
    awk -v w="$wall" -v u="$user" -v s="$system" 'BEGIN {printf "%.1f %.1f\n", w * 1000, (u + s) * 1000}'
}
median() { sort -g | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)]}'; }

# The three commands take turns, run after run, so that a change in the machine's load falls
# on all of them alike; each ratio is the median of the ratios within one turn.
declare -a kWall kCpu pWall pCpu aWall aCpu rpWall rpCpu raWall raCpu
for i in $(seq "$runs"); do
    read -r kWall[i] kCpu[i] < <(time_once "$cli" generate --length 16 --number 1000)
    read -r pWall[i] pCpu[i] < <(time_once pwgen -s -y 16 1000)
    read -r aWall[i] aCpu[i] < <(time_once apg -a 1 -m 16 -x 16 -n 1000 -M SNCL)
    rpWall[i]=$(awk -v a="${kWall[i]}" -v b="${pWall[i]}" 'BEGIN {print a / b}')
    rpCpu[i]=$(awk -v a="${kCpu[i]}" -v b="${pCpu[i]}" 'BEGIN {print a / b}')
    raWall[i]=$(awk -v a="${kWall[i]}" -v b="${aWall[i]}" 'BEGIN {print a / b}')
    raCpu[i]=$(awk -v a="${kCpu[i]}" -v b="${aCpu[i]}" 'BEGIN {print a / b}')
done
m() { printf '%s\n' "$@" | median; }

echo "== whole processes, median of $runs interleaved runs, 1000 passwords of 16 characters"
printf '%-32s %10s %10s\n' "" "wall ms" "cpu ms" \
    "kestrix-cli generate (rated)" "$(m "${kWall[@]}")" "$(m "${kCpu[@]}")" \
    "pwgen -s -y" "$(m "${pWall[@]}")" "$(m "${pCpu[@]}")" \
    "apg -a 1 -M SNCL" "$(m "${aWall[@]}")" "$(m "${aCpu[@]}")"
echo "kestrix-cli / pwgen: $(m "${rpWall[@]}") wall, $(m "${rpCpu[@]}") cpu"
echo "kestrix-cli / apg:   $(m "${raWall[@]}") wall, $(m "${raCpu[@]}") cpu"

# Length 100 against pwgen alone: a plain password refuses repeats until it is one short of the
# set, so it takes about five passes a character, and apg needs seconds for a batch.
declare -a lWall lCpu qWall qCpu rlWall rlCpu
for i in $(seq "$runs"); do
    read -r lWall[i] lCpu[i] < <(time_once "$cli" generate --length 100 --number 1000)
    read -r qWall[i] qCpu[i] < <(time_once pwgen -s -y 100 1000)
    rlWall[i]=$(awk -v a="${lWall[i]}" -v b="${qWall[i]}" 'BEGIN {print a / b}')
    rlCpu[i]=$(awk -v a="${lCpu[i]}" -v b="${qCpu[i]}" 'BEGIN {print a / b}')
done
echo "== whole processes, median of $runs interleaved runs, 1000 passwords of 100 characters"
printf '%-32s %10s %10s\n' "" "wall ms" "cpu ms" \
    "kestrix-cli generate (rated)" "$(m "${lWall[@]}")" "$(m "${lCpu[@]}")" \
    "pwgen -s -y" "$(m "${qWall[@]}")" "$(m "${qCpu[@]}")"
echo "kestrix-cli / pwgen: $(m "${rlWall[@]}") wall, $(m "${rlCpu[@]}") cpu"

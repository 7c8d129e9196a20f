#!/usr/bin/env bash
# Measures breach-list lookups: makes a synthetic corpus of 100 million lines (about 4.4 GB)
# unless one is there, builds its filter with kestrix-cli (time and peak memory from
# /usr/bin/time), then runs breachBench: our lookup beside a plain binary search and a linear
# scan, warm and cold, and the filter's lookups and false positives. Last, whole kestrix-cli
# check processes rate 1,000,000 passwords with each kind of list, warm, in turns.
#   scripts/bench-breaches.sh [DATA FOLDER] [BUILD FOLDER] [LINES] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/timing.sh

data=${1:-/work/data}
folder=${2:-build-bench}
lines=${3:-100000000}
runs=${4:-5}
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

# The same fixed passwords as the check benchmark, a million of them; the corpus and the
# filter are read once first, so that every run finds them in the page cache.
input=$(mktemp)
trap 'rm -f "$input"' EXIT
check_input 1000000 >"$input"
cat "$corpus" "$filter" >/dev/null
kinds=("--breaches none" "" "--breaches $corpus" "--breaches $filter")
walls=()
cpus=()
for _ in $(seq "$runs"); do
    for index in "${!kinds[@]}"; do
        # shellcheck disable=SC2086  # the arguments are split on purpose
        read -r wall cpu < <(medians_ms 1 "$input" "$folder/cli/kestrix-cli" check --jobs 1 ${kinds[$index]})
        walls[index]+="$wall "
        cpus[index]+="$cpu "
    done
done
echo "== kestrix-cli check, 1,000,000 passwords, warm, median of $runs runs in turns"
median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for index in "${!kinds[@]}"; do
    printf '%-70s %10s ms wall %10s ms cpu\n' "check ${kinds[$index]:-(built-in list)}" \
        "$(echo "${walls[index]}" | median)" "$(echo "${cpus[index]}" | median)"
done

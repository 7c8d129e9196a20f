#!/usr/bin/env bash
# Measures how kestrix-cli check scales over the processors: 1,000,000 fixed lines rated with
# --jobs 1 and with one thread for each processor, in turns, and beside them as many
# independent --jobs 1 processes started together, which is what the machine itself gives
# work that shares nothing. The processors of a shared virtual machine need not be equally
# fast, so --jobs 1 runs once on each of them in every round and counts as their mean. Each
# round prints its wall and processor times; the end prints the medians of the rounds' ratios.
#   scripts/bench-jobs.sh [BUILD FOLDER] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/timing.sh

folder=${1:-build-bench}
rounds=${2:-9}
jobs=$(nproc)

cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$folder" --target kestrix-cli
cli="$folder/cli/kestrix-cli"

input=$(mktemp)
trap 'rm -f "$input"' EXIT
check_input 1000000 >"$input"

# seconds COMMAND...: "WALL CPU" of the command, its children included.
seconds() {
    local TIMEFORMAT='%3R %3U %3S' wall user system
    read -r wall user system < <({ time "$@" >/dev/null 2>&1; } 2>&1)
    echo "$wall $(awk -v u="$user" -v s="$system" 'BEGIN {print u + s}')"
}
one() { "$cli" check --breaches none --jobs 1 <"$input"; }
# one on each processor in turn: "WALL CPU", each the mean over the processors.
one_on_each() {
    local total_wall=0 total_cpu=0 wall cpu
    for processor in $(seq 0 $((jobs - 1))); do
        read -r wall cpu < <(seconds taskset -c "$processor" "$cli" check --breaches none \
            --jobs 1 <"$input")
        total_wall=$(awk -v a="$total_wall" -v b="$wall" 'BEGIN {print a + b}')
        total_cpu=$(awk -v a="$total_cpu" -v b="$cpu" 'BEGIN {print a + b}')
    done
    awk -v w="$total_wall" -v c="$total_cpu" -v n="$jobs" 'BEGIN {print w / n, c / n}'
}
all() { "$cli" check --breaches none --jobs "$jobs" <"$input"; }
apart() {
    for _ in $(seq "$jobs"); do one & done
    wait
}

one >/dev/null  # warm-up: the input and the program in the page cache
speedups=() ceilings=() costs=()
printf '%-6s %22s %22s %22s\n' round "--jobs 1 (mean) wall/cpu" "--jobs $jobs wall/cpu" \
    "$jobs apart wall/cpu"
for round in $(seq "$rounds"); do
    read -r oneWall oneCpu < <(one_on_each)
    read -r allWall allCpu < <(seconds all)
    read -r apartWall apartCpu < <(seconds apart)
    printf '%-6s %10s %10s  %10s %10s  %10s %10s\n' "$round" "$oneWall" "$oneCpu" \
        "$allWall" "$allCpu" "$apartWall" "$apartCpu"
    speedups+=("$(awk -v a="$oneWall" -v b="$allWall" 'BEGIN {print a / b}')")
    ceilings+=("$(awk -v a="$oneWall" -v b="$apartWall" -v n="$jobs" 'BEGIN {print n * a / b}')")
    costs+=("$(awk -v a="$allCpu" -v b="$oneCpu" 'BEGIN {print a / b}')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)]}'; }
echo "median, over $rounds rounds:"
echo "  --jobs $jobs against --jobs 1, wall (speed-up):          $(median "${speedups[@]}")"
echo "  $jobs processes apart against one, same work (the machine): $(median "${ceilings[@]}")"
echo "  --jobs $jobs against --jobs 1, processor time:           $(median "${costs[@]}")"

#!/usr/bin/env bash
# Runs the plain build's whole test suite RUNS times while stress-ng keeps every core busy, then
# lists each test that failed with how often: scripts/soak-tests.sh [RUNS] [BUILD FOLDER]
# A test that waits for time instead of for the state it asserts shows up here.
# Exits 1 when any run failed. Not part of CI: it takes RUNS times the suite's own time.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-20}
folder=${2:-build}
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/soak-tests.sh [RUNS] [BUILD FOLDER]" >&2
    exit 2
fi

scripts/setup.sh stress-ng
scripts/build.sh "$folder"

logs=$(mktemp -d "${TMPDIR:-/tmp}/kestrix-soak.XXXXXX")
cores=$(nproc)
# Bounded on its own as well, should this script be killed beyond the reach of its trap.
stress-ng --cpu "$cores" --timeout "$((runs * 1800))s" --quiet &
load=$!
stop_load() {
    kill "$load" 2>/dev/null || true
    wait "$load" 2>/dev/null || true
}
trap stop_load EXIT
trap 'exit 130' INT TERM

export QT_QPA_PLATFORM=offscreen
failed_log="$folder/Testing/Temporary/LastTestsFailed.log"
declare -A failures=()
failed_runs=0
for ((run = 1; run <= runs; run++)); do
    rm -f "$failed_log"
    if ctest --test-dir "$folder" --output-on-failure --parallel "$cores" --timeout 600 \
        >"$logs/run-$run.log" 2>&1; then
        echo "run $run of $runs: passed"
        continue
    fi
    failed_runs=$((failed_runs + 1))
    names=()
    if [ -f "$failed_log" ]; then
        # Lines are "number:name".
        while IFS=: read -r _ name; do
            names+=("$name")
            failures[$name]=$((${failures[$name]:-0} + 1))
        done <"$failed_log"
    else
        names=("(ctest itself, see the log)")
        failures["(ctest itself)"]=$((${failures["(ctest itself)"]:-0} + 1))
    fi
    echo "run $run of $runs: FAILED ${names[*]} (log: $logs/run-$run.log)"
done

echo
echo "$runs runs under load on $cores cores, $failed_runs failed; logs in $logs"
[ "$failed_runs" -eq 0 ] && exit 0
printf '%-60s %s\n' "test" "failures"
for name in "${!failures[@]}"; do
    printf '%-60s %d\n' "$name" "${failures[$name]}"
done | sort -k2,2nr -k1,1
exit 1

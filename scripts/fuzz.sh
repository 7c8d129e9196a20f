#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and fuzzes each for a bounded time:
#   scripts/fuzz.sh [SECONDS-PER-TARGET]      (default 60)
# New interesting inputs collect in build-fuzz/corpus/<target>/; an input that makes a target
# fail is copied into fuzz/corpus/<target>/, where the ordinary test run replays it, and the
# script fails. Mend the fault, then commit that input with the fix.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
folder=${KESTRIX_FUZZ_BUILD:-build-fuzz}  # another folder for a second fuzzing session

cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKESTRIX_BUILD_FUZZ=ON \
    -DKESTRIX_BUILD_APP=OFF -DKESTRIX_BUILD_BENCH=OFF >/dev/null
targets=$(sed -n '/^set(kestrix_fuzz_targets/,/^)/{/^ /p}' fuzz/CMakeLists.txt)
# shellcheck disable=SC2086
cmake --build "$folder" --parallel "$(nproc)" --target $targets

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
for target in $targets; do
    work="$folder/corpus/$target"
    artifacts="$folder/artifacts/$target"
    rm -rf "$artifacts"  # only this run's findings are copied below
    mkdir -p "$work" "$artifacts" "fuzz/corpus/$target"
    echo "== fuzzing $target for ${seconds}s"
    # The first folder takes what the run finds; the kept corpus is only read.
    if ! "$folder/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "fuzz/corpus/$target"; then
        status=1
    fi
    for found in "$artifacts"/*; do
        [ -e "$found" ] || continue
        cp "$found" "fuzz/corpus/$target/"
        echo "fault input kept: fuzz/corpus/$target/$(basename "$found")"
        status=1
    done
done
exit $status

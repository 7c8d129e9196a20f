#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three times: a plain build,
# one with AddressSanitizer and UndefinedBehaviorSanitizer (built with clang), and one with
# ThreadSanitizer.
# Any failure or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
export QT_QPA_PLATFORM=offscreen

run_tests() {
    echo "== tests: $1"
    ctest --test-dir "$1" --output-on-failure --parallel "$(nproc)" --timeout 600
}

scripts/build.sh build
run_tests build
scripts/check-install.sh build

# clang for this one, so the whole program keeps building with both compilers.
scripts/build.sh build-asan-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DKESTRIX_SANITIZE=address,undefined -DKESTRIX_BUILD_BENCH=OFF
run_tests build-asan-clang

# Qt is not built for ThreadSanitizer: its reports would be noise, so the window stays out.
scripts/build.sh build-tsan -DKESTRIX_SANITIZE=thread -DKESTRIX_BUILD_BENCH=OFF -DKESTRIX_BUILD_APP=OFF
run_tests build-tsan

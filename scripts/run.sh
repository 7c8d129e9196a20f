#!/usr/bin/env bash
# Installs what is missing, builds the two programs (the window and kestrix-cli, not the tests
# or benchmarks) and starts the window; arguments go to the window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
options=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
[ "${CI:-}" = "true" ] && options+=(-DKESTRIX_WERROR=ON)
echo "Configuring build/"
cmake -S . -B build "${options[@]}" >/dev/null
cmake --build build --parallel "$(nproc)" --target kestrix kestrix-cli
exec build/app/kestrix "$@"

#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh FOLDER [CMAKE OPTIONS...]
set -euo pipefail
cd "$(dirname "$0")/.."

folder=$1
shift
options=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
[ "${CI:-}" = "true" ] && options+=(-DKESTRIX_WERROR=ON)
cmake -S . -B "$folder" "${options[@]}" "$@" >/dev/null
cmake --build "$folder" --parallel "$(nproc)"

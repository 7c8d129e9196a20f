#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program's window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh build >/dev/null
exec build/app/kestrix "$@"

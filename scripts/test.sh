#!/usr/bin/env bash
# Builds Vistrane and runs every test. Each test program starts an X server
# of its own (Xvfb), so programs running side by side never share a pointer
# or keyboard focus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
ctest --output-on-failure --parallel "$(nproc)" "$@"

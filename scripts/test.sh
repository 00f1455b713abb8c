#!/usr/bin/env bash
# Builds Vistrane and runs every test under a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
# -noreset: by default the X server resets whenever its last client leaves,
# dropping the connections of test programs starting at that moment. The
# random starting display number keeps parallel runs on one machine apart.
xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1920x1080x24 -noreset" ctest --output-on-failure --parallel "$(nproc)" "$@"

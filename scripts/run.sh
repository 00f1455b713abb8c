#!/usr/bin/env bash
# Builds Vistrane and starts the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/app/vistrane "$@"

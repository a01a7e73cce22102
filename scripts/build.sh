#!/usr/bin/env bash
# Configures (once) and builds with Ninja; rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja
fi
cmake --build build "$@"

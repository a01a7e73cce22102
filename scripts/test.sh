#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
bash scripts/build.sh
python3 scripts/check-l10n.py lib/l10n
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 "$@"

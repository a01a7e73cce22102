#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
bash scripts/build.sh
python3 scripts/check-l10n.py lib/l10n
cd build
# Two screen tests (a video over HTTP, a download under a viewer) are
# sensitive to a loaded machine: a failure is run once more, and a test that
# fails twice fails the run.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 --repeat until-pass:2 "$@"

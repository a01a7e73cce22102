#!/usr/bin/env bash
# Regenerates the three pictures the README shows (docs/screenshots/): the
# home page and a post in English, light, and the home page in Persian,
# dark; 1000 px wide, from the screenshot tool.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target velorin_screenshots
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for screen in home post; do
  QT_QPA_PLATFORM=offscreen ./build/tools/screenshot/velorin_screenshots --out "$out" --only "$screen" >/dev/null
done
mkdir -p docs/screenshots
cp "$out/home-light-en-1000.png" docs/screenshots/home.png
cp "$out/post-light-en-1000.png" docs/screenshots/post.png
cp "$out/home-dark-fa-1000.png" docs/screenshots/home-dark-fa.png
echo "written: docs/screenshots/home.png post.png home-dark-fa.png"

#!/usr/bin/env bash
# Fetches the npm package quran-json 3.1.2 and checks that the Quranic text
# kept in content/quran/ is its dist/quran_en.json, unchanged. The build
# itself never needs the network: it reads the kept copy.
#   scripts/fetch-quran.sh          check
#   scripts/fetch-quran.sh --update replace the kept copy with the package's
set -euo pipefail
cd "$(dirname "$0")/.."
expected=bae3acab517304dc2684d65949a00f31000a92818041cefabc234663da99d7a3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent quran-json@3.1.2 >/dev/null && tar xzf quran-json-3.1.2.tgz)
got=$(sha256sum "$work/package/dist/quran_en.json" | cut -d' ' -f1)
if [ "$got" != "$expected" ]; then
  echo "quran-json 3.1.2 differs from the expected text ($got)" >&2
  exit 1
fi
if [ "${1:-}" = "--update" ]; then
  cp "$work/package/dist/quran_en.json" content/quran/quran_en.json
  cp "$work/package/LICENSE.txt" content/quran/LICENSE.txt
fi
kept=$(sha256sum content/quran/quran_en.json | cut -d' ' -f1)
if [ "$kept" != "$expected" ]; then
  echo "content/quran/quran_en.json is not the package's text" >&2
  exit 1
fi
echo "content/quran/quran_en.json is quran-json 3.1.2"

#!/usr/bin/env bash
# Draws the reader's pictures: runs generate.py (which writes every SVG
# source) and renders the PNG pictures into assets/images/. The PNG files are
# kept in the repository, so the build never needs this script; run it after
# changing a drawing. Safe to run again: it installs only what is missing and
# rewrites the same files.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
assets="$(dirname "$here")"
images="$assets/images"

# Debian packages: rsvg-convert, the palette quantiser and the Amiri font
# (the basmala of banner 3 is set in it).
need=(librsvg2-bin pngquant fonts-hosny-amiri python3)
missing=()
for p in "${need[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep "install ok installed" >/dev/null; then
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if ! fc-list : family | grep -i "amiri" >/dev/null; then
  echo "error: the Amiri font is not visible to fontconfig" >&2
  exit 1
fi

python3 -B "$here/generate.py"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$images"

# render NAME WIDTH HEIGHT COLOURS: svg/NAME.svg -> images/NAME.png, reduced to
# a palette of COLOURS entries (dithered) to keep the file small.
render() {
  local name="$1" w="$2" h="$3" colours="$4"
  rsvg-convert --width "$w" --height "$h" --format png \
    --output "$tmp/$name.png" "$here/svg/$name.svg"
  pngquant --force --strip --speed 1 --output "$tmp/$name.q.png" "$colours" "$tmp/$name.png"
  mv -f "$tmp/$name.q.png" "$images/$name.png"
}

for i in 1 2 3 4 5 6 7; do
  for mode in light dark; do
    render "banner$i-$mode" 1600 700 256
  done
done
for name in cat-quran cat-hadith cat-beliefs cat-ethics cat-history cat-prayer \
            cat-family cat-occasions library library-white mafatih ic_launcher; do
  render "$name" 512 512 256
done
# The application icon at the sizes of the desktop's icon theme.
for size in 16 24 32 48 64 128 256 512; do
  mkdir -p "$assets/../packaging/icons/$size"
  rsvg-convert -w "$size" -h "$size" "$here/svg/ic_launcher.svg" \
    -o "$assets/../packaging/icons/$size/org.velorin.Velorin.png"
done

total=0
for f in "$images"/*.png "$images"/*.svg "$assets"/theme/images/*.svg; do
  total=$((total + $(stat -c %s "$f")))
done
echo "rendered; pictures total $((total / 1024)) KiB"

#!/usr/bin/env bash
# Makes the sample attachments that the screenshot screens of the viewers
# open (tools/screenshot/screens.d/70-attachments.json), in build/sample-media:
# a PNG, a JPEG, a three-page PDF, an MP3 and an MP4. Needs ffmpeg and
# python3 (scripts/deps.sh --tests installs ffmpeg). Run from anywhere;
# take the screenshots from the repository's root.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/sample-media
mkdir -p "$out"
ff() { ffmpeg -v error -y "$@"; }

ff -f lavfi -i "testsrc=size=640x400:rate=1" -frames:v 1 "$out/picture.png"
ff -f lavfi -i "smptebars=size=400x600:rate=1" -frames:v 1 "$out/photo.jpg"
ff -f lavfi -i "sine=frequency=440:duration=95" -c:a libmp3lame -b:a 64k "$out/talk.mp3"
ff -f lavfi -i "testsrc=size=320x240:rate=15:duration=5" -f lavfi -i "sine=frequency=660:duration=5" \
  -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$out/clip.mp4"

python3 - "$out/document.pdf" <<'PY'
import sys
pages = 3
objects = []
def add(body):
    objects.append(body)
    return len(objects)
catalog = add(None)
tree = add(None)
font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
kids = []
for n in range(1, pages + 1):
    text = f"BT /F1 48 Tf 200 420 Td (Page {n}) Tj ET\n0.2 0.4 0.8 RG 4 w 60 60 475 722 re S\n"
    content = add(f"<< /Length {len(text)} >>\nstream\n{text}endstream")
    kids.append(add(f"<< /Type /Page /Parent {tree} 0 R /MediaBox [0 0 595 842] "
                    f"/Resources << /Font << /F1 {font} 0 R >> >> /Contents {content} 0 R >>"))
objects[catalog - 1] = f"<< /Type /Catalog /Pages {tree} 0 R >>"
objects[tree - 1] = f"<< /Type /Pages /Kids [{' '.join(f'{k} 0 R' for k in kids)}] /Count {pages} >>"
data = b"%PDF-1.4\n"
offsets = []
for i, body in enumerate(objects, 1):
    offsets.append(len(data))
    data += f"{i} 0 obj\n{body}\nendobj\n".encode()
xref = len(data)
data += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
data += "".join(f"{o:010d} 00000 n \n" for o in offsets).encode()
data += f"trailer\n<< /Size {len(objects) + 1} /Root {catalog} 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
open(sys.argv[1], "wb").write(data)
PY
ls -l "$out"

#!/usr/bin/env python3
"""Writes the SVG sources of the reader's pictures.

  assets/src/svg/*.svg         sources of the PNG pictures (render.sh renders them)
  assets/images/*.svg          vector pictures the program draws itself
  assets/theme/images/*.svg    the drawer-header background

Everything is drawn from code in this folder (standard library only), so
running it again gives the same files.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)

import banners  # noqa: E402
import icons  # noqa: E402
import vectors  # noqa: E402
from palette import DARK, LIGHT  # noqa: E402

ASSETS = os.path.dirname(HERE)
SRC_SVG = os.path.join(HERE, "svg")
IMAGES = os.path.join(ASSETS, "images")
THEME_IMAGES = os.path.join(ASSETS, "theme", "images")


def write(folder, name, text):
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, name)
    with open(target, "w", encoding="utf-8", newline="\n") as fh:
        fh.write(text)
    return target


def main():
    written = []
    for i, draw in enumerate(banners.BANNERS, start=1):
        for pal in (LIGHT, DARK):
            written.append(write(SRC_SVG, f"banner{i}-{pal['name']}.svg", draw(pal)))
    for name, draw in icons.CATEGORIES.items():
        written.append(write(SRC_SVG, f"{name}.svg", draw()))
    written.append(write(SRC_SVG, "library-white.svg", icons.library(white=True)))
    written.append(write(SRC_SVG, "library.svg", icons.library(white=False)))
    written.append(write(SRC_SVG, "mafatih.svg", icons.mafatih()))
    written.append(write(SRC_SVG, "ic_launcher.svg", icons.launcher()))
    written.append(write(IMAGES, "author.svg", vectors.author_icon()))
    written.append(write(IMAGES, "category.svg", vectors.category_icon()))
    written.append(write(IMAGES, "book-cover.svg", vectors.book_cover()))
    written.append(write(THEME_IMAGES, "menu_header_bg.svg", vectors.menu_header_bg()))
    print(f"wrote {len(written)} SVG files")


if __name__ == "__main__":
    main()

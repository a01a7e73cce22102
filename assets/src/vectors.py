"""Vector pictures that the program draws at run time through Qt SVG
(SVG Tiny 1.2): the author and category tab icons, the book-cover
placeholder and the drawer-header background. They use only shapes,
paths, groups, transforms, opacities and gradients — no patterns, masks,
clip paths or filters, which that renderer does not draw.
"""
import math

from palette import BRAND
from svgkit import (circle, document, g, lin_grad, line, path, polygon, rad_grad, rect,
                    rounded_rect_d, star8, star_n_k, star_points)

GREEN = BRAND["green"]
GOLD = "#C2A43F"


def author_icon():
    body = g(
        circle(12, 12, 10.6, fill="none", stroke=GOLD, stroke_width=1.6),
        circle(12, 9.2, 3.7, fill=GREEN),
        path("M5.4,18.6 C6.4,15.4 8.9,13.9 12,13.9 C15.1,13.9 17.6,15.4 18.6,18.6 "
             "C16.9,20.3 14.6,21.2 12,21.2 C9.4,21.2 7.1,20.3 5.4,18.6 Z", fill=GREEN),
    )
    return document(24, 24, body, title="Authors")


def category_icon():
    body = g(
        path(rounded_rect_d(2.5, 2.5, 8.5, 8.5, 2), fill=GREEN),
        path(rounded_rect_d(13, 2.5, 8.5, 8.5, 2), fill=GOLD),
        polygon(star8(17.25, 6.75, 3.1), fill="#FFF9EE"),
        path(rounded_rect_d(2.5, 13, 8.5, 8.5, 2), fill=GREEN),
        path(rounded_rect_d(13, 13, 8.5, 8.5, 2), fill=GREEN),
    )
    return document(24, 24, body, title="Categories")


def book_cover():
    w, h = 140, 200
    defs = (lin_grad("leather", 0, 0, 1, 1, (0, "#3F8A6B"), (0.55, BRAND["green"]),
                     (1, BRAND["green_dark"])) +
            lin_grad("spine", 0, 0, 1, 0, (0, "#000000", 0.35), (1, "#000000", 0)))
    gold = "#D9C16A"
    parts = [
        path(rounded_rect_d(4, 2, w - 6, h - 4, 6), fill="#EEE2BC"),           # page edge
        path(rounded_rect_d(0, 0, w - 6, h - 4, 6), fill="url(#leather)"),
        rect(0, 0, 14, h - 4, fill="url(#spine)"),
        rect(20, 10, w - 36, h - 24, fill="none", stroke=gold, stroke_width=2.5),
        rect(25, 15, w - 46, h - 34, fill="none", stroke=gold, stroke_width=1.2),
    ]
    # corner quarter-stars
    for x, y in ((25, 15), (w - 21, 15), (25, h - 19), (w - 21, h - 19)):
        parts.append(polygon(star8(x, y, 9), fill=gold))
    cx, cy = (20 + w - 16) / 2, (h - 4) / 2
    parts += [
        polygon(star_n_k(cx, cy, 40, 12, 4), fill=gold),
        polygon(star8(cx, cy, 26, -90 + 22.5), fill=BRAND["green_dark"]),
        polygon(star8(cx, cy, 15), fill=gold),
        circle(cx, cy, 5, fill=BRAND["green_dark"]),
    ]
    for yy in (40, h - 44):
        parts.append(path(f"M{cx - 24},{yy} Q{cx},{yy - 12} {cx + 24},{yy} Q{cx},{yy + 12} {cx - 24},{yy} Z",
                          fill="none", stroke=gold, stroke_width=2))
        parts.append(circle(cx, yy, 3, fill=gold))
    return document(w, h, g(*parts), defs, title="Book cover")


def menu_header_bg():
    """Drawer header: pale ground, a star-and-cross lattice that grows
    stronger towards the end side, a rosette cut by the end edge and a
    border of small stars at the foot. The start side, where the avatar and
    titles sit, stays quiet; the picture is mirrored for right-to-left."""
    w, h = 304, 216
    defs = (lin_grad("ground", 0, 0, 1, 1, (0, "#FFF9EE"), (0.55, "#EEF3EA"), (1, "#CFE2D8")) +
            rad_grad("glow", 0.95, 0.35, 0.6, (0, "#F8E287", 0.55), (1, "#F8E287", 0)))
    parts = [rect(0, 0, w, h, fill="url(#ground)"), rect(0, 0, w, h, fill="url(#glow)")]
    s = 38.0
    r = s / 2
    gap = s * math.sqrt(2) / 2 - r
    lattice = []
    rows = int(h / s) + 2
    cols = int(w / s) + 2
    for j in range(rows):
        for i in range(cols):
            cx, cy = i * s + r, j * s + r - 8
            t = min(1.0, max(0.0, (cx - 90) / (w - 90)))
            if t <= 0:
                continue
            op = 0.08 + 0.5 * t
            lattice.append(polygon(star8(cx, cy, r * 0.985), fill="#DBC66E", fill_opacity=0.18 * t,
                                   stroke="#A88B2A", stroke_width=1.1, stroke_opacity=op,
                                   stroke_linejoin="round"))
            lattice.append(polygon(star8(cx, cy, r * 0.45, -90 + 22.5), fill="#3C8567",
                                   fill_opacity=0.35 * t))
            lattice.append(polygon(star_points(cx + r, cy + r, gap, gap * 0.4, 4, -45),
                                   fill="#3C8567", fill_opacity=0.3 * t))
    parts.append(g(*lattice))
    # rosette cut by the end edge
    rx, ry = w + 8, 88
    parts += [
        circle(rx, ry, 80, fill="#FFF9EE", fill_opacity=0.85, stroke="#A88B2A", stroke_width=2),
        polygon(star_n_k(rx, ry, 72, 12, 4), fill="#3C8567", fill_opacity=0.9, stroke="#C2A43F",
                stroke_width=2, stroke_linejoin="round"),
        polygon(star_points(rx, ry, 46, 32, 12), fill="#F8E287", stroke="#A88B2A", stroke_width=1.6,
                stroke_linejoin="round"),
        polygon(star8(rx, ry, 27, -90 + 22.5), fill="#26554A"),
        circle(rx, ry, 9, fill="#F8E287"),
    ]
    # foot border
    foot = [rect(0, h - 18, w, 18, fill="#26554A", fill_opacity=0.9),
            line(0, h - 18, w, h - 18, stroke="#C2A43F", stroke_width=1.5)]
    for k in range(16):
        x = 9.5 + k * 19
        foot.append(polygon(star8(x, h - 9, 5.2), fill="#DBC66E"))
    parts.append(g(*foot))
    return document(w, h, g(*parts), defs, title="Drawer header", stretch=True)

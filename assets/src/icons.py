"""Square pictures: the eight root-category pictures, the library and
prayer-book tile pictures and the application icon (all rendered to PNG).

The category and tile pictures are shown on the branded green of the tile
box and the category header, about 48 px wide, so they are light shapes on a
transparent ground with bold lines (never under 10 units of 512).
"""
import math

from palette import BRAND, ON_GREEN as C
from svgkit import (circle, crescent_d, d_poly, document, dome_d, el, g, line, ogee_arch_d, path,
                    pointed_arch_d, polygon, rad_grad, rect, rounded_rect_d, star8,
                    star_points)

S = 512
MID = S / 2


def halo_frame():
    """Faint eight-pointed star behind every category picture: the thread
    that ties the set together."""
    return polygon(star8(MID, MID, 246), fill=C["cream"], fill_opacity=0.10,
                   stroke=C["cream"], stroke_opacity=0.35, stroke_width=8,
                   stroke_linejoin="round")


def icon_doc(body, defs="", title=None):
    return document(S, S, body, defs, title=title)


def small_lantern(cx, top, chain, s, metal, glass, dark):
    def X(v):
        return cx + v * s

    def Y(v):
        return top + chain + v * s
    return g(
        line(cx, top, cx, Y(2), stroke=metal, stroke_width=max(8, 8 * s)),
        path(dome_d(X(0), Y(40), 70 * s, 40 * s, 1.05), fill=metal),
        rect(X(-44), Y(38), 88 * s, 12 * s, fill=metal),
        path(d_poly([(X(-34), Y(50)), (X(-52), Y(92)), (X(-52), Y(140)), (X(-32), Y(166)),
                     (X(32), Y(166)), (X(52), Y(140)), (X(52), Y(92)), (X(34), Y(50))]),
             fill=glass, stroke=metal, stroke_width=max(8, 9 * s), stroke_linejoin="round"),
        path(pointed_arch_d(X(0), Y(150), 30 * s, Y(108), Y(84)), fill=dark),
        path(d_poly([(X(-30), Y(166)), (X(30), Y(166)), (X(0), Y(204))]), fill=metal),
    )


# ------------------------------------------------------------- categories

def cat_quran():
    cx, spine = MID, 300
    hw, ph = 196, 150
    top = spine - ph
    parts = [halo_frame()]
    # light above the Book
    for i in range(9):
        a = math.radians(-90 + (i - 4) * 17)
        parts.append(line(cx + 70 * math.cos(a), 128 + 70 * math.sin(a),
                          cx + 112 * math.cos(a), 128 + 112 * math.sin(a) + 0,
                          stroke=C["gold"], stroke_width=10, stroke_linecap="round"))
    parts.append(polygon(star8(cx, 112, 40), fill=C["gold"]))
    # stand (rahle)
    parts.append(path(d_poly([(cx - 170, spine + 14), (cx - 140, spine - 4), (cx + 120, spine + 150),
                              (cx + 86, spine + 164)]), fill=C["gold2"], stroke=C["deep"],
                      stroke_width=6, stroke_linejoin="round"))
    parts.append(path(d_poly([(cx + 170, spine + 14), (cx + 140, spine - 4), (cx - 120, spine + 150),
                              (cx - 86, spine + 164)]), fill=C["gold"], stroke=C["deep"],
                      stroke_width=6, stroke_linejoin="round"))
    # cover and pages
    parts.append(path(f"M{cx - hw - 14},{top + 30} Q{cx - hw * 0.5},{top - 4} {cx},{top + 34} "
                      f"Q{cx + hw * 0.5},{top - 4} {cx + hw + 14},{top + 30} L{cx + hw + 14},{spine + 20} "
                      f"Q{cx + hw * 0.5},{spine - 4} {cx},{spine + 30} Q{cx - hw * 0.5},{spine - 4} "
                      f"{cx - hw - 14},{spine + 20} Z", fill=C["deep"], stroke=C["gold"],
                      stroke_width=8, stroke_linejoin="round"))
    for side in (-1, 1):
        edge = cx + side * hw
        parts.append(path(f"M{cx},{top + 24} Q{cx + side * hw * 0.45},{top - 20} {edge},{top + 10} "
                          f"L{edge},{spine} Q{cx + side * hw * 0.45},{spine - 28} {cx},{spine + 14} Z",
                          fill=C["cream"]))
        for k in range(4):
            t = 0.24 + k * 0.19
            ya = top + 24 + (spine + 14 - top - 24) * t
            ye = top + 10 + (spine - top - 10) * t
            mx = cx + side * hw * 0.45
            my = (ya + ye) / 2 - 26
            parts.append(path(f"M{cx + side * 28},{ya - 4} Q{mx},{my} {edge - side * 28},{ye}",
                              fill="none", stroke=C["deep2"], stroke_width=10,
                              stroke_linecap="round"))
    parts.append(line(cx, top + 26, cx, spine + 12, stroke=C["gold2"], stroke_width=6))
    return icon_doc(g(*parts), title="Quran")


def cat_hadith():
    parts = [halo_frame()]
    x0, x1, y0, y1 = 148, 364, 118, 404
    parts.append(rect(x0, y0, x1 - x0, y1 - y0, fill=C["cream"]))
    # text lines of the manuscript, the first one longer in gold
    parts.append(line(x0 + 34, y0 + 46, x1 - 34, y0 + 46, stroke=C["gold2"], stroke_width=14,
                      stroke_linecap="round"))
    for k, (a, b) in enumerate(((0, 0.7), (0.1, 1), (0, 0.85), (0.2, 1), (0, 0.6))):
        yy = y0 + 92 + k * 38
        span = (x1 - x0) - 68
        parts.append(line(x0 + 34 + span * a, yy, x0 + 34 + span * b, yy, stroke=C["deep2"],
                          stroke_width=11, stroke_linecap="round"))
    # rollers
    for yy in (y0, y1):
        parts.append(rect(x0 - 34, yy - 24, (x1 - x0) + 68, 48, rx=24.0, fill=C["gold"],
                          stroke=C["deep"], stroke_width=6))
        parts.append(circle(x0 - 34 + 4, yy, 14, fill=C["gold2"], stroke=C["deep"], stroke_width=5))
        parts.append(circle(x1 + 34 - 4, yy, 14, fill=C["gold2"], stroke=C["deep"], stroke_width=5))
    # seal
    parts.append(circle(x1 - 20, y1 - 70, 40, fill=C["gold"], stroke=C["deep"], stroke_width=6))
    parts.append(polygon(star8(x1 - 20, y1 - 70, 26), fill=C["deep2"]))
    return icon_doc(g(*parts), title="Hadith")


def cat_beliefs():
    parts = [halo_frame()]
    for i in range(16):
        a0 = math.radians(-90 + i * 22.5 - 4)
        a1 = math.radians(-90 + i * 22.5 + 4)
        r0, r1 = 150, (236 if i % 2 == 0 else 200)
        parts.append(polygon([(MID + r0 * math.cos(a0), MID + r0 * math.sin(a0)),
                              (MID + r1 * math.cos((a0 + a1) / 2), MID + r1 * math.sin((a0 + a1) / 2)),
                              (MID + r0 * math.cos(a1), MID + r0 * math.sin(a1))],
                             fill=C["gold"], fill_opacity=0.9))
    parts.append(polygon(star8(MID, MID, 160), fill=C["cream"], stroke=C["gold"], stroke_width=10,
                         stroke_linejoin="round"))
    parts.append(polygon(star8(MID, MID, 100, -90 + 22.5), fill=C["deep2"]))
    parts.append(circle(MID, MID, 50, fill=C["gold"]))
    parts.append(polygon(star8(MID, MID, 30), fill=C["cream"]))
    return icon_doc(g(*parts), title="Beliefs")


def heart_d(cx, cy, s):
    return (f"M{cx},{cy + s * 0.9} C{cx - s * 0.2},{cy + s * 0.6} {cx - s},{cy + s * 0.15} {cx - s},{cy - s * 0.3} "
            f"C{cx - s},{cy - s * 0.8} {cx - s * 0.35},{cy - s * 0.95} {cx},{cy - s * 0.45} "
            f"C{cx + s * 0.35},{cy - s * 0.95} {cx + s},{cy - s * 0.8} {cx + s},{cy - s * 0.3} "
            f"C{cx + s},{cy + s * 0.15} {cx + s * 0.2},{cy + s * 0.6} {cx},{cy + s * 0.9} Z")


def cat_ethics():
    parts = [halo_frame()]
    beam_y = 150
    parts.append(path(d_poly([(MID - 90, 440), (MID + 90, 440), (MID + 56, 404), (MID - 56, 404)]),
                      fill=C["gold"]))
    parts.append(rect(MID - 12, 150, 24, 260, fill=C["cream"]))
    parts.append(rect(MID - 180, beam_y - 10, 360, 20, rx=10.0, fill=C["cream"]))
    parts.append(polygon(star8(MID, 118, 30), fill=C["gold"]))
    for side in (-1, 1):
        px = MID + side * 160
        parts.append(circle(px, beam_y, 14, fill=C["gold"]))
        pan_y = 300
        parts.append(line(px, beam_y, px - 62, pan_y, stroke=C["cream"], stroke_width=8))
        parts.append(line(px, beam_y, px + 62, pan_y, stroke=C["cream"], stroke_width=8))
        parts.append(path(f"M{px - 78},{pan_y} L{px + 78},{pan_y} A78,46 0 0 1 {px - 78},{pan_y} Z",
                          fill=C["gold"], stroke=C["deep"], stroke_width=6))
    parts.append(path(heart_d(MID, 262, 58), fill=C["gold"], stroke=C["cream"], stroke_width=10,
                      stroke_linejoin="round"))
    return icon_doc(g(*parts), title="Ethics")


def cat_history():
    parts = [halo_frame()]
    base = 404
    # arcade: the ages behind the minaret
    for i, x in enumerate((96, 176, 336, 416)):
        parts.append(path(pointed_arch_d(x, base, 64, base - 90 + abs(i - 1.5) * 10,
                                         base - 140 + abs(i - 1.5) * 10, close=False),
                          fill="none", stroke=C["cream"], stroke_width=12, stroke_opacity=0.9))
    # minaret
    x, w = MID, 62
    parts.append(path(d_poly([(x - w / 2, base), (x - w * 0.4, 236), (x + w * 0.4, 236), (x + w / 2, base)]),
                      fill=C["cream"]))
    parts.append(rect(x - w * 0.85, 212, w * 1.7, 24, fill=C["gold"]))
    parts.append(rect(x - w * 0.32, 150, w * 0.64, 64, fill=C["cream"]))
    parts.append(rect(x - w * 0.6, 134, w * 1.2, 18, fill=C["gold"]))
    parts.append(path(d_poly([(x - w * 0.4, 134), (x, 70), (x + w * 0.4, 134)]), fill=C["gold"]))
    parts.append(path(crescent_d(x, 52, 18, 15, 8, -90), fill=C["gold"]))
    parts.append(path(pointed_arch_d(x, 330, 22, 300, 286), fill=C["deep2"]))
    parts.append(path(pointed_arch_d(x, 196, 16, 176, 166), fill=C["deep2"]))
    # time line with marks
    parts.append(line(56, base + 26, 456, base + 26, stroke=C["gold"], stroke_width=12,
                      stroke_linecap="round"))
    for xx in (96, 176, MID, 336, 416):
        r = 20 if xx == MID else 14
        parts.append(circle(xx, base + 26, r, fill=C["cream"] if xx != MID else C["gold"],
                            stroke=C["deep"], stroke_width=6))
    return icon_doc(g(*parts), title="History")


def cat_prayer():
    parts = [halo_frame()]
    x0, x1, y0, y1 = 146, 366, 84, 428
    for xx in range(int(x0) + 14, int(x1) - 6, 22):
        parts.append(line(xx, y0 - 22, xx, y0, stroke=C["cream"], stroke_width=7))
        parts.append(line(xx, y1, xx, y1 + 22, stroke=C["cream"], stroke_width=7))
    parts.append(rect(x0, y0, x1 - x0, y1 - y0, rx=6.0, fill=C["gold"]))
    parts.append(rect(x0 + 16, y0 + 16, x1 - x0 - 32, y1 - y0 - 32, fill=C["cream"]))
    parts.append(rect(x0 + 30, y0 + 30, x1 - x0 - 60, y1 - y0 - 60, fill=C["deep2"]))
    # the mihrab niche in the field
    parts.append(path(ogee_arch_d(MID, y1 - 46, 120, y0 + 170, y0 + 62), fill=C["cream"]))
    parts.append(path(ogee_arch_d(MID, y1 - 46, 84, y0 + 178, y0 + 92), fill=C["deep"]))
    parts.append(line(MID, y0 + 102, MID, y0 + 148, stroke=C["gold"], stroke_width=6))
    parts.append(path(d_poly([(MID - 18, y0 + 148), (MID + 18, y0 + 148), (MID + 12, y0 + 176),
                              (MID - 12, y0 + 176)]), fill=C["gold"]))
    parts.append(polygon(star8(MID, y1 - 96, 24), fill=C["gold"]))
    return icon_doc(g(*parts), title="Prayer")


def cat_family():
    parts = [halo_frame()]
    ground = 412
    # tree
    tx = 360
    parts.append(path(f"M{tx - 14},{ground} L{tx - 9},{300} L{tx + 9},{300} L{tx + 14},{ground} Z",
                      fill=C["gold2"]))
    for cx, cy, r in ((tx, 206, 64), (tx - 50, 250, 46), (tx + 50, 250, 46), (tx, 270, 50)):
        parts.append(circle(cx, cy, r, fill=C["mint"]))
    for cx, cy in ((tx - 24, 210), (tx + 30, 236), (tx - 40, 262), (tx + 10, 276)):
        parts.append(circle(cx, cy, 9, fill=C["gold"]))
    # house with a small dome and an arched door
    hx0, hx1, hy = 96, 300, 262
    parts.append(path(dome_d((hx0 + hx1) / 2, hy - 8, 130, 90, 1.05), fill=C["gold"]))
    parts.append(path(crescent_d((hx0 + hx1) / 2, hy - 122, 14, 12, 6, -90), fill=C["gold"]))
    parts.append(line((hx0 + hx1) / 2, hy - 106, (hx0 + hx1) / 2, hy - 96, stroke=C["gold"],
                      stroke_width=6))
    parts.append(rect(hx0 - 10, hy - 16, hx1 - hx0 + 20, 20, fill=C["gold"]))
    parts.append(rect(hx0, hy, hx1 - hx0, ground - hy, fill=C["cream"]))
    parts.append(path(pointed_arch_d((hx0 + hx1) / 2, ground, 66, 330, 290), fill=C["deep2"]))
    for wx in (hx0 + 36, hx1 - 36):
        parts.append(path(pointed_arch_d(wx, 352, 38, 316, 292), fill=C["deep2"]))
        parts.append(polygon(star8(wx, 330, 11), fill=C["gold"]))
    parts.append(line(64, ground, 448, ground, stroke=C["gold"], stroke_width=12,
                      stroke_linecap="round"))
    return icon_doc(g(*parts), title="Family")


def cat_occasions():
    parts = [halo_frame()]
    parts.append(path(crescent_d(214, 282, 150, 128, 60, -30), fill=C["gold"]))
    for x, y, r in ((130, 120, 16), (330, 388, 14), (96, 380, 10)):
        parts.append(polygon(star8(x, y, r * 1.4), fill=C["cream"]))
    parts.append(small_lantern(320, 40, 60, 0.9, C["cream"], C["gold"], C["deep"]))
    parts.append(small_lantern(410, 40, 140, 0.72, C["cream"], C["gold"], C["deep"]))
    parts.append(line(250, 40, 450, 40, stroke=C["cream"], stroke_width=10, stroke_linecap="round"))
    return icon_doc(g(*parts), title="Occasions")


CATEGORIES = {
    "cat-quran": cat_quran,
    "cat-hadith": cat_hadith,
    "cat-beliefs": cat_beliefs,
    "cat-ethics": cat_ethics,
    "cat-history": cat_history,
    "cat-prayer": cat_prayer,
    "cat-family": cat_family,
    "cat-occasions": cat_occasions,
}


# ------------------------------------------------------------------ tiles

def library(white):
    """Shelves of books under a pointed arch. white=True draws it in white on
    a transparent ground (cut-outs are holes); otherwise in the brand colours."""
    W_ = "#FFFFFF"
    arch = W_ if white else BRAND["gold"]
    shelf = W_ if white else BRAND["khaki"]
    book_cols = ([W_] * 6 if white else
                 [BRAND["green"], BRAND["gold"], BRAND["green_dark"], BRAND["cream2"],
                  BRAND["green"], BRAND["gold_dark"]])
    band = BRAND["gold_light"] if not white else None
    parts = []
    defs = ""
    # arch frame
    parts.append(path(pointed_arch_d(MID, 470, 380, 236, 34, close=False), fill="none", stroke=arch,
                      stroke_width=26, stroke_linejoin="round"))
    parts.append(polygon(star8(MID, 140, 36), fill=arch))
    if not white:
        parts.append(circle(MID, 140, 11, fill=BRAND["green_dark"]))
    # shelves
    for y in (322, 456):
        parts.append(rect(92, y, 328, 20, rx=4.0, fill=shelf))
    books = [  # x, width, height, shelf bottom
        (110, 40, 124, 322), (152, 32, 104, 322), (186, 46, 132, 322), (234, 36, 112, 322),
        (272, 44, 128, 322),
        (112, 44, 118, 456), (158, 34, 134, 456), (194, 40, 108, 456), (288, 38, 126, 456),
        (328, 46, 114, 456),
    ]
    mask_holes = []
    for i, (x, w, h, b) in enumerate(books):
        col = book_cols[i % len(book_cols)]
        parts.append(rect(x, b - h, w, h, rx=4.0, fill=col,
                          stroke=(None if white else BRAND["green_deep"]),
                          stroke_width=(None if white else 5)))
        for yy in (b - h + 18, b - 22):
            if white:
                mask_holes.append(rect(x + 6, yy, w - 12, 8, fill="#000"))
            else:
                parts.append(rect(x + 6, yy, w - 12, 8,
                                  fill=band if col != BRAND["gold"] else BRAND["green_dark"]))
    # a leaning book on each shelf
    for cx, b, ang, col in ((372, 322, -16, book_cols[3]), (256, 456, -18, book_cols[2])):
        parts.append(rect(cx - 20, b - 118, 40, 118, rx=4.0, fill=col,
                          stroke=(None if white else BRAND["green_deep"]),
                          stroke_width=(None if white else 5), transform=f"rotate({ang} {cx + (20 if ang > 0 else -20)} {b})"))
    body = g(*parts)
    if white:
        defs = el("mask", rect(0, 0, S, S, fill="#fff"), *mask_holes, id="holes",
                  maskUnits="userSpaceOnUse", x=0.0, y=0.0, width=float(S), height=float(S))
        body = g(*parts, mask="url(#holes)")
    return icon_doc(body, defs, title="Library")


def mafatih():
    """The prayer book: a bound book with a star medallion and a ribbon."""
    parts = []
    x0, x1, y0, y1 = 126, 380, 78, 420
    # page block seen at the right and bottom
    parts.append(path(d_poly([(x1 - 6, y0 + 14), (x1 + 22, y0 + 30), (x1 + 22, y1 + 24), (x0 + 22, y1 + 24),
                              (x0 + 6, y1)]), fill=C["cream2"]))
    for k in range(3):
        parts.append(line(x1 + 6 + k * 6, y0 + 30 + k * 4, x1 + 6 + k * 6, y1 + 10, stroke=C["gold2"],
                          stroke_width=4))
    # cover
    parts.append(rect(x0, y0, x1 - x0, y1 - y0, rx=14.0, fill=C["deep"], stroke=C["gold"],
                      stroke_width=10))
    parts.append(rect(x0, y0, 34, y1 - y0, rx=10.0, fill=C["deep2"]))
    parts.append(rect(x0 + 52, y0 + 26, x1 - x0 - 78, y1 - y0 - 52, fill="none", stroke=C["gold"],
                      stroke_width=8))
    cx, cy = (x0 + 52 + x1 - 26) / 2, (y0 + y1) / 2
    parts.append(polygon(star8(cx, cy, 82), fill=C["gold"]))
    parts.append(polygon(star8(cx, cy, 52, -90 + 22.5), fill=C["deep2"]))
    parts.append(path(crescent_d(cx, cy, 28, 23, 12, -45), fill=C["cream"]))
    for yy in (y0 + 58, y1 - 58):
        parts.append(polygon(star_points(cx, yy, 18, 8, 4), fill=C["gold"]))
    # ribbon
    parts.append(path(d_poly([(x1 - 88, y1 - 6), (x1 - 88, y1 + 70), (x1 - 72, y1 + 54), (x1 - 56, y1 + 70),
                              (x1 - 56, y1 - 6)]), fill=C["gold"]))
    return icon_doc(g(*parts), title="Mafatih al-Jinan")


def launcher():
    """Application icon: an open Book in an eight-pointed star on green."""
    defs = (rad_grad("bg", 0.5, 0.42, 0.75, (0, BRAND["green"]), (0.65, BRAND["green_dark"]),
                     (1, BRAND["green_deep"])) +
            rad_grad("starf", 0.5, 0.5, 0.5, (0, "#2F6E57"), (1, BRAND["green_deep"])))
    parts = [
        path(rounded_rect_d(0, 0, S, S, 112), fill="url(#bg)"),
        path(rounded_rect_d(22, 22, S - 44, S - 44, 92), fill="none", stroke=BRAND["gold"],
             stroke_width=6, stroke_opacity=0.55),
        polygon(star8(MID, MID, 214), fill="url(#starf)", stroke=BRAND["gold"], stroke_width=16,
                stroke_linejoin="round"),
        polygon(star8(MID, MID, 186), fill="none", stroke=BRAND["gold_light"], stroke_width=5,
                stroke_opacity=0.7, stroke_linejoin="round"),
    ]
    cx, spine, hw = MID, 330, 128
    top = spine - 104
    parts.append(path(f"M{cx - hw - 10},{top + 22} Q{cx - hw * 0.5},{top - 2} {cx},{top + 26} "
                      f"Q{cx + hw * 0.5},{top - 2} {cx + hw + 10},{top + 22} L{cx + hw + 10},{spine + 16} "
                      f"Q{cx + hw * 0.5},{spine - 2} {cx},{spine + 24} Q{cx - hw * 0.5},{spine - 2} "
                      f"{cx - hw - 10},{spine + 16} Z", fill=BRAND["gold"]))
    for side in (-1, 1):
        edge = cx + side * hw
        parts.append(path(f"M{cx},{top + 18} Q{cx + side * hw * 0.45},{top - 14} {edge},{top + 8} "
                          f"L{edge},{spine} Q{cx + side * hw * 0.45},{spine - 22} {cx},{spine + 10} Z",
                          fill=BRAND["cream"]))
        for k in range(3):
            t = 0.28 + k * 0.22
            ya = top + 18 + (spine + 10 - top - 18) * t
            ye = top + 8 + (spine - top - 8) * t
            parts.append(path(f"M{cx + side * 20},{ya - 3} Q{cx + side * hw * 0.45},{(ya + ye) / 2 - 18} "
                              f"{edge - side * 20},{ye}", fill="none", stroke=BRAND["green_pale"],
                              stroke_width=8, stroke_linecap="round"))
    parts.append(line(cx, top + 20, cx, spine + 8, stroke=BRAND["gold"], stroke_width=5))
    # light above the Book
    parts.append(polygon(star8(cx, 166, 30), fill=BRAND["gold_light"]))
    for i in (-2, -1, 1, 2):
        a = math.radians(-90 + i * 26)
        parts.append(line(cx + 44 * math.cos(a), 178 + 44 * math.sin(a), cx + 70 * math.cos(a),
                          178 + 70 * math.sin(a), stroke=BRAND["gold_light"], stroke_width=9,
                          stroke_linecap="round"))
    return icon_doc(g(*parts), defs, title="Application icon")

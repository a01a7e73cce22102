"""The seven home-carousel banners, each drawn for the light and the dark
theme. The carousel shows them about 480 x 210, so every line here is at
least 3 units wide and the compositions rely on large, clear shapes.
"""
import math
import random

from svgkit import (circle, crescent_d, d_poly, document, dome_d, el, ellipse, g, lin_grad,
                    line, path, pointed_arch_d, polygon, rad_grad, rect, regular, rot,
                    sample_curve, star8, star_n_k, star_points)

W, H = 1600, 700
AMIRI = "Amiri"


# ------------------------------------------------------------ shared parts

def pattern_star8(pid, s, color, sw, star_fill="none", cross_fill="none", fill_op=1.0):
    """Tile of the star-and-cross pattern: an eight-pointed star in the
    middle of the tile touching its neighbours, a small cross at the corners."""
    r = s / 2
    parts = [
        polygon(star8(r, r, r * 0.985), fill=star_fill, fill_opacity=fill_op,
                stroke=color, stroke_width=sw, stroke_linejoin="round"),
        polygon(star8(r, r, r * 0.46, -90 + 22.5), fill="none", stroke=color,
                stroke_width=sw * 0.8, stroke_linejoin="round"),
        circle(r, r, r * 0.13, fill=color),
    ]
    gap = s * (math.sqrt(2) / 2) - r * 0.985
    for cx, cy in ((0, 0), (s, 0), (0, s), (s, s)):
        parts.append(polygon(star_points(cx, cy, gap, gap * 0.38, 4, -45), fill=cross_fill,
                             fill_opacity=fill_op, stroke=color, stroke_width=sw * 0.8,
                             stroke_linejoin="round"))
    return el("pattern", *parts, id=pid, width=float(s), height=float(s),
              patternUnits="userSpaceOnUse")


def pattern_hex6(pid, s, color, sw):
    """Six-pointed stars on a triangular lattice with hexagon rosettes."""
    h = s * math.sqrt(3)
    parts = []
    for cx, cy in ((0, 0), (s, 0), (0, h), (s, h), (s / 2, h / 2)):
        parts.append(polygon(star_points(cx, cy, s / 2, s / 2 / math.sqrt(3), 6),
                             fill="none", stroke=color, stroke_width=sw,
                             stroke_linejoin="round"))
        parts.append(polygon(regular(cx, cy, s * 0.16, 6, 0), fill="none", stroke=color,
                             stroke_width=sw * 0.8))
    return el("pattern", *parts, id=pid, width=float(s), height=float(h),
              patternUnits="userSpaceOnUse")


def pattern_rosette12(pid, s, color, sw):
    """Twelve-pointed rosettes in a square grid, joined by small stars."""
    r = s / 2
    parts = [
        polygon(star_n_k(r, r, r * 0.8, 12, 5), fill="none", stroke=color, stroke_width=sw,
                stroke_linejoin="round"),
        circle(r, r, r * 0.28, fill="none", stroke=color, stroke_width=sw),
    ]
    for cx, cy in ((0, 0), (s, 0), (0, s), (s, s)):
        parts.append(polygon(star8(cx, cy, r * 0.42), fill="none", stroke=color,
                             stroke_width=sw * 0.8))
    return el("pattern", *parts, id=pid, width=float(s), height=float(s),
              patternUnits="userSpaceOnUse")


def sky(p, gid="sky"):
    return lin_grad(gid, 0, 0, 0, 1, (0, p["sky_top"]), (0.55, p["sky_mid"]), (1, p["sky_low"]))


def fade_mask(mid, y_full, y_none, top=True):
    """A mask that shows its content fully above y_full and not below
    y_none (or the reverse)."""
    a, b = ("#fff", "#000") if top else ("#000", "#fff")
    grad = lin_grad(mid + "g", 0, y_full, 0, y_none, (0, a), (1, b), units="userSpaceOnUse")
    return grad + el("mask", rect(0, 0, W, H, fill=f"url(#{mid}g)"), id=mid,
                     maskUnits="userSpaceOnUse", x=0.0, y=0.0, width=float(W), height=float(H))


def frame(p):
    """Thin double gold frame with star corners, shared by every banner."""
    c = p["frame"]
    i1, i2 = 30, 42
    parts = [
        rect(i1, i1, W - 2 * i1, H - 2 * i1, fill="none", stroke=c, stroke_width=4,
             stroke_opacity=0.75),
        rect(i2, i2, W - 2 * i2, H - 2 * i2, fill="none", stroke=c, stroke_width=2.5,
             stroke_opacity=0.5),
    ]
    for x, y in ((i1, i1), (W - i1, i1), (i1, H - i1), (W - i1, H - i1)):
        parts.append(polygon(star8(x, y, 22), fill=p["sky_top"], stroke=c, stroke_width=3))
        parts.append(circle(x, y, 6, fill=c))
    return g(*parts)


def scattered_stars(p, rng, count, box, avoid=(), rmin=5, rmax=13):
    x0, y0, x1, y1 = box
    out = []
    tries = 0
    while len(out) < count and tries < count * 40:
        tries += 1
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        if any(math.hypot(x - ax, y - ay) < ar for ax, ay, ar in avoid):
            continue
        r = rng.uniform(rmin, rmax)
        if rng.random() < 0.35:
            out.append(circle(x, y, r * 0.35, fill=p["star"], fill_opacity=0.8))
        else:
            out.append(polygon(star8(x, y, r, rng.choice((-90, -67.5))), fill=p["star"],
                               fill_opacity=rng.uniform(0.55, 0.95)))
        avoid = tuple(avoid) + ((x, y, 36),)
    return g(*out)


def star_band(p, y0, y1, x0=0, x1=W, step=64, color=None, bg=None, op=1.0):
    """Horizontal border band: two rules with a chain of eight-pointed stars
    and lozenges between them."""
    c = color or p["gold"]
    h = y1 - y0
    cy = (y0 + y1) / 2
    parts = []
    if bg:
        parts.append(rect(x0, y0, x1 - x0, h, fill=bg))
    parts.append(line(x0, y0 + 4, x1, y0 + 4, stroke=c, stroke_width=3))
    parts.append(line(x0, y1 - 4, x1, y1 - 4, stroke=c, stroke_width=3))
    n = int((x1 - x0) // step)
    first = x0 + ((x1 - x0) - n * step) / 2 + step / 2
    for i in range(n):
        x = first + i * step
        parts.append(polygon(star8(x, cy, h * 0.34), fill=c))
        parts.append(circle(x, cy, h * 0.09, fill=bg or p["sky_top"]))
        if i < n - 1:
            lx = x + step / 2
            parts.append(polygon([(lx - step * 0.2, cy), (lx, cy - h * 0.18), (lx + step * 0.2, cy),
                                  (lx, cy + h * 0.18)], fill=c, fill_opacity=0.7))
    return g(*parts, opacity=op)


def finial(x, y_base, height, color, crescent_color=None, stroke=None):
    """Spire with two balls and a crescent opening upward, on top of a dome."""
    cc = crescent_color or color
    r1 = height * 0.11
    r2 = height * 0.08
    parts = [
        rect(x - height * 0.025, y_base - height * 0.72, height * 0.05, height * 0.72, fill=color),
        ellipse(x, y_base - height * 0.22, r1 * 1.15, r1, fill=color),
        ellipse(x, y_base - height * 0.48, r2 * 1.15, r2, fill=color),
        path(crescent_d(x, y_base - height * 0.86, height * 0.16, height * 0.135,
                        height * 0.07, -90), fill=cc, stroke=stroke,
             stroke_width=(2.0 if stroke else None)),
    ]
    return g(*parts)


def arch_windows(xs, base_y, w, spring_y, apex_y, fill, op=1.0):
    return g(*[path(pointed_arch_d(x, base_y, w, spring_y, apex_y), fill=fill) for x in xs],
             opacity=op)


def minaret(x, base_y, top_y, w, body, trim, window, stroke=None, sw=3):
    """A slender minaret: shaft, two balconies, a pointed cap and a finial."""
    hgt = base_y - top_y
    b1 = base_y - hgt * 0.55
    b2 = base_y - hgt * 0.8
    cap_base = base_y - hgt * 0.9
    parts = [
        path(d_poly([(x - w / 2, base_y), (x - w * 0.42, b1), (x + w * 0.42, b1),
                     (x + w / 2, base_y)]), fill=body, stroke=stroke, stroke_width=sw),
        rect(x - w * 0.78, b1 - w * 0.32, w * 1.56, w * 0.32, fill=trim, stroke=stroke,
             stroke_width=sw),
        path(d_poly([(x - w * 0.62, b1), (x + w * 0.62, b1), (x + w * 0.42, b1 + w * 0.45),
                     (x - w * 0.42, b1 + w * 0.45)]), fill=trim),
        rect(x - w * 0.36, b2, w * 0.72, b1 - w * 0.32 - b2, fill=body, stroke=stroke,
             stroke_width=sw),
        rect(x - w * 0.6, b2 - w * 0.26, w * 1.2, w * 0.26, fill=trim, stroke=stroke,
             stroke_width=sw),
        rect(x - w * 0.3, cap_base, w * 0.6, b2 - w * 0.26 - cap_base, fill=body,
             stroke=stroke, stroke_width=sw),
        path(d_poly([(x - w * 0.42, cap_base), (x, top_y), (x + w * 0.42, cap_base)]),
             fill=trim, stroke=stroke, stroke_width=sw, stroke_linejoin="round"),
        path(pointed_arch_d(x, b1 - w * 0.6, w * 0.34, b1 - w * 1.1, b1 - w * 1.35),
             fill=window),
        path(pointed_arch_d(x, base_y - hgt * 0.25, w * 0.3, base_y - hgt * 0.25 - w * 0.5,
                            base_y - hgt * 0.25 - w * 0.72), fill=window),
    ]
    parts.append(finial(x, top_y + 2, w * 1.5, trim))
    return g(*parts)


def lantern(cx, top_y, chain, s, p, uid, halo=True):
    """A hanging lantern (fanous) with glowing glass and pointed windows.
    top_y is where the chain starts; s scales the lantern."""
    metal = p["gold"]
    dark = p["ink"]
    y0 = top_y + chain

    def X(v):
        return cx + v * s

    def Y(v):
        return y0 + v * s

    defs = (rad_grad(uid + "glass", 0.5, 0.55, 0.6, (0, "#FFFBE6"), (0.55, p["glow"]),
                     (1, p["gold_pale"])) +
            rad_grad(uid + "halo", 0.5, 0.5, 0.5, (0, p["glow"], 0.75), (0.45, p["glow"], 0.25),
                     (1, p["glow"], 0)))
    parts = [defs]
    if halo:
        parts.append(circle(X(0), Y(175), 230 * s, fill=f"url(#{uid}halo)"))
    parts += [
        line(cx, top_y, cx, Y(4), stroke=metal, stroke_width=max(3, 4 * s)),
        circle(X(0), Y(12), 11 * s, fill="none", stroke=metal, stroke_width=max(3, 5 * s)),
        path(dome_d(X(0), Y(72), 96 * s, 52 * s, 1.05), fill=metal),
        rect(X(-60), Y(70), 120 * s, 14 * s, rx=float(4 * s), fill=metal),
        # glass body
        path(d_poly([(X(-46), Y(84)), (X(-74), Y(150)), (X(-74), Y(230)), (X(-46), Y(272)),
                     (X(46), Y(272)), (X(74), Y(230)), (X(74), Y(150)), (X(46), Y(84))]),
             fill=f"url(#{uid}glass)", stroke=metal, stroke_width=max(4, 7 * s),
             stroke_linejoin="round"),
    ]
    # pane bars
    for v in (-26, 26):
        parts.append(line(X(v * 0.75), Y(84), X(v), Y(150), stroke=metal, stroke_width=max(3, 5 * s)))
        parts.append(line(X(v), Y(150), X(v), Y(230), stroke=metal, stroke_width=max(3, 5 * s)))
        parts.append(line(X(v), Y(230), X(v * 0.75), Y(272), stroke=metal, stroke_width=max(3, 5 * s)))
    parts.append(line(X(-74), Y(150), X(74), Y(150), stroke=metal, stroke_width=max(3, 5 * s)))
    parts.append(line(X(-74), Y(230), X(74), Y(230), stroke=metal, stroke_width=max(3, 5 * s)))
    # lattice in the panes: pointed-arch cut-outs
    for v in (-50, 0, 50):
        parts.append(path(pointed_arch_d(X(v), Y(226), 30 * s, Y(182), Y(160)), fill="none",
                          stroke=dark, stroke_width=max(3, 4 * s), stroke_opacity=0.55))
    parts.append(polygon(star8(X(0), Y(116), 17 * s), fill=dark, fill_opacity=0.45))
    parts += [
        rect(X(-52), Y(270), 104 * s, 14 * s, rx=float(4 * s), fill=metal),
        path(d_poly([(X(-40), Y(284)), (X(40), Y(284)), (X(0), Y(336))]), fill=metal),
        circle(X(0), Y(344), 9 * s, fill=metal),
    ]
    return g(*parts)


def mosque(p, cx, base_y, s, uid, main_fill, trim, window, stroke=None):
    """Frontal mosque: body with arched windows, drum and onion dome, two
    half domes and two minarets. s scales it."""
    def X(v):
        return cx + v * s

    def Y(v):
        return base_y - v * s

    sw = 3 if stroke else None
    parts = []
    # minarets behind
    for v in (-330, 330):
        parts.append(minaret(X(v), Y(0), Y(420), 38 * s, main_fill, trim, window,
                             stroke=stroke))
    # side domes
    for v in (-170, 170):
        parts.append(path(dome_d(X(v), Y(135), 150 * s, 105 * s, 1.08), fill=main_fill,
                          stroke=stroke, stroke_width=sw))
        parts.append(finial(X(v), Y(237), 40 * s, trim))
    # drum and main dome
    parts.append(rect(X(-115), Y(200), 230 * s, 80 * s, fill=main_fill, stroke=stroke,
                      stroke_width=sw))
    parts.append(path(dome_d(X(0), Y(198), 250 * s, 200 * s, 1.1), fill=f"url(#{uid}dome)",
                      stroke=stroke, stroke_width=sw))
    parts.append(finial(X(0), Y(396), 70 * s, trim))
    parts.append(arch_windows([X(v) for v in (-75, -25, 25, 75)], Y(132), 24 * s, Y(170),
                              Y(188), window))
    # main body
    parts.append(rect(X(-290), Y(135), 580 * s, 135 * s, fill=main_fill, stroke=stroke,
                      stroke_width=sw))
    parts.append(rect(X(-290), Y(140), 580 * s, 10 * s, fill=trim))
    # portal
    parts.append(rect(X(-62), Y(175), 124 * s, 175 * s, fill=main_fill, stroke=stroke,
                      stroke_width=sw))
    parts.append(rect(X(-62), Y(175), 124 * s, 10 * s, fill=trim))
    parts.append(path(pointed_arch_d(X(0), Y(0), 76 * s, Y(90), Y(145)), fill=window))
    parts.append(path(pointed_arch_d(X(0), Y(0), 48 * s, Y(70), Y(115)), fill=main_fill,
                      fill_opacity=0.35))
    xs = [X(v) for v in (-245, -195, -145, -95, 95, 145, 195, 245)]
    parts.append(arch_windows(xs, Y(18), 26 * s, Y(70), Y(92), window))
    defs = lin_grad(uid + "dome", 0, 0, 1, 0, (0, p["ink2"]), (0.45, main_fill),
                    (1, main_fill))
    return defs + g(*parts)


def background(p, pattern_def, pattern_id, mask_def="", mask_id=None, extra_defs=""):
    defs = sky(p) + pattern_def + mask_def + extra_defs
    body = rect(0, 0, W, H, fill="url(#sky)")
    body += rect(0, 0, W, H, fill=f"url(#{pattern_id})", opacity=p["pattern_op"],
                 mask=(f"url(#{mask_id})" if mask_id else None))
    return defs, body


# ------------------------------------------------------------ compositions

def banner_mosque(p):
    """1. Mosque silhouette under a sky laid with eight-pointed stars."""
    rng = random.Random(11)
    defs, body = background(p, pattern_star8("pat", 120, p["pattern"], 3), "pat",
                            fade_mask("fade", 120, 560), "fade")
    defs += rad_grad("sun", 800, 520, 460, (0, p["glow"], 0.95), (0.5, p["glow"], 0.35),
                     (1, p["glow"], 0), units="userSpaceOnUse")
    body += circle(800, 520, 460, fill="url(#sun)")
    body += scattered_stars(p, rng, 26, (70, 70, 1530, 360),
                            avoid=((800, 330, 330), (1290, 160, 110)))
    body += path(crescent_d(1290, 160, 62, 54, 26, -35), fill=p["gold_mid"])
    # far city
    far = []
    for x, w, h in ((190, 90, 70), (300, 120, 60), (1300, 130, 64), (1420, 90, 74)):
        far.append(path(dome_d(x, 600 - 60, w, h, 1.05), fill=p["ink3"]))
        far.append(rect(x - w * 0.6, 540, w * 1.2, 62, fill=p["ink3"]))
    far.append(minaret(120, 602, 330, 22, p["ink3"], p["ink3"], p["ink3"]))
    far.append(minaret(1490, 602, 350, 22, p["ink3"], p["ink3"], p["ink3"]))
    body += g(*far, opacity=0.9)
    stroke = p["gold_pale"] if p["name"] == "dark" else None
    body += mosque(p, 800, 602, 1.0, "m", p["ink"], p["gold_mid"], p["window"], stroke=stroke)
    body += rect(0, 600, W, 100, fill=p["ink"])
    body += star_band(p, 612, 652, x0=44, x1=W - 44, color=p["gold_mid"], bg=p["ink"])
    body += frame(p)
    return document(W, H, body, defs, title="Mosque under a starry sky")


def banner_girih(p):
    """2. A field of girih stars around a twelve-pointed rosette."""
    defs = sky(p)
    defs += pattern_star8("pat", 140, p["pattern"], 3.5, star_fill=p["gold_light"],
                          cross_fill=p["ink2"], fill_op=0.35)
    defs += rad_grad("hole", 800, 350, 560, (0, "#000"), (0.45, "#000"), (0.8, "#fff"),
                     units="userSpaceOnUse")
    defs += el("mask", rect(0, 0, W, H, fill="url(#hole)"), id="holem",
               maskUnits="userSpaceOnUse", x=0.0, y=0.0, width=float(W), height=float(H))
    defs += rad_grad("halo", 800, 350, 330, (0, p["glow"], 0.9), (0.7, p["glow"], 0.35),
                     (1, p["glow"], 0), units="userSpaceOnUse")
    defs += rad_grad("disc", 800, 350, 250, (0, p["sky_top"]), (1, p["sky_mid"]),
                     units="userSpaceOnUse")
    body = rect(0, 0, W, H, fill="url(#sky)")
    body += rect(0, 0, W, H, fill="url(#pat)", opacity=min(1.0, p["pattern_op"] * 2.6),
                 mask="url(#holem)")
    body += circle(800, 350, 330, fill="url(#halo)")
    cx, cy = 800, 350
    med = [
        circle(cx, cy, 236, fill="url(#disc)", stroke=p["gold"], stroke_width=6),
        circle(cx, cy, 222, fill="none", stroke=p["gold_mid"], stroke_width=3),
        polygon(star_n_k(cx, cy, 216, 12, 4), fill=p["ink2"], fill_opacity=0.22,
                stroke=p["gold"], stroke_width=4.5, stroke_linejoin="round"),
        polygon(star_n_k(cx, cy, 216, 12, 4, -75), fill="none", stroke=p["gold_mid"],
                stroke_width=3, stroke_linejoin="round"),
        polygon(star_points(cx, cy, 138, 96, 12), fill=p["gold_light"], stroke=p["gold"],
                stroke_width=4, stroke_linejoin="round"),
        polygon(star8(cx, cy, 92, -90 + 22.5), fill=p["ink2"], stroke=p["gold"],
                stroke_width=4),
        polygon(star8(cx, cy, 56), fill=p["ink"], stroke=p["gold_light"], stroke_width=3),
        circle(cx, cy, 22, fill=p["gold_light"], stroke=p["gold"], stroke_width=3),
    ]
    # twelve small drops between the rosette and the outer star
    for i in range(12):
        a = math.radians(-90 + 15 + i * 30)
        x, y = cx + 172 * math.cos(a), cy + 172 * math.sin(a)
        med.append(circle(x, y, 11, fill=p["gold_mid"]))
    body += g(*med)
    # side medallions
    for x in (330, 1270):
        body += polygon(star8(x, cy, 118), fill=p["sky_top"], stroke=p["gold"], stroke_width=5)
        body += polygon(star8(x, cy, 80, -90 + 22.5), fill=p["ink2"], fill_opacity=0.85,
                        stroke=p["gold_mid"], stroke_width=3)
        body += polygon(star_points(x, cy, 46, 30, 8, -90), fill=p["gold_light"],
                        stroke=p["gold"], stroke_width=3)
        body += circle(x, cy, 12, fill=p["gold"])
    body += star_band(p, 52, 96, x0=44, x1=W - 44, color=p["gold_mid"], bg=p["sky_top"])
    body += star_band(p, 604, 648, x0=44, x1=W - 44, color=p["gold_mid"], bg=p["sky_top"])
    body += frame(p)
    return document(W, H, body, defs, title="Girih star field")


def open_book(p, cx, spine_y, half_w, page_h):
    """Open book lying on a folding stand (rahle), seen from the front."""
    top = spine_y - page_h
    parts = []
    # stand: two crossed boards
    wood = p["ink2"] if p["name"] == "light" else "#3A2F14"
    wood_dark = p["ink"] if p["name"] == "light" else "#241D0B"
    parts.append(path(d_poly([(cx - half_w * 0.95, spine_y + 24), (cx - half_w * 0.8, spine_y + 6),
                              (cx + half_w * 0.62, spine_y + 122), (cx + half_w * 0.46, spine_y + 136)]),
                      fill=wood_dark, stroke=p["gold_mid"], stroke_width=3, stroke_linejoin="round"))
    parts.append(path(d_poly([(cx + half_w * 0.95, spine_y + 24), (cx + half_w * 0.8, spine_y + 6),
                              (cx - half_w * 0.62, spine_y + 122), (cx - half_w * 0.46, spine_y + 136)]),
                      fill=wood, stroke=p["gold_mid"], stroke_width=3, stroke_linejoin="round"))
    parts.append(polygon(star8(cx, spine_y + 74, 22), fill=p["gold_mid"]))
    # cover under the pages
    parts.append(path(f"M{cx - half_w - 14},{top + 26} Q{cx - half_w * 0.5},{top - 6} {cx},{top + 30} "
                      f"Q{cx + half_w * 0.5},{top - 6} {cx + half_w + 14},{top + 26} "
                      f"L{cx + half_w + 14},{spine_y + 18} Q{cx + half_w * 0.5},{spine_y - 4} {cx},{spine_y + 26} "
                      f"Q{cx - half_w * 0.5},{spine_y - 4} {cx - half_w - 14},{spine_y + 18} Z",
                      fill=p["ink"] if p["name"] == "light" else "#1C3A31",
                      stroke=p["gold_mid"], stroke_width=3))
    # page stacks
    for side in (-1, 1):
        edge = cx + side * half_w
        d = (f"M{cx},{top + 22} Q{cx + side * half_w * 0.45},{top - 22} {edge},{top + 8} "
             f"L{edge},{spine_y} Q{cx + side * half_w * 0.45},{spine_y - 30} {cx},{spine_y + 12} Z")
        parts.append(path(d, fill=p["paper"], stroke=p["paper_edge"], stroke_width=3))
        # text lines following the page curve
        for k in range(9):
            t = 0.14 + k * 0.085
            y_a = top + 22 + (spine_y + 12 - top - 22) * t
            y_e = top + 8 + (spine_y - top - 8) * t
            sx = cx + side * 34
            ex = edge - side * 34
            mx = cx + side * half_w * 0.45
            my = (y_a + y_e) / 2 - 30 * (1 - t * 0.2)
            parts.append(path(f"M{sx},{y_a - 4} Q{mx},{my} {ex},{y_e}", fill="none",
                              stroke=p["text_line"], stroke_width=4, stroke_linecap="round",
                              stroke_dasharray=("46 10 80 12 30 10" if k % 2 else "70 12 38 10 54 12")))
        # verse marker and page ornament
        parts.append(circle(cx + side * half_w * 0.52, top + page_h * 0.52, 9, fill=p["gold_mid"]))
        parts.append(path(f"M{cx + side * 30},{top + 36} Q{cx + side * half_w * 0.45},{top - 4} "
                          f"{edge - side * 30},{top + 26}", fill="none", stroke=p["gold_mid"],
                          stroke_width=5))
    parts.append(line(cx, top + 24, cx, spine_y + 10, stroke=p["paper_edge"], stroke_width=4))
    return g(*parts)


def banner_book(p):
    """3. The open Book on its stand, with light rising behind it."""
    defs, body = background(p, pattern_hex6("pat", 90, p["pattern"], 2.5), "pat",
                            fade_mask("fade", 80, 620), "fade")
    ray = p["gold_pale"] if p["name"] == "light" else p["glow"]
    defs += rad_grad("rays", 800, 470, 760, (0, ray, 0.8), (0.55, ray, 0.22),
                     (1, ray, 0), units="userSpaceOnUse")
    defs += rad_grad("halo", 800, 470, 380, (0, "#FFFBE6", 0.95), (0.5, p["glow"], 0.5),
                     (1, p["glow"], 0), units="userSpaceOnUse")
    rays = []
    n = 28
    for i in range(n):
        a0 = math.radians(180 + i * 180 / n + 1.5)
        a1 = math.radians(180 + (i + 0.5) * 180 / n + 1.5)
        rays.append(polygon([(800, 470), (800 + 900 * math.cos(a0), 470 + 900 * math.sin(a0)),
                             (800 + 900 * math.cos(a1), 470 + 900 * math.sin(a1))]))
    body += g(*rays, fill="url(#rays)")
    body += circle(800, 470, 380, fill="url(#halo)")
    body += el("text", "بِسْمِ ٱللَّهِ ٱلرَّحْمَٰنِ ٱلرَّحِيمِ", x=800.0, y=178.0,
               font_family=AMIRI, font_size=92, font_weight="bold", fill=p["gold"],
               text_anchor="middle", direction="rtl")
    body += open_book(p, 800, 455, 300, 190)
    body += rect(0, 640, W, 60, fill=p["ground"])
    body += star_band(p, 612, 652, x0=44, x1=W - 44, color=p["gold_mid"], op=0.9)
    body += frame(p)
    return document(W, H, body, defs, title="Open Book with light")


def banner_lanterns(p):
    """4. Three lanterns hanging under an arcade valance."""
    rng = random.Random(4)
    defs, body = background(p, pattern_hex6("pat", 100, p["pattern"], 3), "pat")
    body += scattered_stars(p, rng, 18, (80, 150, 1520, 600),
                            avoid=((400, 330, 170), (800, 300, 200), (1200, 380, 160)))
    # valance of small pointed arches along the top
    val = [rect(44, 44, W - 88, 40, fill=p["ink2"])]
    step = 64
    x = 44
    while x < W - 44 - 1:
        val.append(path(f"M{x},{84} A{step * 0.55},{step * 0.55} 0 0 0 {x + step / 2},{124} "
                        f"A{step * 0.55},{step * 0.55} 0 0 0 {x + step},{84} Z", fill=p["ink2"]))
        val.append(circle(x + step / 2, 98, 7, fill=p["gold_light"]))
        x += step
    body += g(*val)
    body += line(44, 60, W - 44, 60, stroke=p["gold_mid"], stroke_width=4)
    for cx, chain, s, uid in ((250, 70, 0.5, "l0"), (1360, 40, 0.55, "l4")):
        body += g(lantern(cx, 84, chain, s, p, uid, halo=False), opacity=0.55)
    for cx, chain, s, uid in ((470, 110, 0.82, "l1"), (800, 40, 1.05, "l2"), (1130, 150, 0.74, "l3")):
        body += lantern(cx, 84, chain, s, p, uid)
    body += star_band(p, 612, 652, x0=44, x1=W - 44, color=p["gold_mid"])
    body += frame(p)
    return document(W, H, body, defs, title="Lanterns")


def banner_arches(p):
    """5. An arcade of pointed arches opening onto light."""
    wall = p["ground"] if p["name"] == "light" else "#1E1B13"
    defs = sky(p)
    defs += pattern_star8("pat", 80, p["pattern"], 2.5)
    defs += lin_grad("open", 0, 0, 0, 1, (0, p["glow"]), (0.6, p["sky_top"]), (1, p["sky_low"]))
    defs += pattern_star8("jali", 54, p["gold_mid"], 3)
    body = rect(0, 0, W, H, fill=wall)
    body += rect(0, 0, W, H, fill="url(#pat)", opacity=p["pattern_op"] * 1.3)
    arches = [(800, 250, 130, 320), (520, 200, 210, 360), (1080, 200, 210, 360),
              (270, 170, 280, 400), (1330, 170, 280, 400)]
    base = 610
    for cx, w, apex, spring in arches:
        outer = pointed_arch_d(cx, base, w + 44, spring, apex - 30)
        inner = pointed_arch_d(cx, base, w, spring, apex)
        body += path(outer, fill=p["ink2"] if p["name"] == "light" else "#2C4E38")
        body += path(outer, fill="none", stroke=p["gold"], stroke_width=5)
        body += path(inner, fill="url(#open)", stroke=p["gold_mid"], stroke_width=4)
    # a distant skyline seen through the openings
    openings = "".join(path(pointed_arch_d(cx, base, w, spring, apex)) for cx, w, apex, spring in arches)
    body += el("clipPath", openings, id="openings")
    far = []
    for x, dw, dh in ((250, 90, 70), (560, 120, 90), (1050, 110, 84), (1340, 96, 72)):
        far.append(path(dome_d(x, base - 58, dw, dh, 1.05)))
        far.append(rect(x - dw * 0.65, base - 60, dw * 1.3, 60))
    far.append(rect(0, base - 34, W, 34))
    sky_fill = p["ink3"]
    body += g(g(*far, fill=sky_fill),
              minaret(330, base, 330, 22, sky_fill, sky_fill, sky_fill),
              minaret(1250, base, 360, 22, sky_fill, sky_fill, sky_fill),
              clip_path="url(#openings)", opacity=0.85)
    # lattice screen inside the central arch, low part
    cx, w, apex, spring = arches[0]
    body += el("clipPath", path(pointed_arch_d(cx, base, w, spring, apex)), id="c0")
    body += g(rect(cx - w / 2, 300, w, base - 300, fill="url(#jali)"), clip_path="url(#c0)",
              opacity=0.55)
    body += lantern(800, 170, 30, 0.42, p, "la")
    # side lamps as small eight-pointed stars over the smaller arches
    for cx, w, apex, spring in arches[1:]:
        body += polygon(star8(cx, apex - 70, 20), fill=p["gold_mid"])
    body += rect(0, base, W, H - base, fill=p["ink"] if p["name"] == "light" else "#100E07")
    body += star_band(p, base + 14, base + 54, x0=44, x1=W - 44, color=p["gold_mid"],
                      bg=p["ink"] if p["name"] == "light" else "#100E07")
    body += frame(p)
    return document(W, H, body, defs, title="Arcade of arches")


def banner_beads(p):
    """6. Prayer beads (tasbih) over a field of twelve-pointed rosettes."""
    defs, body = background(p, pattern_rosette12("pat", 150, p["pattern"], 3), "pat")
    bead_main = p["ink2"] if p["name"] == "light" else "#2C6A52"
    defs += rad_grad("bead", 0.35, 0.3, 0.75, (0, "#FFFFFF", 0.85), (0.25, bead_main),
                     (1, p["ink"] if p["name"] == "light" else "#123027"))
    defs += rad_grad("goldb", 0.35, 0.3, 0.75, (0, "#FFFBE6"), (0.35, p["gold_pale"]),
                     (1, p["gold"]))
    defs += rad_grad("halo", 0.5, 0.5, 0.5, (0, p["glow"], 0.8), (1, p["glow"], 0))
    body += circle(760, 330, 420, fill="url(#halo)")
    # medallion on the right
    mx, my = 1250, 350
    body += circle(mx, my, 190, fill=p["sky_top"], stroke=p["gold"], stroke_width=5)
    body += polygon(star_n_k(mx, my, 176, 12, 5), fill=p["ink2"], fill_opacity=0.2,
                    stroke=p["gold_mid"], stroke_width=4, stroke_linejoin="round")
    body += polygon(star8(mx, my, 92), fill=p["gold_light"], stroke=p["gold"], stroke_width=4)
    body += polygon(star8(mx, my, 56, -90 + 22.5), fill=p["ink2"], stroke=p["gold"], stroke_width=3)
    body += circle(mx, my, 16, fill=p["gold"])

    cx, cy, a, b, tilt = 700, 262, 330, 150, -8.0

    def loop(t):
        # a loop pinched towards the bottom, where the string is knotted
        x = a * math.sin(t) * (0.75 - 0.25 * math.cos(t))
        y = -b * math.cos(t)
        return rot(cx + x, cy + y, cx, cy, tilt)

    knot = loop(math.pi)
    beads = sample_curve(loop, math.pi + 0.2, 3 * math.pi - 0.2, 35)
    string = sample_curve(loop, math.pi, 3 * math.pi, 200)
    body += path(d_poly(string, close=False), fill="none", stroke=p["gold"], stroke_width=4)
    for i, (x, y) in enumerate(beads):
        if i in (0, 34):
            continue
        if i in (11, 23):
            body += ellipse(x, y, 20, 20, fill="url(#goldb)", stroke=p["gold"], stroke_width=2.5)
        else:
            body += circle(x, y, 19, fill="url(#bead)")
    # the long head bead (imame) and the tassel below the knot
    kx, ky = knot
    ang = -tilt
    head = []
    head.append(ellipse(kx, ky + 30, 17, 38, fill="url(#goldb)", stroke=p["gold"], stroke_width=3))
    head.append(circle(kx, ky + 82, 13, fill="url(#bead)"))
    tassel_top = ky + 96
    for k in range(-6, 7):
        head.append(path(f"M{kx},{tassel_top} Q{kx + k * 4},{tassel_top + 50} {kx + k * 8},{tassel_top + 108}",
                         fill="none", stroke=p["gold_mid"], stroke_width=4, stroke_linecap="round"))
    head.append(rect(kx - 14, tassel_top - 2, 28, 16, rx=5.0, fill=p["gold"]))
    body += g(*head, transform=f"rotate({ang * 0.3} {kx} {ky})")
    body += star_band(p, 612, 652, x0=44, x1=W - 44, color=p["gold_mid"])
    body += frame(p)
    return document(W, H, body, defs, title="Prayer beads")


def banner_crescent(p):
    """7. A crescent moon over a great dome."""
    rng = random.Random(7)
    defs, body = background(p, pattern_star8("pat", 110, p["pattern"], 3), "pat",
                            fade_mask("fade", 60, 420), "fade")
    defs += rad_grad("moon", 400, 220, 300, (0, p["glow"], 0.9), (0.4, p["glow"], 0.3),
                     (1, p["glow"], 0), units="userSpaceOnUse")
    dome_fill = p["ink2"] if p["name"] == "light" else "#163229"
    dome_dark = p["ink"] if p["name"] == "light" else "#0B1A14"
    defs += lin_grad("dome", 0, 0, 1, 0, (0, dome_fill), (0.35, dome_fill), (1, dome_dark))
    body += circle(400, 220, 300, fill="url(#moon)")
    body += scattered_stars(p, rng, 30, (70, 70, 1530, 420),
                            avoid=((400, 220, 190), (1080, 330, 330)))
    body += path(crescent_d(400, 220, 120, 104, 52, -20), fill=p["gold_mid"])
    body += polygon(star8(515, 165, 20), fill=p["gold_mid"])
    # far minaret and small domes
    body += minaret(500, 620, 330, 34, p["ink3"], p["ink3"], p["ink3"])
    body += path(dome_d(300, 560, 130, 90), fill=p["ink3"])
    body += rect(225, 558, 150, 62, fill=p["ink3"])
    # the great dome
    cx, base, w, h = 1080, 520, 540, 330
    body += path(dome_d(cx, base, w, h, 1.1), fill="url(#dome)", stroke=p["gold_mid"],
                 stroke_width=4)
    net = []
    for k in (0.22, 0.45, 0.68, 0.88):
        net.append(path(dome_d(cx, base, w * k, h, 1.1), fill="none"))
    for frac in (0.22, 0.42, 0.62):
        yy = base - h * frac
        half = (w / 2) * (1.06 - frac * 0.55)
        net.append(path(f"M{cx - half},{yy} Q{cx},{yy + 26} {cx + half},{yy}", fill="none"))
    body += g(*net, stroke=p["gold_pale"], stroke_width=3, stroke_opacity=0.55)
    # band of stars at the foot of the dome
    body += rect(cx - w / 2 - 10, base - 6, w + 20, 34, fill=p["gold_mid"])
    for i in range(9):
        body += polygon(star8(cx - w / 2 + 30 + i * (w - 60) / 8, base + 11, 12), fill=dome_dark)
    body += finial(cx, base - h + 4, 118, p["gold_mid"])
    # drum with windows
    body += rect(cx - w / 2, base + 28, w, 92, fill=dome_dark)
    body += arch_windows([cx - 210 + i * 70 for i in range(7)], base + 110, 30, base + 66,
                         base + 42, p["window"])
    body += rect(0, 610, W, 90, fill=dome_dark)
    body += star_band(p, 614, 654, x0=44, x1=W - 44, color=p["gold_mid"], bg=dome_dark)
    body += frame(p)
    return document(W, H, body, defs, title="Crescent over a dome")


BANNERS = [banner_mosque, banner_girih, banner_book, banner_lanterns, banner_arches,
           banner_beads, banner_crescent]

"""Small helpers for writing SVG by hand: elements, numbers and the
geometric shapes (stars, arches, domes, crescents) that the pictures share.

Standard library only.
"""
import math


def num(v):
    """Short decimal text for a coordinate."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("", "-0") else s


def _attr_name(key):
    if key.endswith("_"):
        key = key[:-1]
    return key.replace("__", ":").replace("_", "-")


def _attrs(a):
    out = []
    for k, v in a.items():
        if v is None:
            continue
        if isinstance(v, float):
            v = num(v)
        out.append(f'{_attr_name(k)}="{v}"')
    return (" " + " ".join(out)) if out else ""


def el(name, *children, **a):
    body = "".join(c for c in children if c)
    if body:
        return f"<{name}{_attrs(a)}>{body}</{name}>"
    return f"<{name}{_attrs(a)}/>"


def g(*children, **a):
    return el("g", *children, **a)


def pts(points):
    return " ".join(f"{num(x)},{num(y)}" for x, y in points)


def polygon(points, **a):
    return el("polygon", points=pts(points), **a)


def polyline(points, **a):
    return el("polyline", points=pts(points), **a)


def path(d, **a):
    return el("path", d=d, **a)


def circle(cx, cy, r, **a):
    return el("circle", cx=float(cx), cy=float(cy), r=float(r), **a)


def ellipse(cx, cy, rx, ry, **a):
    return el("ellipse", cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry), **a)


def rect(x, y, w, h, **a):
    return el("rect", x=float(x), y=float(y), width=float(w), height=float(h), **a)


def line(x1, y1, x2, y2, **a):
    return el("line", x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2), **a)


def stops(*pairs):
    """Gradient stops from (offset, colour[, opacity]) tuples."""
    out = []
    for p in pairs:
        off, col = p[0], p[1]
        op = p[2] if len(p) > 2 else None
        out.append(el("stop", offset=float(off), stop_color=col,
                      stop_opacity=(float(op) if op is not None else None)))
    return "".join(out)


def lin_grad(gid, x1, y1, x2, y2, *pairs, units="objectBoundingBox"):
    return el("linearGradient", stops(*pairs), id=gid, x1=float(x1), y1=float(y1),
              x2=float(x2), y2=float(y2), gradientUnits=units)


def rad_grad(gid, cx, cy, r, *pairs, units="objectBoundingBox", fx=None, fy=None):
    return el("radialGradient", stops(*pairs), id=gid, cx=float(cx), cy=float(cy),
              r=float(r), fx=(float(fx) if fx is not None else None),
              fy=(float(fy) if fy is not None else None), gradientUnits=units)


def document(w, h, body, defs="", width=None, height=None, title=None, stretch=False):
    par = ' preserveAspectRatio="none"' if stretch else ""
    head = (f'<svg xmlns="http://www.w3.org/2000/svg" version="1.1" '
            f'width="{num(width or w)}" height="{num(height or h)}" '
            f'viewBox="0 0 {num(w)} {num(h)}"{par}>')
    t = f"<title>{title}</title>" if title else ""
    d = f"<defs>{defs}</defs>" if defs else ""
    return f'<?xml version="1.0" encoding="UTF-8"?>\n{head}{t}{d}{body}</svg>\n'


# ----------------------------------------------------------------- geometry

def rot(x, y, cx, cy, deg):
    a = math.radians(deg)
    dx, dy = x - cx, y - cy
    return cx + dx * math.cos(a) - dy * math.sin(a), cy + dx * math.sin(a) + dy * math.cos(a)


def star_points(cx, cy, r_out, r_in, n, rot_deg=-90.0):
    """Alternating outer and inner vertices of an n-pointed star."""
    out = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot_deg + i * 180.0 / n)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def regular(cx, cy, r, n, rot_deg=-90.0):
    return [(cx + r * math.cos(math.radians(rot_deg + i * 360.0 / n)),
             cy + r * math.sin(math.radians(rot_deg + i * 360.0 / n))) for i in range(n)]


def khatam_inner(r_out):
    """Inner radius of the outline of two squares laid at 45 degrees."""
    return r_out * math.cos(math.radians(45)) / math.cos(math.radians(22.5))


def star8(cx, cy, r, rot_deg=-90.0):
    """The eight-pointed star of two squares (outline)."""
    return star_points(cx, cy, r, khatam_inner(r), 8, rot_deg)


def star_n_k(cx, cy, r, n, k, rot_deg=-90.0):
    """Outline of the star polygon {n/k}: the outer tips and the points where
    neighbouring edges cross."""
    r_in = r * math.cos(math.pi * k / n) / math.cos(math.pi * (k - 1) / n)
    return star_points(cx, cy, r, r_in, n, rot_deg)


def d_poly(points, close=True):
    s = "M" + " L".join(f"{num(x)},{num(y)}" for x, y in points)
    return s + (" Z" if close else "")


def pointed_arch_d(cx, base_y, w, spring_y, apex_y, close=True):
    """A pointed (two-centred) arch: straight jambs from base_y up to
    spring_y, then two circular arcs meeting at the apex."""
    x0, x1 = cx - w / 2, cx + w / 2
    # radius of a circle through (x0, spring_y) and (cx, apex_y) centred on
    # the spring line to the right of x0
    h = spring_y - apex_y
    half = w / 2
    if h <= half:
        raise ValueError("a pointed arch needs its rise above half its width")
    r = (half * half + h * h) / (2 * half)
    d = (f"M{num(x0)},{num(base_y)} L{num(x0)},{num(spring_y)} "
         f"A{num(r)},{num(r)} 0 0 1 {num(cx)},{num(apex_y)} "
         f"A{num(r)},{num(r)} 0 0 1 {num(x1)},{num(spring_y)} "
         f"L{num(x1)},{num(base_y)}")
    return d + (" Z" if close else "")


def ogee_arch_d(cx, base_y, w, spring_y, apex_y):
    """An ogee (keel) arch used for mihrab niches."""
    x0, x1 = cx - w / 2, cx + w / 2
    h = spring_y - apex_y
    return (f"M{num(x0)},{num(base_y)} L{num(x0)},{num(spring_y)} "
            f"C{num(x0)},{num(spring_y - h * 0.62)} {num(cx - w * 0.12)},{num(apex_y + h * 0.42)} "
            f"{num(cx)},{num(apex_y)} "
            f"C{num(cx + w * 0.12)},{num(apex_y + h * 0.42)} {num(x1)},{num(spring_y - h * 0.62)} "
            f"{num(x1)},{num(spring_y)} L{num(x1)},{num(base_y)} Z")


def dome_d(cx, base_y, w, h, bulge=1.12):
    """An onion dome standing on base_y, w wide at its base, h high."""
    x0, x1 = cx - w / 2, cx + w / 2
    b = w / 2 * bulge
    return (f"M{num(x0)},{num(base_y)} "
            f"C{num(cx - b * 1.08)},{num(base_y - h * 0.38)} {num(cx - b * 0.82)},{num(base_y - h * 0.78)} "
            f"{num(cx - w * 0.06)},{num(base_y - h * 0.94)} "
            f"L{num(cx)},{num(base_y - h)} L{num(cx + w * 0.06)},{num(base_y - h * 0.94)} "
            f"C{num(cx + b * 0.82)},{num(base_y - h * 0.78)} {num(cx + b * 1.08)},{num(base_y - h * 0.38)} "
            f"{num(x1)},{num(base_y)} Z")


def crescent_d(cx, cy, R, r, d, angle_deg=0.0):
    """Crescent: the disc (cx, cy, R) less a disc of radius r moved by d
    towards angle_deg (0 = to the right)."""
    x = (R * R - r * r + d * d) / (2 * d)
    y = math.sqrt(max(R * R - x * x, 0.0))
    p1 = rot(cx + x, cy - y, cx, cy, angle_deg)
    p2 = rot(cx + x, cy + y, cx, cy, angle_deg)
    large_inner = 1 if x - d > 0 else 0
    return (f"M{num(p1[0])},{num(p1[1])} A{num(R)},{num(R)} 0 1 0 {num(p2[0])},{num(p2[1])} "
            f"A{num(r)},{num(r)} 0 {large_inner} 1 {num(p1[0])},{num(p1[1])} Z")


def ring_d(cx, cy, r_out, r_in):
    """An annulus as one path (even-odd)."""
    def circ(r):
        return (f"M{num(cx - r)},{num(cy)} A{num(r)},{num(r)} 0 1 0 {num(cx + r)},{num(cy)} "
                f"A{num(r)},{num(r)} 0 1 0 {num(cx - r)},{num(cy)} Z")
    return circ(r_out) + " " + circ(r_in)


def rounded_rect_d(x, y, w, h, r):
    return (f"M{num(x + r)},{num(y)} H{num(x + w - r)} A{num(r)},{num(r)} 0 0 1 {num(x + w)},{num(y + r)} "
            f"V{num(y + h - r)} A{num(r)},{num(r)} 0 0 1 {num(x + w - r)},{num(y + h)} "
            f"H{num(x + r)} A{num(r)},{num(r)} 0 0 1 {num(x)},{num(y + h - r)} "
            f"V{num(y + r)} A{num(r)},{num(r)} 0 0 1 {num(x + r)},{num(y)} Z")


def sample_curve(fn, t0, t1, count, dense=2000):
    """count points spaced evenly by arc length along fn(t), t0..t1."""
    ts = [t0 + (t1 - t0) * i / dense for i in range(dense + 1)]
    ps = [fn(t) for t in ts]
    acc = [0.0]
    for a, b in zip(ps, ps[1:]):
        acc.append(acc[-1] + math.dist(a, b))
    total = acc[-1]
    out = []
    j = 0
    for i in range(count):
        target = total * i / (count - 1) if count > 1 else 0
        while j < len(acc) - 2 and acc[j + 1] < target:
            j += 1
        seg = acc[j + 1] - acc[j] or 1.0
        f = (target - acc[j]) / seg
        out.append((ps[j][0] + (ps[j + 1][0] - ps[j][0]) * f,
                    ps[j][1] + (ps[j + 1][1] - ps[j][1]) * f))
    return out

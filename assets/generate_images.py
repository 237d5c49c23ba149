#!/usr/bin/python3
"""Generates the six embedded PNG images of T-ORVA.

    assets/generate_images.py [output-folder [group ...]]

It runs with the system's Python 3 and Debian's python3-numpy and python3-pil.

Groups are bg, knob, logo and nave; without any, all six images are made.

Everything is procedural: numpy noise with fixed seeds, shapes rasterised
with Pillow, and the logo lettering set in a DejaVu face from Debian's
fonts-dejavu-core package. Running it again gives byte-identical files.
Each image is checked for size, mode and overall level before it is saved.
"""

import os
import sys
import time

try:
    import numpy as np
    from PIL import Image, ImageDraw, ImageFont
except ImportError as error:
    sys.exit("generate_images.py needs numpy and Pillow (Debian packages "
             "python3-numpy and python3-pil): %s" % error)

HERE = os.path.dirname(os.path.abspath(__file__))

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_PACKAGE = "fonts-dejavu-core"


# ---------------------------------------------------------------------------
# Small numeric helpers
# ---------------------------------------------------------------------------

def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def _blur_axis(a, sigma, axis):
    radius = int(3.0 * sigma + 0.5)
    if radius < 1:
        return a
    k = np.arange(-radius, radius + 1, dtype=np.float64)
    kernel = np.exp(-0.5 * (k / sigma) ** 2)
    kernel /= kernel.sum()
    pad = [(0, 0)] * a.ndim
    pad[axis] = (radius, radius)
    p = np.pad(a, pad, mode="reflect")
    n = p.shape[axis]
    size = 1
    while size < n + 2 * radius + 1:
        size *= 2
    fp = np.fft.rfft(p, n=size, axis=axis)
    kf = np.fft.rfft(kernel, n=size)
    shape = [1] * a.ndim
    shape[axis] = kf.shape[0]
    out = np.fft.irfft(fp * kf.reshape(shape), n=size, axis=axis)
    sl = [slice(None)] * a.ndim
    sl[axis] = slice(2 * radius, 2 * radius + a.shape[axis])
    return out[tuple(sl)]


def blur(a, sigma):
    """Gaussian blur of a 2-D float array (reflecting edges)."""
    if sigma <= 0:
        return a.astype(np.float32)
    out = _blur_axis(a.astype(np.float64), sigma, 0)
    out = _blur_axis(out, sigma, 1)
    return out.astype(np.float32)


def value_noise(rng, h, w, cell):
    """Smooth noise of unit-ish variance with features about `cell` pixels."""
    cell = max(1.0, float(cell))
    gh = int(h / cell) + 4
    gw = int(w / cell) + 4
    g = rng.standard_normal((gh, gw)).astype(np.float32)
    big = Image.fromarray(g, "F").resize(
        (int(round(gw * cell)), int(round(gh * cell))), Image.BICUBIC)
    a = np.asarray(big, dtype=np.float32)
    off = int(cell)
    return a[off:off + h, off:off + w].copy()


def fbm(rng, h, w, cell, octaves=5, gain=0.5, lacunarity=2.0):
    total = np.zeros((h, w), np.float32)
    amp = 1.0
    norm = 0.0
    for _ in range(octaves):
        total += amp * value_noise(rng, h, w, cell)
        norm += amp
        amp *= gain
        cell /= lacunarity
        if cell < 1.0:
            break
    return total / norm


def warped_voronoi(rng, h, w, cell, warp, warp_cell):
    """Distance to the nearest Voronoi edge (cracked-plate pattern), pixels.

    Seeds sit on a jittered grid; the lookup coordinates are displaced by
    smooth noise so the edges wander like real fractures.
    """
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    wx = xx + warp * fbm(rng, h, w, warp_cell, 4)
    wy = yy + warp * fbm(rng, h, w, warp_cell, 4)
    m = 2 + int(warp / cell) + 1
    gh = int(h / cell) + 2 * m + 1
    gw = int(w / cell) + 2 * m + 1
    jitter = rng.random((gh, gw, 2)).astype(np.float32)
    cy = np.floor(wy / cell).astype(np.int32)
    cx = np.floor(wx / cell).astype(np.int32)
    best1 = np.full((h, w), 1e9, np.float32)
    best2 = np.full((h, w), 1e9, np.float32)
    id1 = np.zeros((h, w), np.int32)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            gy = np.clip(cy + dy + m, 0, gh - 1)
            gx = np.clip(cx + dx + m, 0, gw - 1)
            py = (gy - m + jitter[gy, gx, 0]) * cell
            px = (gx - m + jitter[gy, gx, 1]) * cell
            d = np.sqrt((wx - px) ** 2 + (wy - py) ** 2)
            closer = d < best1
            best2 = np.where(closer, best1, np.minimum(best2, d))
            best1 = np.where(closer, d, best1)
            id1 = np.where(closer, gy * gw + gx, id1)
    return 0.5 * (best2 - best1), id1


def crack_walks(rng, h, w, count, length, step, wander, branch_p,
                width0, min_width=0.6, starts=None):
    """Branching, jagged crack polylines: a list of (points, widths)."""
    cracks = []
    queue = []
    for i in range(count):
        if starts is not None:
            x, y = starts[i]
        else:
            x, y = rng.random() * w, rng.random() * h
        ang = rng.random() * 2.0 * np.pi
        queue.append((x, y, ang, width0 * (0.6 + 0.4 * rng.random()), length))
    while queue:
        x, y, ang, wd, ln = queue.pop(0)
        pts = [(x, y)]
        wds = [max(min_width, wd * 0.3)]
        n = int(ln / step)
        for k in range(n):
            ang += rng.normal(0.0, wander)
            x += np.cos(ang) * step
            y += np.sin(ang) * step
            t = (k + 1) / n
            pts.append((x, y))
            # Thin at both ends, widest a little after the start.
            taper = min(1.0, 0.3 + 3.0 * t) * (1.0 - t) ** 0.6
            wds.append(max(min_width, wd * taper))
            if rng.random() < branch_p and ln > 6 * step:
                side = 1.0 if rng.random() < 0.5 else -1.0
                queue.append((x, y, ang + side * (0.5 + 0.6 * rng.random()),
                              wds[-1] * 0.7, ln * (0.25 + 0.35 * rng.random())))
        cracks.append((pts, wds))
    return cracks


def draw_cracks(h, w, cracks, scale=1.0, value=255):
    """Rasterises crack polylines into a float mask 0..1 (supersampled)."""
    ss = 2
    im = Image.new("L", (w * ss, h * ss), 0)
    dr = ImageDraw.Draw(im)
    for pts, wds in cracks:
        for i in range(len(pts) - 1):
            (x0, y0), (x1, y1) = pts[i], pts[i + 1]
            wd = max(1, int(round(wds[i] * scale * ss)))
            dr.line([(x0 * ss, y0 * ss), (x1 * ss, y1 * ss)], fill=value,
                    width=wd)
            if wd > 2:
                r = wd / 2.0
                dr.ellipse([x1 * ss - r, y1 * ss - r, x1 * ss + r, y1 * ss + r],
                           fill=value)
    im = im.resize((w, h), Image.BOX)
    return np.asarray(im, dtype=np.float32) / 255.0


def to_u8(a):
    return np.clip(np.rint(a), 0, 255).astype(np.uint8)


def save_png(img, path, colour_type):
    """Saves an optimised PNG and checks its colour type and file size."""
    img.save(path, format="PNG", optimize=True)
    with open(path, "rb") as f:
        head = f.read(26)
    assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[24] == 8, path
    assert head[25] == colour_type, (path, head[25])
    assert os.path.getsize(path) < 2_000_000, path


# ---------------------------------------------------------------------------
# Background: shared fracture network for stone and veins
# ---------------------------------------------------------------------------

BG_W, BG_H = 916, 1226


def background_fractures():
    rng = np.random.default_rng(0x5701E)
    h, w = BG_H, BG_W
    edge, cell_id = warped_voronoi(rng, h, w, cell=170.0, warp=38.0,
                                   warp_cell=160.0)
    # Not every plate boundary is open: a smooth mask keeps some and lets
    # others fade out, so the network reads as fractures, not as tiles.
    keep = smoothstep(-0.15, 0.35, fbm(rng, h, w, 260.0, 3))
    # Width varies along the cracks.
    wvar = 0.6 + 0.8 * smoothstep(-0.6, 0.6, fbm(rng, h, w, 90.0, 3))
    plates = np.exp(-(edge / (1.1 * wvar)) ** 2) * keep
    walks = crack_walks(rng, h, w, count=14, length=520.0, step=7.0,
                        wander=0.33, branch_p=0.05, width0=4.2)
    walk_mask = draw_cracks(h, w, walks)
    fine = crack_walks(rng, h, w, count=40, length=140.0, step=4.0,
                       wander=0.45, branch_p=0.04, width0=1.4, min_width=0.5)
    fine_mask = draw_cracks(h, w, fine)
    return {
        "edge": edge, "keep": keep, "plates": plates, "walks": walk_mask,
        "fine": fine_mask, "cell": cell_id, "rng": rng,
    }


def make_bg_stone(fr):
    rng = np.random.default_rng(0xB5_70E)
    h, w = BG_H, BG_W
    base = 9.0 + 3.2 * fbm(rng, h, w, 220.0, 6)
    # Slightly different tone per plate, like separate slabs.
    plate_tone = (fr["cell"] * 2654435761 % 1000).astype(np.float32) / 1000.0
    base += 1.4 * (plate_tone - 0.5)
    grain = 1.3 * rng.standard_normal((h, w)).astype(np.float32)
    grain = blur(grain, 0.6) * 1.6
    speck = (rng.random((h, w)) > 0.9965).astype(np.float32)
    speck = blur(speck, 0.7) * 30.0
    pits = smoothstep(0.45, 1.1, fbm(rng, h, w, 9.0, 3)) * 2.5
    v = base + grain + speck - pits

    lines = np.clip(0.7 * fr["plates"] + 0.6 * fr["walks"]
                    + 0.45 * fr["fine"], 0, 1)
    # A crack is a dark slit with a pale broken lip on one side.
    lip = np.roll(np.roll(lines, -1, axis=0), -1, axis=1)
    shade = blur(lines, 2.2)
    v = v - 5.0 * shade + 20.0 * lip * (1.0 - 0.5 * lines) - 6.0 * lines
    v = np.maximum(v, 1.0)
    r = v * 0.97
    g = v * 0.98
    b = v * 1.13 + 0.6
    rgba = np.dstack([to_u8(r), to_u8(g), to_u8(b),
                      np.full((h, w), 255, np.uint8)])
    return Image.fromarray(rgba, "RGBA")


def make_bg_veins(fr):
    rng = np.random.default_rng(0x7E1_45)
    h, w = BG_H, BG_W
    core = np.clip(0.9 * fr["plates"] + 1.0 * fr["walks"]
                   + 0.55 * fr["fine"], 0, 1)
    # Heat varies along the veins: hot stretches and cooler ones.
    heat = 0.35 + 0.65 * smoothstep(-0.5, 0.6, fbm(rng, h, w, 130.0, 4))
    halo = blur(core, 2.5) * 1.6 + blur(core, 9.0) * 1.7 + blur(core, 26.0) * 1.2
    haze = 16.0 + 9.0 * fbm(rng, h, w, 300.0, 4)
    a = 255.0 * np.clip(core * heat, 0, 1) * 0.95
    a += 100.0 * np.clip(halo * heat, 0, 1.5)
    a += haze
    alpha = to_u8(a)
    rgba = np.dstack([np.full((h, w), 255, np.uint8),
                      np.full((h, w), 20, np.uint8),
                      np.full((h, w), 20, np.uint8), alpha])
    return Image.fromarray(rgba, "RGBA")



# ---------------------------------------------------------------------------
# Knob faces
# ---------------------------------------------------------------------------

def _normals(hgt, px_per_unit):
    gy, gx = np.gradient(hgt * px_per_unit)
    inv = 1.0 / np.sqrt(gx * gx + gy * gy + 1.0)
    return -gx * inv, -gy * inv, inv


def _metal_light(nx, ny, nz):
    """Metal shading that hardly depends on the face's rotation.

    The face turns with the value, so most of the light is a ring around
    the viewer (it depends only on how far a normal tilts); a weak key light
    from the upper left adds some modelling.
    """
    tilt = np.degrees(np.arccos(np.clip(nz, -1.0, 1.0)))
    band = (0.38 + 0.62 * np.exp(-((tilt - 22.0) / 9.0) ** 2)
            - 0.25 * smoothstep(30.0, 50.0, tilt)
            + 0.12 * smoothstep(55.0, 75.0, tilt))
    key = np.clip((-0.42 * nx - 0.55 * ny + 0.72 * nz), 0.0, 1.0)
    spec = np.clip(-0.42 * nx - 0.55 * ny + 0.72 * nz, 0, 1)
    return band * 0.78 + 0.32 * key, spec ** 24


def make_knob(size, seed, teeth, bold, veins):
    ss = 2
    n = size * ss
    half = n / 2.0
    rng = np.random.default_rng(seed)
    c = (np.arange(n, dtype=np.float32) + 0.5 - half) / half
    y, x = np.meshgrid(c, c, indexing="ij")
    r = np.sqrt(x * x + y * y)
    th = np.arctan2(x, -y)  # 0 at twelve o'clock, clockwise
    aa = 1.5 / half

    # --- geometry (radii in units of the face radius) ---
    r_stone = 0.585
    r_ring_in = 0.635
    r_ring_out = 0.80
    r_base = 0.815
    r_tip = 0.985
    phase = th * teeth / (2.0 * np.pi)
    a = phase - np.floor(phase) - 0.5           # -0.5..0.5 across a tooth
    # Spikes with slightly hollow flanks and needle tips.
    prof = np.clip(1.0 - np.abs(a) / 0.5, 0.0, 1.0) ** 1.55
    r_out = r_base + (r_tip - r_base) * prof
    cover = np.clip((np.maximum(r_out, r_ring_out + 0.012) - r) / aa + 0.5,
                    0.0, 1.0)

    # --- stone height and cracks ---
    stone_n = fbm(rng, n, n, 0.16 * half, 5)
    edge, cell = warped_voronoi(rng, n, n, 0.30 * half, 0.05 * half,
                                0.25 * half)
    edge = edge / half
    keep = smoothstep(-0.3, 0.3, fbm(rng, n, n, 0.5 * half, 3))
    hair = np.exp(-(edge / (0.006 * bold)) ** 2) * keep
    starts = []
    for k in range(veins):
        ang = 2.0 * np.pi * (k + 0.6 * rng.random()) / veins
        rad = (0.18 + 0.30 * rng.random()) * half
        starts.append((half + rad * np.sin(ang), half - rad * np.cos(ang)))
    walks = crack_walks(rng, n, n, count=veins, length=0.55 * half,
                        step=0.022 * half, wander=0.30, branch_p=0.08,
                        width0=0.026 * half * bold, min_width=0.007 * half * bold,
                        starts=starts)
    vein = draw_cracks(n, n, walks)
    groove = np.clip(vein + hair, 0.0, 1.0)
    vein = np.clip(vein + 0.30 * hair, 0.0, 1.0)
    heat = 0.45 + 0.55 * smoothstep(-0.5, 0.5, fbm(rng, n, n, 0.2 * half, 3))
    heat = heat * (0.35 + 0.65 * smoothstep(0.08, 0.40, r))
    plate_tone = ((cell * 2654435761) % 997).astype(np.float32) / 997.0

    h_stone = -0.055 + 0.010 * stone_n - 0.012 * blur(groove, 0.01 * half)
    t_in = smoothstep(r_stone, r_ring_in, r)
    tr = np.clip((r - r_ring_in) / (r_ring_out - r_ring_in), 0, 1)
    # Two rounded lips with a shallow channel for the bolts between them.
    h_ring = (0.030 + 0.016 * np.sin(np.pi * tr)
              - 0.010 * smoothstep(0.22, 0.34, tr) * smoothstep(0.78, 0.66, tr))
    hgt = h_stone * (1 - t_in) + h_ring * t_in
    lip = smoothstep(r_ring_out - 0.01, r_ring_out + 0.012, r)
    spike_h = 0.30 * np.maximum(r_out - r, 0.0)
    hgt = hgt * (1 - lip) + np.minimum(spike_h, 0.055) * lip

    # Bolts on the ring.
    bolts = 8 if teeth >= 16 else 6
    r_bolt_c = 0.5 * (r_ring_in + r_ring_out) + 0.005
    bolt_r = 0.036 * (1.15 if bold > 1 else 1.0)
    for k in range(bolts):
        ang = (k + 0.5) * 2.0 * np.pi / bolts
        bx = np.sin(ang) * r_bolt_c
        by = -np.cos(ang) * r_bolt_c
        d = np.sqrt((x - bx) ** 2 + (y - by) ** 2) / bolt_r
        dome = np.sqrt(np.clip(1.0 - d * d, 0.0, 1.0))
        hgt = np.maximum(hgt, np.where(d < 1.0, 0.04 + 0.022 * dome, -1.0))

    nx, ny, nz = _normals(hgt, half)
    ao = np.clip(1.0 - 14.0 * np.maximum(blur(hgt, 0.03 * half) - hgt, 0.0),
                 0.35, 1.0)

    # --- metal ---
    ring_bins = rng.standard_normal(4096).astype(np.float32)
    ring_bins = np.convolve(ring_bins, np.ones(3) / 3.0, mode="same")
    brushed = np.interp(r * 2000.0, np.arange(4096), ring_bins)
    grime = smoothstep(0.0, 1.2, fbm(rng, n, n, 0.035 * half, 4))
    band, spec = _metal_light(nx, ny, nz)
    metal = (0.50 + 0.05 * brushed - 0.08 * grime) * band + 0.55 * spec
    metal_rgb = np.dstack([metal * 0.95, metal * 0.96, metal * 1.02])
    # The inner bevel catches the red light of the veins.
    red_rim = np.exp(-((r - (r_stone + 0.02)) / 0.03) ** 2) * 0.22
    metal_rgb[..., 0] += red_rim
    metal_rgb[..., 1] += red_rim * 0.12

    # --- spikes: darker forged iron, bright ridges and tips ---
    ridge = np.exp(-(a / 0.045) ** 2) * lip
    spike_v = band * (0.40 + 0.06 * brushed) + 0.6 * spec + 0.25 * ridge * prof
    spike_rgb = np.dstack([spike_v * 0.93, spike_v * 0.93, spike_v * 0.98])

    # --- stone ---
    sdiff = 0.30 + 0.70 * np.clip(-0.35 * nx - 0.45 * ny + 0.82 * nz, 0, 1)
    grain = blur(rng.standard_normal((n, n)).astype(np.float32), 0.9)
    st = (0.13 + 0.045 * stone_n + 0.035 * (plate_tone - 0.5)
          + 0.018 * grain) * sdiff
    st = st * (1.0 - 0.75 * blur(groove, 0.010 * half))
    speck = (rng.random((n, n)) > 0.994).astype(np.float32)
    st = st + 0.12 * blur(speck, 0.8)
    stone_rgb = np.dstack([st * 1.0, st * 0.97, st * 1.05])
    # Centre a touch darker so the pointer line reads.
    stone_rgb *= (0.75 + 0.25 * smoothstep(0.05, 0.4, r))[..., None]
    glow_core = np.clip(vein * heat, 0, 1)
    glow_halo = np.clip(blur(glow_core, 0.012 * half * bold) * 1.6
                        + blur(glow_core, 0.045 * half) * 1.4, 0, 1.5)
    hot = np.clip(glow_core * 1.05, 0, 1) ** 3
    emis_r = 0.95 * glow_core + 0.45 * glow_halo
    emis_g = 0.05 * glow_core + 0.30 * hot + 0.02 * glow_halo
    emis_b = 0.04 * glow_core + 0.16 * hot + 0.02 * glow_halo
    stone_mask = 1.0 - t_in
    stone_rgb[..., 0] += emis_r * stone_mask
    stone_rgb[..., 1] += emis_g * stone_mask
    stone_rgb[..., 2] += emis_b * stone_mask

    ring_w = t_in * (1 - lip)
    col = (stone_rgb * (1 - t_in)[..., None]
           + metal_rgb * ring_w[..., None]
           + spike_rgb * lip[..., None])
    col *= ao[..., None]
    # Thin dark seam where stone meets metal, and a dark outline.
    seam = np.exp(-((r - r_ring_out - 0.004) / 0.006) ** 2) * 0.6
    col *= (1.0 - seam)[..., None]
    outline = np.clip((r - (r_out - 0.02)) / 0.02, 0, 1) * lip
    col *= (1.0 - 0.55 * outline)[..., None]

    rgb = np.clip(col, 0, 1) * 255.0
    alpha = cover
    pre = np.dstack([rgb * alpha[..., None], alpha * 255.0]).astype(np.float32)
    small = np.dstack([
        np.asarray(Image.fromarray(pre[..., i], "F").resize(
            (size, size), Image.BOX)) for i in range(4)])
    a_out = small[..., 3]
    safe = np.maximum(a_out, 1e-3) / 255.0
    out_rgb = np.where(a_out[..., None] > 0, small[..., :3] / safe[..., None], 0)
    rgba = np.dstack([to_u8(out_rgb), to_u8(a_out)])
    rgba[a_out < 0.5] = 0
    return Image.fromarray(rgba, "RGBA")


# ---------------------------------------------------------------------------
# Logo
# ---------------------------------------------------------------------------

LOGO_W, LOGO_H = 700, 394
LOGO_FONT = "DejaVuSerif-Bold.ttf"


def font_path(name):
    path = os.path.join(FONT_DIR, name)
    if not os.path.isfile(path):
        sys.exit("generate_images.py: font %s not found; install the Debian "
                 "package %s" % (path, FONT_PACKAGE))
    return path


def _erode(m, diagonal):
    out = m.copy()
    out[1:, :] &= m[:-1, :]
    out[:-1, :] &= m[1:, :]
    out[:, 1:] &= m[:, :-1]
    out[:, :-1] &= m[:, 1:]
    if diagonal:
        out[1:, 1:] &= m[:-1, :-1]
        out[1:, :-1] &= m[:-1, 1:]
        out[:-1, 1:] &= m[1:, :-1]
        out[:-1, :-1] &= m[1:, 1:]
    return out


def inner_distance(mask, limit):
    """Approximate (octagonal) distance to the outside, capped at limit."""
    m = mask.copy()
    dist = np.zeros(mask.shape, np.float32)
    for i in range(limit):
        dist += m
        m = _erode(m, diagonal=(i % 2 == 1))
        if not m.any():
            break
    return dist


def outer_distance(mask, limit):
    return inner_distance(~mask, limit)


def make_logo():
    ss = 2
    w, h = LOGO_W * ss, LOGO_H * ss
    rng = np.random.default_rng(0x1060)
    font = ImageFont.truetype(font_path(LOGO_FONT), 200 * ss)
    text = "T-ORVA"
    # Set each glyph by hand: tight tracking and a long blade for the hyphen.
    glyphs = []
    for ch in text:
        gm = font.getmask(ch, mode="L")
        bbox = font.getbbox(ch)
        glyphs.append((ch, gm, bbox))
    track = -8 * ss
    blade_stretch = 2.0

    def advance(ch, bbox):
        wd = bbox[2] - bbox[0]
        return int(wd * blade_stretch) if ch == "-" else wd

    total = sum(advance(ch, bbox) for ch, _, bbox in glyphs)
    total += track * (len(glyphs) - 1)
    line = Image.new("L", (total + 40 * ss, 300 * ss), 0)
    draw = ImageDraw.Draw(line)
    xpos = 20 * ss
    for ch, gm, bbox in glyphs:
        if ch == "-":
            # The hyphen becomes a double-pointed blade.
            x0, x1 = xpos + 22 * ss, xpos + advance(ch, bbox) - 14 * ss
            ink = gm.getbbox()
            yc = 40 * ss + bbox[1] + 0.5 * (ink[1] + ink[3])
            hh = 0.5 * (ink[3] - ink[1]) * 1.1
            k = hh * 2.2
            draw.polygon([(x0, yc), (x0 + k, yc - hh), (x1 - k, yc - hh),
                          (x1, yc), (x1 - k, yc + hh), (x0 + k, yc + hh)],
                         fill=255)
        else:
            gi = Image.frombytes("L", gm.size, bytes(gm))
            line.paste(gi, (xpos, 40 * ss + bbox[1]), gi)
        xpos += advance(ch, bbox) + track
    bb = line.getbbox()
    line = line.crop(bb)
    # Taller than the face's natural proportions: stately, narrow capitals.
    target_w = int(640 * ss)
    target_h = int(round(line.size[1] * target_w / line.size[0] * 1.55))
    line = line.resize((target_w, target_h), Image.LANCZOS)
    canvas = Image.new("L", (w, h), 0)
    ox = (w - target_w) // 2
    oy = (h - target_h) // 2
    canvas.paste(line, (ox, oy))
    cov = np.asarray(canvas, dtype=np.float32) / 255.0
    mask = cov > 0.5

    bevel = 9 * ss
    d_in = inner_distance(mask, bevel + 2)
    hgt = smoothstep(0.0, 1.0, np.minimum(d_in, bevel) / bevel) * bevel * 0.9
    hgt = blur(hgt, 0.8 * ss)
    gy, gx = np.gradient(hgt)
    inv = 1.0 / np.sqrt(gx * gx + gy * gy + 1.0)
    nx, ny, nz = -gx * inv, -gy * inv, inv
    # Light from above and a little to the left; red bounce from below.
    key = np.clip(-0.25 * nx - 0.80 * ny + 0.55 * nz, 0, 1)
    bounce = np.clip(0.85 * ny + 0.2 * nz, 0, 1) * (1 - nz)

    yy = (np.arange(h, dtype=np.float32)[:, None] - oy) / target_h
    yy = np.broadcast_to(yy, (h, w))
    # Polished metal: bright sky at the top, a dark horizon just below the
    # middle, then a lighter ground reflection.
    chrome = np.interp(yy, [0.0, 0.08, 0.46, 0.53, 0.60, 0.85, 1.0],
                       [0.95, 0.90, 0.70, 0.36, 0.50, 0.70, 0.62])
    tex = fbm(rng, h, w, 50.0, 5)
    scratches = blur((rng.random((h, w)) > 0.9985).astype(np.float32), 0.7)
    face = chrome * (0.93 + 0.05 * tex) + 0.5 * scratches
    warm = 0.10 * smoothstep(0.55, 1.0, yy)
    flat = smoothstep(0.8 * bevel, bevel, d_in)
    v = face * flat + (0.18 + 0.95 * key) * (1 - flat)
    r = v + 0.55 * bounce * (1 - flat) + warm * flat
    g = v * 0.97 + 0.05 * bounce * (1 - flat)
    b = v * 1.02 + 0.04 * bounce * (1 - flat)
    col = np.dstack([r, g, b])

    # Dark rim and soft shadow so the letters stand clear of the red glow.
    d_out = outer_distance(mask, 8 * ss)
    rim = np.clip((5.0 * ss - d_out) / (1.0 * ss), 0, 1) * (~mask)
    shadow = blur(mask.astype(np.float32), 7.0 * ss)
    shadow = np.roll(shadow, 5 * ss, axis=0) * 0.75
    letter_a = cov
    rim_a = np.maximum(rim * 0.92, shadow)
    alpha = letter_a + rim_a * (1 - letter_a)
    rgb = (col * letter_a[..., None]
           + np.array([0.05, 0.02, 0.025])[None, None, :]
           * (rim_a * (1 - letter_a))[..., None])
    pre = np.dstack([np.clip(rgb, 0, 1) * 255.0, alpha * 255.0])
    small = np.dstack([
        np.asarray(Image.fromarray(pre[..., i].astype(np.float32), "F").resize(
            (LOGO_W, LOGO_H), Image.BOX)) for i in range(4)])
    a_out = small[..., 3]
    out_rgb = small[..., :3] / np.maximum(a_out, 1e-3)[..., None] * 255.0
    rgba = np.dstack([to_u8(out_rgb), to_u8(a_out)])
    rgba[a_out < 0.5] = 0
    return Image.fromarray(rgba, "RGBA")


# ---------------------------------------------------------------------------
# Nave: a small ray caster for a vaulted hall seen along its axis
# ---------------------------------------------------------------------------

NAVE_W, NAVE_H = 1942, 809
NAVE_HORIZON = 0.7169345          # row of the vanishing point, of the height


class Nave:
    """Scene in metres: x right, y up, z along the axis away from the eye."""
    cam_y = 1.9
    half = 5.6             # half width of the nave (arcade plane)
    bay = 6.0              # pier spacing
    z0 = 6.5               # first pier
    bays = 10
    pier_r = 0.95
    spring = 15.5          # vault springing height
    vault_rho = 9.0        # radius of the two vault arcs
    arch_spring = 7.0      # arcade springing
    aisle = 5.0            # aisle width
    aisle_top = 11.0
    clere_lo, clere_hi = 11.8, 14.6

    def __init__(self):
        self.z_end = self.z0 + self.bays * self.bay
        self.vault_cx = self.half - self.vault_rho     # centre of right arc
        self.piers_z = self.z0 + self.bay * np.arange(-2, self.bays + 1)
        self.end_light = np.array([0.0, 8.5, self.z_end - 3.0])
        lights = []
        for zk in self.piers_z[:-1]:
            if zk < 2.0:
                continue
            for side in (-1.0, 1.0):
                lights.append((side * (self.half - 1.35), 2.3, zk))
        self.braziers = np.array(lights)

    # -- geometry helpers ----------------------------------------------------

    def arch_height(self, u, span, spring_y, lo, rho_frac=0.85):
        """Height of a pointed arch opening over local coordinate u."""
        rho = rho_frac * span
        a = u - lo
        left = np.sqrt(np.maximum(rho * rho - (a - rho) ** 2, 0.0))
        right = np.sqrt(np.maximum(rho * rho - (span - rho - a) ** 2, 0.0))
        hgt = spring_y + np.minimum(left, right)
        inside = (a > 0) & (a < span)
        return np.where(inside, hgt, -1.0)

    def trace(self, oy, dx, dy, tmin):
        """Nearest hit of rays from (0, oy, 0) along (dx, dy, 1)."""
        n = dx.shape[0]
        inf = np.float64(1e9)
        t = np.full(n, inf)
        mat = np.zeros(n, np.int8)
        nxv = np.zeros(n)
        nyv = np.zeros(n)
        nzv = np.zeros(n)

        def take(cand, m, nx, ny, nz):
            better = (cand > tmin) & (cand < t)
            t[better] = cand[better]
            mat[better] = m
            nxv[better] = np.broadcast_to(nx, (n,))[better]
            nyv[better] = np.broadcast_to(ny, (n,))[better]
            nzv[better] = np.broadcast_to(nz, (n,))[better]

        side = np.where(dx >= 0, 1.0, -1.0)
        adx = np.maximum(np.abs(dx), 1e-9)

        # Floor.
        with np.errstate(divide="ignore", invalid="ignore"):
            tf = np.where(dy < 0, -oy / dy, inf)
        take(tf, 1, 0.0, 1.0, 0.0)

        # End wall.
        take(np.full(n, self.z_end), 2, 0.0, 0.0, -1.0)

        # Nave side walls with the arcade openings and the aisles behind.
        tw = self.half / adx
        yw = oy + tw * dy
        uz = np.mod(tw - self.z0, self.bay)
        span = self.bay - 2 * self.pier_r
        ah = self.arch_height(uz, span, self.arch_spring, self.pier_r)
        opening = (tw < self.z_end) & (yw < ah) & (yw >= 0)
        solid = (yw < self.spring) & (yw >= 0) & ~opening
        take(np.where(solid, tw, inf), 3, -side, 0.0, 0.0)
        # Through an opening: outer aisle wall, aisle ceiling, floor.
        to = (self.half + self.aisle) / adx
        take(np.where(opening, to, inf), 4, -side, 0.0, 0.0)
        with np.errstate(divide="ignore", invalid="ignore"):
            tc = np.where(dy > 0, (self.aisle_top - oy) / dy, inf)
        take(np.where(opening & (tc > tw), tc, inf), 5, 0.0, -1.0, 0.0)

        # Vault: leave the lens between the two arcs above the springing.
        best = np.full(n, inf)
        bnx = np.zeros(n)
        bny = np.zeros(n)
        for cxa in (self.vault_cx, -self.vault_cx):
            a = dx * dx + dy * dy
            b = 2.0 * (-cxa * dx + (oy - self.spring) * dy)
            c = cxa * cxa + (oy - self.spring) ** 2 - self.vault_rho ** 2
            disc = b * b - 4 * a * c
            ok = disc > 0
            root = (-b + np.sqrt(np.where(ok, disc, 0.0))) / (2 * a)
            root = np.where(ok, root, inf)
            hx = root * dx
            hy = oy + root * dy
            nearer = root < best
            best = np.where(nearer, root, best)
            bnx = np.where(nearer, (cxa - hx) / self.vault_rho, bnx)
            bny = np.where(nearer, (self.spring - hy) / self.vault_rho, bny)
        vy = oy + best * dy
        take(np.where(vy >= self.spring, best, inf), 6, bnx, bny, 0.0)

        # Piers: vertical cylinders on the arcade line.
        for zc in self.piers_z:
            xc = side * self.half
            a = dx * dx + 1.0
            b = -2.0 * (xc * dx + zc)
            c = xc * xc + zc * zc - self.pier_r ** 2
            disc = b * b - 4 * a * c
            ok = disc > 0
            root = (-b - np.sqrt(np.where(ok, disc, 0.0))) / (2 * a)
            hy = oy + root * dy
            ok &= (hy >= 0) & (hy <= self.spring)
            hx = root * dx
            take(np.where(ok, root, inf), 7, (hx - xc) / self.pier_r, 0.0,
                 (root - zc) / self.pier_r)

        return t, mat, nxv, nyv, nzv

    # -- shading -------------------------------------------------------------

    @staticmethod
    def hash2(i, j, salt):
        """Deterministic pseudo-random 0..1 per integer lattice point."""
        h = (i.astype(np.int64) * 374761393 + j.astype(np.int64) * 668265263
             + salt * 2147483647) & 0xFFFFFFFF
        h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
        h = h ^ (h >> 16)
        return (h & 0xFFFF).astype(np.float64) / 65535.0

    def vnoise(self, u, v, salt):
        iu = np.floor(u)
        iv = np.floor(v)
        fu = u - iu
        fv = v - iv
        fu = fu * fu * (3 - 2 * fu)
        fv = fv * fv * (3 - 2 * fv)
        a = self.hash2(iu, iv, salt)
        b = self.hash2(iu + 1, iv, salt)
        c = self.hash2(iu, iv + 1, salt)
        d = self.hash2(iu + 1, iv + 1, salt)
        return (a + (b - a) * fu) + ((c + (d - c) * fu) - (a + (b - a) * fu)) * fv

    def stone(self, u, v, salt, fp):
        """Stone albedo: mottling that fades with the pixel footprint fp."""
        g = 0.0
        amp = 0.5
        freq = 0.7
        norm = 0.0
        for k in range(4):
            fade = np.clip(1.6 - fp * freq * 2.0, 0.0, 1.0)
            g = g + amp * fade * (self.vnoise(u * freq, v * freq, salt + k)
                                  - 0.5)
            norm += amp
            amp *= 0.55
            freq *= 2.3
        return g / norm

    def blocks(self, u, v, course_h, block_w, fp, salt):
        """Masonry: returns (mortar 0..1, per-block tone -0.5..0.5)."""
        row = np.floor(v / course_h)
        shift = 0.5 * np.mod(row, 2)
        col = np.floor(u / block_w + shift)
        fu = np.abs(np.mod(u / block_w + shift, 1.0) - 0.5) * block_w
        fv = np.abs(np.mod(v / course_h, 1.0) - 0.5) * course_h
        du = 0.5 * block_w - fu
        dv = 0.5 * course_h - fv
        d = np.minimum(du, dv)
        width = 0.025
        soft = np.maximum(fp, 1e-4)
        mortar = 1.0 - smoothstep(width - soft, width + soft, d)
        # Far away the joints merge into a flat average.
        mortar = mortar * np.clip(1.5 - fp / 0.06, 0.0, 1.0)
        tone = self.hash2(row, col, salt) - 0.5
        return mortar, tone

    def lancet(self, u, y, centre, width, bottom, spring_y):
        hgt = self.arch_height(u - centre + 0.5 * width, width, spring_y, 0.0,
                               0.8)
        return (y > bottom) & (y < hgt)

    def shade(self, oy, dx, dy, t, mat, nx, ny, nz, fpx, reflect=None):
        px = t * dx
        py = oy + t * dy
        pz = t
        fp = t * fpx                     # metres covered by one pixel
        n = t.shape[0]
        alb = np.full(n, 0.40)
        emit = np.zeros((n, 3))

        m = mat == 1                     # floor: checkered slabs
        if m.any():
            u, v = px[m], pz[m]
            mortar, tone = self.blocks(u + 100.0, v, 1.4, 1.4, fp[m], 11)
            chk = np.mod(np.floor((u + 100.0) / 1.4) + np.floor(v / 1.4), 2)
            alb[m] = (0.12 + 0.10 * chk + 0.04 * tone
                      + 0.10 * self.stone(u, v, 3, fp[m])) * (1 - 0.5 * mortar)

        m = (mat == 3) | (mat == 4)      # walls
        if m.any():
            u, v = pz[m], py[m]
            mortar, tone = self.blocks(u, v, 0.70, 1.5, fp[m], 21)
            alb[m] = (0.42 + 0.10 * tone + 0.18 * self.stone(u, v, 5, fp[m])) \
                * (1 - 0.35 * mortar)
            uz = np.mod(u - self.z0, self.bay)
            mid = 0.5 * self.bay
            wall3 = mat[m] == 3
            clere = wall3 & self.lancet(uz, v, mid, 1.9, self.clere_lo,
                                        self.clere_hi - 0.9)
            aisle_w = (~wall3) & self.lancet(uz, v, mid, 2.2, 2.2, 7.8)
            aisle_w &= u < self.z_end
            glass = clere | aisle_w
            # Leaded glass: small panes of uneven brightness.
            qa = u * 2.6 + v * 1.6
            qb = u * 2.6 - v * 1.6
            pane = 0.6 * self.hash2(np.floor(qa), np.floor(qb), 41) \
                + 0.4 * self.vnoise(u * 0.8, v * 0.5, 43)
            lead = np.minimum(np.abs(np.mod(qa, 1.0) - 0.5),
                              np.abs(np.mod(qb, 1.0) - 0.5))
            lw = np.maximum(fp[m] * 2.0, 0.03)
            lead_m = 1.0 - smoothstep(0.0, lw, lead)
            lead_m *= np.clip(1.4 - fp[m] / 0.05, 0.0, 1.0)
            # Brighter toward the middle of each window.
            centre = np.exp(-((uz - mid) / 1.2) ** 2)
            gl = (0.35 + 0.35 * pane + 0.5 * centre) * (1 - 0.8 * lead_m)
            strength = np.where(clere, 0.30, 0.22) * gl
            e = np.zeros((m.sum(), 3))
            e[:, 0] = strength
            e[:, 1] = strength * 0.06
            e[:, 2] = strength * 0.04
            emit[m] = np.where(glass[:, None], e, 0.0)
            alb[m] = np.where(glass, 0.0, alb[m])

        m = mat == 5                     # aisle ceiling
        if m.any():
            alb[m] = 0.25

        m = mat == 6                     # vault with ribs
        if m.any():
            s_across = px[m] / self.half          # -1..1 across the vault
            u = np.mod(pz[m] - self.z0, self.bay) / self.bay
            rib_w = 0.22 / self.bay
            fpu = fp[m] / self.bay
            d_tr = np.minimum(u, 1 - u)
            d_d1 = np.abs(s_across - (2 * u - 1)) * 0.5
            d_d2 = np.abs(s_across + (2 * u - 1)) * 0.5
            d_ridge = np.abs(s_across) * self.half / self.bay
            d = np.minimum(np.minimum(d_tr, d_ridge * 1.6),
                           np.minimum(d_d1, d_d2) * 0.9)
            rib = 1.0 - smoothstep(rib_w - fpu, rib_w + fpu, d)
            edge = np.exp(-((d - rib_w * 1.3) / (rib_w * 0.5 + fpu)) ** 2)
            mortar, tone = self.blocks(pz[m], py[m] * 1.0 + np.abs(px[m]),
                                       0.55, 1.1, fp[m], 31)
            web = (0.40 + 0.08 * tone + 0.15 * self.stone(pz[m], px[m], 7,
                                                          fp[m])) \
                * (1 - 0.45 * mortar)
            alb[m] = web * (1 - rib) + 0.62 * rib - 0.25 * edge * (1 - rib)

        m = mat == 7                     # clustered piers
        if m.any():
            phi = np.arctan2(nz[m], nx[m])
            flute = np.cos(phi * 8.0)
            drum = np.abs(np.mod(py[m] / 0.85, 1.0) - 0.5) * 0.85
            joint = smoothstep(0.39, 0.425, drum) \
                * np.clip(1.4 - fp[m] / 0.05, 0.0, 1.0)
            groove = smoothstep(0.55, 0.95, -flute)
            alb[m] = (0.44 + 0.08 * flute + 0.15 * self.stone(phi * 3, py[m],
                                                               9, fp[m])) \
                * (1 - 0.35 * joint) * (1 - 0.45 * groove)
            cap = np.exp(-((py[m] - self.arch_spring) / 0.35) ** 2)
            base = smoothstep(0.9, 0.6, py[m])
            alb[m] = alb[m] * (1 - 0.35 * cap) + 0.12 * cap - 0.12 * base
            # Fluting tilts the normal a little around the shaft.
            tilt = 0.45 * np.sin(phi * 8.0)
            cx_, cz_ = nx[m], nz[m]
            nx[m] = cx_ * np.cos(tilt) - cz_ * np.sin(tilt)
            nz[m] = cx_ * np.sin(tilt) + cz_ * np.cos(tilt)

        m = mat == 2                     # end wall: the great window
        if m.any():
            u, v = px[m], py[m]
            mortar, tone = self.blocks(u + 50.0, v, 0.62, 1.25, fp[m], 51)
            alb[m] = (0.42 + 0.1 * tone) * (1 - 0.5 * mortar)
            win = self.lancet(u, v, 0.0, 8.6, 1.6, 17.0)
            # Tracery: mullions, a rose and its spokes.
            mull = np.min(np.abs(u[:, None] - np.array([-2.15, 0.0, 2.15])[None, :]),
                          axis=1)
            rose_r = np.sqrt(u * u + (v - 19.9) ** 2)
            rose = rose_r < 3.3
            spoke_a = np.arctan2(u, v - 19.9)
            spoke = np.abs(np.mod(spoke_a * 8 / (2 * np.pi), 1.0) - 0.5)
            frame = ((mull < 0.16) & (v < 16.3)) \
                | (np.abs(v - 16.3) < 0.18) | (np.abs(v - 9.0) < 0.14) \
                | (rose & (np.abs(rose_r - 3.3 * 0.45) < 0.14)) \
                | (np.abs(rose_r - 3.3) < 0.16) \
                | (rose & (spoke > 0.46) & (rose_r > 3.3 * 0.45))
            qa = u * 1.5 + v * 0.9
            qb = u * 1.5 - v * 0.9
            lead = np.minimum(np.abs(np.mod(qa, 1.0) - 0.5),
                              np.abs(np.mod(qb, 1.0) - 0.5))
            lead_m = (1.0 - smoothstep(0.0, np.maximum(fp[m] * 1.5, 0.03),
                                       lead)) * 0.6
            pane = 0.5 * self.hash2(np.floor(qa), np.floor(qb), 61) \
                + 0.5 * self.vnoise(u * 0.5, v * 0.4, 63)
            glow = (0.75 + 0.5 * pane) * (1 - lead_m) \
                * (0.55 + 0.45 * np.exp(-((v - 7.0) / 10.0) ** 2))
            inside = win
            lit = inside & ~frame
            e = np.zeros((m.sum(), 3))
            e[:, 0] = 4.2 * glow
            e[:, 1] = 0.50 * glow
            e[:, 2] = 0.24 * glow
            emit[m] = np.where(lit[:, None], e, 0.0)
            alb[m] = np.where(lit, 0.0, np.where(inside, 0.08, alb[m]))

        # Light: the great window's glow and a brazier by each pier.
        col = np.zeros((n, 3))
        ambient = np.array([0.006, 0.0012, 0.0014])
        col += alb[:, None] * ambient[None, :]
        lx, ly, lz = self.end_light
        vx, vy_, vz = lx - px, ly - py, lz - pz
        d2 = vx * vx + vy_ * vy_ + vz * vz
        ndl = np.clip((nx * vx + ny * vy_ + nz * vz) / np.sqrt(d2), 0.0, 1.0)
        e_end = 150.0 * ndl / (d2 + 20.0)
        col += (alb * e_end)[:, None] * np.array([1.0, 0.075, 0.05])[None, :]
        for bx, by, bz in self.braziers:
            vx, vy_, vz = bx - px, by - py, bz - pz
            d2 = vx * vx + vy_ * vy_ + vz * vz
            ndl = np.clip((nx * vx + ny * vy_ + nz * vz) / np.sqrt(d2 + 1e-6),
                          0.0, 1.0)
            e_b = 0.9 * (0.10 + 0.90 * ndl) / (d2 + 0.6)
            col += (alb * e_b)[:, None] * np.array([1.0, 0.12, 0.06])[None, :]
        col += emit
        return col


def make_nave(ss=2):
    scene = Nave()
    w, h = NAVE_W * ss, NAVE_H * ss
    f = 760.0 * ss
    cx = 0.5 * w
    cy = NAVE_HORIZON * h
    hdr = np.zeros((h, w, 3), np.float32)
    refl = np.zeros((h, w, 3), np.float32)
    xs = (np.arange(w) + 0.5 - cx) / f
    chunk = 48
    for r0 in range(0, h, chunk):
        rows = np.arange(r0, min(h, r0 + chunk))
        dy = np.repeat(-(rows + 0.5 - cy) / f, w)
        dx = np.tile(xs, rows.size)
        zero = np.zeros_like(dx)
        t, mat, nx, ny, nz = scene.trace(scene.cam_y, dx, dy, zero)
        col = scene.shade(scene.cam_y, dx, dy, t, mat, nx, ny, nz, 1.0 / f)
        # Fog lit by the great window: thicker toward the far end.
        dist = t * np.sqrt(dx * dx + dy * dy + 1.0)
        fog = 1.0 - np.exp(-dist / 55.0)
        tx, ty = 0.0, (9.0 - scene.cam_y) / scene.z_end
        ang2 = (dx - tx) ** 2 + ((dy - ty) * 1.3) ** 2
        halo = 0.008 + 0.9 * np.exp(-ang2 / (2 * 0.07 ** 2)) \
            + 0.25 * np.exp(-ang2 / (2 * 0.25 ** 2))
        fogc = np.array([1.0, 0.07, 0.045])[None, :] * halo[:, None] * 0.45
        col = col * (1 - fog)[:, None] + fogc * fog[:, None]
        hdr[rows[0]:rows[-1] + 1] = col.reshape(rows.size, w, 3)
        # Polished floor: a faint mirror image of the hall.
        fl = mat == 1
        if fl.any():
            rdx, rdy = dx[fl], -dy[fl]
            t2, m2, nx2, ny2, nz2 = scene.trace(-scene.cam_y, rdx, rdy, t[fl])
            c2 = scene.shade(-scene.cam_y, rdx, rdy, t2, m2, nx2, ny2, nz2,
                             1.0 / f)
            fres = 0.10 + 0.55 * (1.0 - np.abs(rdy) / np.sqrt(
                rdx * rdx + rdy * rdy + 1.0)) ** 8
            rc = np.zeros((rows.size * w, 3))
            rc[fl] = c2 * fres[:, None]
            refl[rows[0]:rows[-1] + 1] = rc.reshape(rows.size, w, 3)
    for ch in range(3):
        r = _blur_axis(refl[..., ch].astype(np.float64), 3.0 * ss, 0)
        hdr[..., ch] += _blur_axis(r, 1.0 * ss, 1).astype(np.float32)

    # Brazier flames: small hot glows.
    yy, xx = np.mgrid[0:h, 0:w]
    for bx, by, bz in scene.braziers:
        sx = cx + f * bx / bz
        sy = cy - f * (by + 0.25 - scene.cam_y) / bz
        rad = f * 0.16 / bz
        x0, x1 = int(max(0, sx - 12 * rad)), int(min(w, sx + 12 * rad + 1))
        y0, y1 = int(max(0, sy - 12 * rad)), int(min(h, sy + 12 * rad + 1))
        if x1 <= x0 or y1 <= y0:
            continue
        gx = (xx[y0:y1, x0:x1] - sx) / rad
        gy = (yy[y0:y1, x0:x1] - sy) / rad
        d2 = gx * gx + (gy * 0.75) ** 2
        core = np.exp(-d2 * 1.5) * 1.2 + np.exp(-d2 / 16.0) * 0.10
        hdr[y0:y1, x0:x1, 0] += core
        hdr[y0:y1, x0:x1, 1] += core * 0.22
        hdr[y0:y1, x0:x1, 2] += core * 0.08

    # Film response and gamma.
    ldr = 1.0 - np.exp(-hdr * 1.35)
    ldr = np.power(np.clip(ldr, 0, 1), 1 / 1.9) * 255.0
    small = np.dstack([
        np.asarray(Image.fromarray(ldr[..., i].astype(np.float32), "F").resize(
            (NAVE_W, NAVE_H), Image.BOX)) for i in range(3)])
    rng = np.random.default_rng(0x0A7E)
    small += rng.normal(0.0, 0.45, small.shape)
    return Image.fromarray(to_u8(small), "RGB")

# ---------------------------------------------------------------------------
# Main
# ---------------------------------------------------------------------------

def check(img, name, size, mode):
    assert img.size == size, (name, img.size)
    assert img.mode == mode, (name, img.mode)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else HERE
    os.makedirs(out_dir, exist_ok=True)
    only = set(sys.argv[2:])
    t0 = time.time()

    def want(n):
        return not only or n in only

    if want("bg"):
        fr = background_fractures()
        stone = make_bg_stone(fr)
        check(stone, "bg-stone", (BG_W, BG_H), "RGBA")
        s = np.asarray(stone, dtype=np.float64)
        assert s[..., 3].min() == 255
        mean = s[..., :3].reshape(-1, 3).mean(axis=0)
        print("bg-stone mean", np.round(mean, 2))
        assert np.all(np.abs(mean - np.array([9, 9, 11])) < 2.0), mean
        save_png(stone, os.path.join(out_dir, "bg-stone.png"), 6)

        veins = make_bg_veins(fr)
        check(veins, "bg-veins", (BG_W, BG_H), "RGBA")
        va = np.asarray(veins)[..., 3].astype(np.float64).mean()
        print("bg-veins mean alpha", round(va, 2))
        assert abs(va - 30.0) < 4.0, va
        save_png(veins, os.path.join(out_dir, "bg-veins.png"), 6)

    if want("knob"):
        # The small face is shown at about 40 pixels: fewer, bolder spikes
        # and more, thicker veins so that it reads as the same design.
        for name, size, seed, teeth, bold, veins in (
                ("knob", 512, 0x4B0B, 18, 1.0, 7),
                ("knob-small", 372, 0x4B0E, 14, 1.45, 9)):
            img = make_knob(size, seed, teeth, bold, veins)
            check(img, name, (size, size), "RGBA")
            a = np.asarray(img)[..., 3]
            # Transparent corners, an opaque circular face in the middle.
            assert a[0, 0] == 0 and a[-1, -1] == 0 and a[0, -1] == 0
            assert a[size // 2 - size // 4:size // 2 + size // 4,
                     size // 2 - size // 4:size // 2 + size // 4].min() == 255
            save_png(img, os.path.join(out_dir, name + ".png"), 6)

    if want("logo"):
        logo = make_logo()
        check(logo, "logo", (LOGO_W, LOGO_H), "RGBA")
        a = np.asarray(logo)[..., 3]
        assert a[0, :].max() == 0 and a[:, 0].max() == 0 and a.max() == 255
        save_png(logo, os.path.join(out_dir, "logo.png"), 6)

    if want("nave"):
        ss = int(os.environ.get("NAVE_SS", "2"))
        nave = make_nave(ss)
        check(nave, "nave", (NAVE_W, NAVE_H), "RGB")
        px = np.asarray(nave, dtype=np.float64)
        mean = px.reshape(-1, 3).mean(0)
        print("nave mean", np.round(mean, 1))
        # Dark and red overall; brightest around the vanishing point.
        assert mean[0] < 80 and mean[0] > 2 * mean[1], mean
        row = int(round(NAVE_HORIZON * NAVE_H))
        centre = px[row - 60:row + 20, NAVE_W // 2 - 60:NAVE_W // 2 + 60, 0]
        assert centre.mean() > 2 * mean[0], centre.mean()
        save_png(nave, os.path.join(out_dir, "nave.png"), 2)

    print("done in %.1f s" % (time.time() - t0))


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# Re-makes every sound and picture of Oravix in this folder.
#
# The build embeds the committed files; run this only to change the artwork.
# Every picture is drawn again from the same code at 150 % and 200 % into
# 150/ and 200/ (with the program icon in every size from 16 to 256 pixels);
# the files of this folder are the 96-dpi originals and never change with them.
# Output is byte-for-byte the same on every run. Needs (Debian): python3,
# imagemagick (only for rendering caption text), fonts-wqy-microhei.
# sox is not needed to make the files; it is handy to check the sounds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for need in /usr/bin/convert /usr/share/fonts/truetype/wqy/wqy-microhei.ttc; do
    [ -e "$need" ] || { echo "make_assets.sh: missing $need" >&2; exit 1; }
done
export LC_ALL=C.UTF-8
exec python3 - "$here" <<'PY'
import math
import os
import struct
import subprocess
import sys
import zlib

OUT = sys.argv[1]
CONVERT = '/usr/bin/convert'   # /usr/local/bin may hold something else by that name
FONT = '/usr/share/fonts/truetype/wqy/wqy-microhei.ttc'


# Pictures are drawn in 96-dpi design pixels and rendered at K device pixels
# per design pixel: 1 for the files the design fixed, 1.5 and 2 for the sets
# that high-DPI screens use (subfolders 150/ and 200/).
K = 1.0
SUBDIR = ''


def save(name, data):
    folder = os.path.join(OUT, SUBDIR)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def D(v):
    """A design coordinate in device pixels, rounded as the program rounds its layout."""
    return int(math.floor(v * K + 0.5))


def hair(w):
    """A width of w device pixels, in design units: outlines stay one device pixel."""
    return w / K


def ts(size):
    """A caption's point size at this scale."""
    return size if K == 1.0 else size * K


# ---------------------------------------------------------------- sounds

def clamp16(v):
    return -32768 if v < -32768 else 32767 if v > 32767 else v


ADAPT = [230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230]
COEF = [(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)]


def adpcm_channel(samples, pred, delta):
    """Encodes one channel of one block; returns (nibbles, squared error)."""
    c1, c2 = COEF[pred]
    s2, s1 = samples[0], samples[1]
    out, err = [], 0
    for x in samples[2:]:
        p = (s1 * c1 + s2 * c2) >> 8
        n = int(math.floor((x - p) / delta + 0.5))
        n = -8 if n < -8 else 7 if n > 7 else n
        s = clamp16(p + n * delta)
        err += (x - s) * (x - s)
        out.append(n & 15)
        s2, s1 = s1, s
        delta = max(16, (ADAPT[n & 15] * delta) >> 8)
    return out, err


def adpcm_best(samples):
    best = None
    for pred in range(7):
        for delta in (16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048):
            nib, err = adpcm_channel(samples, pred, delta)
            if best is None or err < best[0]:
                best = (err, pred, delta, nib)
    return best[1:]


def adpcm_blocks(channels, per_block):
    """channels: list of equal-length int16 lists, a whole number of blocks."""
    n = len(channels[0])
    data = b''
    for start in range(0, n, per_block):
        chans = [adpcm_best(ch[start:start + per_block]) + (ch[start:start + per_block],)
                 for ch in channels]
        head = b''.join(struct.pack('<B', c[0]) for c in chans)
        head += b''.join(struct.pack('<h', c[1]) for c in chans)
        head += b''.join(struct.pack('<h', c[3][1]) for c in chans)
        head += b''.join(struct.pack('<h', c[3][0]) for c in chans)
        if len(chans) == 1:
            nib = chans[0][2]
            body = bytes((nib[i] << 4) | nib[i + 1] for i in range(0, len(nib), 2))
        else:
            body = bytes((a << 4) | b for a, b in zip(chans[0][2], chans[1][2]))
        data += head + body
    return data


def chunk(tag, payload):
    pad = b'\0' if len(payload) % 2 else b''
    return tag + struct.pack('<I', len(payload)) + payload + pad


def riff(chunks):
    body = b'WAVE' + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body)) + body


def adpcm_wav(channels, rate, block_align, per_block, fact, extra=b''):
    nch = len(channels)
    avg = rate * block_align // per_block
    fmt = struct.pack('<HHIIHHHHH', 2, nch, rate, avg, block_align, 4, 32, per_block, 7)
    fmt += b''.join(struct.pack('<hh', a, b) for a, b in COEF)
    data = adpcm_blocks(channels, per_block)
    assert len(data) % block_align == 0
    return riff([chunk(b'fmt ', fmt), chunk(b'fact', struct.pack('<I', fact)),
                 chunk(b'data', data)] + ([extra] if extra else []))


class Noise:
    """Small fixed LCG, so the noise is the same on every run."""
    def __init__(self, seed):
        self.s = seed

    def __call__(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7fffffff
        return self.s / 0x3fffffff - 1.0


def bell(t, f, decay, partials):
    v = 0.0
    for mult, amp, dmul in partials:
        v += amp * math.exp(-t * decay * dmul) * math.sin(2 * math.pi * f * mult * t)
    return v


def make_open():
    rate, total = 22050, 9109
    notes = [(0.000, 880.0), (0.075, 1318.51)]   # A5 then E6, a rising fifth
    parts = [(1.0, 1.0, 1.0), (2.0, 0.25, 1.8), (3.0, 0.08, 2.6)]
    out = []
    for i in range(total):
        t = i / rate
        v = 0.0
        for t0, f in notes:
            if t >= t0:
                u = t - t0
                v += min(1.0, u / 0.004) * bell(u, f, 9.0, parts)
        v *= min(1.0, (total - 1 - i) / 600.0)     # fade out, no click at the end
        out.append(int(round(v * 9000)))
    blocks = total // 1012                        # the last sample does not fill a block
    return adpcm_wav([out[:blocks * 1012]], rate, 512, 1012, total)


def make_close():
    rate, frames = 22050, 679
    rnd = Noise(20040401)
    left, right = [], []
    for i in range(frames):
        t = i / rate
        env = math.exp(-t * 260.0) * min(1.0, i / 6.0)
        tone = math.sin(2 * math.pi * 1900.0 * t) * 0.7 + math.sin(2 * math.pi * 3300.0 * t) * 0.3
        n = rnd()
        left.append(int(round((tone * 0.8 + n * 0.35) * env * 14000)))
        right.append(int(round((tone * 0.8 - n * 0.35) * env * 12500)))
    pad = [0] * (1012 - frames)
    info = chunk(b'INAM', b'Oravix close click\0\0')
    isft_len = 78 - 8 - 4 - len(info) - 8             # the LIST chunk is 78 bytes in all
    isft = chunk(b'ISFT', b'Oravix make_assets.sh'.ljust(isft_len, b'\0'))
    listc = chunk(b'LIST', b'INFO' + info + isft)
    return adpcm_wav([left + pad, right + pad], rate, 1024, 1012, frames, listc)


def make_reminder():
    rate, total = 11025, 9981
    parts = [(1.0, 1.0, 1.0), (2.76, 0.30, 2.2), (5.40, 0.10, 3.5)]
    data = bytearray()
    for i in range(total):
        t = i / rate
        v = min(1.0, t / 0.003) * bell(t, 987.77, 4.2, parts)   # B5
        v *= min(1.0, (total - 1 - i) / 400.0)
        s = int(round(128 + v * 80))
        data.append(max(1, min(255, s)))
    fmt = struct.pack('<HHIIHH', 1, 1, rate, rate, 1, 8)
    return riff([chunk(b'fmt ', fmt), chunk(b'data', bytes(data))])


# ---------------------------------------------------------------- shapes
# A shape is a signed distance (negative inside) plus a bounding box, in
# pixel units where pixel (x, y) covers [x, x+1) x [y, y+1).

class Shape:
    def __init__(self, f, box):
        self.f, self.box = f, box


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def ellipse(cx, cy, rx, ry):
    m = min(rx, ry)
    return Shape(lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * m,
                 (cx - rx, cy - ry, cx + rx, cy + ry))


def rrect(x0, y0, x1, y1, r=0.0):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r
    return Shape(f, (x0, y0, x1, y1))


def poly(pts):
    pts = list(pts)
    n = len(pts)

    def f(x, y):
        d = float('inf')
        inside = False
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[i - 1]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            ll = ex * ex + ey * ey
            t = 0.0 if ll == 0 else max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
            dx, dy = wx - ex * t, wy - ey * t
            d = min(d, dx * dx + dy * dy)
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        d = math.sqrt(d)
        return -d if inside else d
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return Shape(f, (min(xs), min(ys), max(xs), max(ys)))


def seg(ax, ay, bx, by, w):
    ex, ey = bx - ax, by - ay
    ll = ex * ex + ey * ey or 1e-9

    def f(x, y):
        t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / ll))
        return math.hypot(x - ax - ex * t, y - ay - ey * t) - w / 2
    h = w / 2
    return Shape(f, (min(ax, bx) - h, min(ay, by) - h, max(ax, bx) + h, max(ay, by) + h))


def arc(cx, cy, r, w, a0, a1):
    """Stroke along a circle from angle a0 to a1 (degrees, clockwise on
    screen since y points down), with round caps."""
    a0r, a1r = math.radians(a0), math.radians(a1)
    span = (a1r - a0r) % (2 * math.pi)
    p0 = (cx + r * math.cos(a0r), cy + r * math.sin(a0r))
    p1 = (cx + r * math.cos(a1r), cy + r * math.sin(a1r))

    def f(x, y):
        a = (math.atan2(y - cy, x - cx) - a0r) % (2 * math.pi)
        if a <= span:
            return abs(math.hypot(x - cx, y - cy) - r) - w / 2
        return min(math.hypot(x - p0[0], y - p0[1]), math.hypot(x - p1[0], y - p1[1])) - w / 2
    h = r + w / 2
    return Shape(f, (cx - h, cy - h, cx + h, cy + h))


def union(*ss):
    return Shape(lambda x, y: min(s.f(x, y) for s in ss),
                 (min(s.box[0] for s in ss), min(s.box[1] for s in ss),
                  max(s.box[2] for s in ss), max(s.box[3] for s in ss)))


def inter(a, b):
    return Shape(lambda x, y: max(a.f(x, y), b.f(x, y)),
                 (max(a.box[0], b.box[0]), max(a.box[1], b.box[1]),
                  min(a.box[2], b.box[2]), min(a.box[3], b.box[3])))


def diff(a, b):
    return Shape(lambda x, y: max(a.f(x, y), -b.f(x, y)), a.box)


def grow(s, d):
    b = s.box
    return Shape(lambda x, y: s.f(x, y) - d, (b[0] - d, b[1] - d, b[2] + d, b[3] + d))


def stroke(s, w):
    b, h = s.box, w / 2
    return Shape(lambda x, y: abs(s.f(x, y)) - h, (b[0] - h, b[1] - h, b[2] + h, b[3] + h))


def rot(s, deg, cx, cy):
    c, sn = math.cos(math.radians(deg)), math.sin(math.radians(deg))

    def f(x, y):
        dx, dy = x - cx, y - cy
        return s.f(cx + dx * c + dy * sn, cy - dx * sn + dy * c)
    b = s.box
    pts = []
    for px, py in ((b[0], b[1]), (b[2], b[1]), (b[0], b[3]), (b[2], b[3])):
        dx, dy = px - cx, py - cy
        pts.append((cx + dx * c - dy * sn, cy + dx * sn + dy * c))
    return Shape(f, (min(p[0] for p in pts), min(p[1] for p in pts),
                     max(p[0] for p in pts), max(p[1] for p in pts)))


def move(s, dx, dy):
    b = s.box
    return Shape(lambda x, y: s.f(x - dx, y - dy), (b[0] + dx, b[1] + dy, b[2] + dx, b[3] + dy))


def star(cx, cy, ro, ri, n=5, turn=-90.0):
    pts = []
    for i in range(2 * n):
        a = math.radians(turn + i * 180.0 / n)
        r = ro if i % 2 == 0 else ri
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts)


def arrow(cx, cy, length, shaft, head, headlen, deg):
    """Arrow centred on (cx, cy) pointing at angle deg (0 = right, 90 = down)."""
    h = length / 2
    pts = [(-h, -shaft / 2), (h - headlen, -shaft / 2), (h - headlen, -head / 2), (h, 0),
           (h - headlen, head / 2), (h - headlen, shaft / 2), (-h, shaft / 2)]
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return poly([(cx + x * c - y * s, cy + x * s + y * c) for x, y in pts])


# ---------------------------------------------------------------- canvas

def mix(c0, c1, t):
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def vgrad(y0, y1, c0, c1):
    return lambda x, y: mix(c0, c1, (y - y0) / ((y1 - y0) or 1))


def hgrad(x0, x1, c0, c1):
    return lambda x, y: mix(c0, c1, (x - x0) / ((x1 - x0) or 1))


def rgrad(cx, cy, r, c0, c1):
    return lambda x, y: mix(c0, c1, math.hypot(x - cx, y - cy) / r)


SS = 4
OFFS = [(i + 0.5) / SS for i in range(SS)]


class Canvas:
    """w, h in design pixels; the pixels themselves are device pixels (k per design pixel)."""
    def __init__(self, w, h, bg=(0, 0, 0), alpha=1.0, k=None):
        self.k = K if k is None else k
        self.w, self.h = int(math.floor(w * self.k + 0.5)), int(math.floor(h * self.k + 0.5))
        self.p = [[float(bg[0]), float(bg[1]), float(bg[2]), alpha] for _ in range(self.w * self.h)]

    def blend(self, x, y, col, a):
        if a <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        d = self.p[y * self.w + x]
        da = d[3]
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        k = da * (1 - a)
        for i in range(3):
            d[i] = (col[i] * a + d[i] * k) / oa
        d[3] = oa

    def paint(self, s, col, aa=True, alpha=1.0):
        """Shapes and colours are in design units; distances, coverage and
        gradients are taken per device pixel."""
        k = self.k
        b = s.box
        x0, y0 = max(0, int(math.floor(b[0] * k)) - 1), max(0, int(math.floor(b[1] * k)) - 1)
        x1, y1 = min(self.w, int(math.ceil(b[2] * k)) + 1), min(self.h, int(math.ceil(b[3] * k)) + 1)
        f = s.f
        for y in range(y0, y1):
            for x in range(x0, x1):
                d = f((x + 0.5) / k, (y + 0.5) / k) * k
                if d > 0.75:
                    continue
                if d < -0.75:
                    cov = 1.0
                elif aa:
                    cov = sum(1 for oy in OFFS for ox in OFFS if f((x + ox) / k, (y + oy) / k) <= 0) / (SS * SS)
                else:
                    cov = 1.0 if d <= 0 else 0.0
                if cov:
                    c = col((x + 0.5) / k, (y + 0.5) / k) if callable(col) else col
                    self.blend(x, y, c, cov * alpha)

    def outlined(self, s, fill, line, width=1.0, aa=True):
        """Fills s with line colour, then its inside (width device pixels thinner) with fill."""
        self.paint(s, line, aa)
        self.paint(grow(s, -width / self.k), fill, aa)

    def px(self, x, y, col, a=1.0):
        self.blend(x, y, col, a)

    def box(self, x0, y0, x1, y1, col):
        """Solid fill of device pixels x0..x1, y0..y1 inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.blend(x, y, col, 1.0)

    def mask(self, m, ox, oy, col, alpha=1.0):
        for y in range(m.h):
            for x in range(m.w):
                v = m.v[y * m.w + x]
                if v:
                    c = col((ox + x + 0.5) / self.k, (oy + y + 0.5) / self.k) if callable(col) else col
                    self.blend(ox + x, oy + y, c, v * alpha)

    def draw(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                s = other.p[y * other.w + x]
                self.blend(ox + x, oy + y, s[:3], s[3])

    def rgb(self):
        return [tuple(int(math.floor(v + 0.5)) for v in q[:3]) for q in self.p]


# ---------------------------------------------------------------- text

class Mask:
    def __init__(self, w, h, v):
        self.w, self.h, self.v = w, h, v

    def ink(self):
        xs = [i % self.w for i, v in enumerate(self.v) if v > 0.02]
        ys = [i // self.w for i, v in enumerate(self.v) if v > 0.02]
        return min(xs), min(ys), max(xs), max(ys)


_text_cache = {}


def text(s, size=12, bold=0.0, aa=True):
    key = (s, size, bold, aa)
    if key in _text_cache:
        return _text_cache[key]
    args = [CONVERT, '-background', 'black', '-fill', 'white', '-font', FONT,
            '-pointsize', str(size), '-density', '72']
    if bold:
        args += ['-stroke', 'white', '-strokewidth', str(bold)]
    if not aa:
        args += ['+antialias']
    args += ['label:' + s, '-colorspace', 'gray', '-depth', '8', 'pgm:-']
    raw = subprocess.run(args, check=True, stdout=subprocess.PIPE).stdout
    parts, pos = [], 0
    while len(parts) < 4:
        while raw[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not raw[end:end + 1].isspace():
            end += 1
        parts.append(raw[pos:end])
        pos = end
    pos += 1
    w, h, mx = int(parts[1]), int(parts[2]), int(parts[3])
    assert parts[0] == b'P5' and mx == 255
    m = Mask(w, h, [b / 255.0 for b in raw[pos:pos + w * h]])
    _text_cache[key] = m
    return m


# ---------------------------------------------------------------- palettes

def quantize(colors, n):
    """Median cut: returns a palette of at most n colours for the pixel list."""
    hist = {}
    for c in colors:
        hist[c] = hist.get(c, 0) + 1
    uniq = sorted(hist)
    if len(uniq) <= n:
        return uniq
    boxes = [uniq]
    while len(boxes) < n:
        best, score = None, -1
        for i, bx in enumerate(boxes):
            if len(bx) < 2:
                continue
            rng = max(max(c[k] for c in bx) - min(c[k] for c in bx) for k in range(3))
            sc = rng * sum(hist[c] for c in bx)
            if sc > score:
                best, score = i, sc
        if best is None:
            break
        bx = boxes.pop(best)
        k = max(range(3), key=lambda k: max(c[k] for c in bx) - min(c[k] for c in bx))
        bx.sort(key=lambda c: (c[k], c))
        half, acc, cut = sum(hist[c] for c in bx) / 2, 0, 1
        for j, c in enumerate(bx):
            acc += hist[c]
            if acc >= half:
                cut = max(1, min(len(bx) - 1, j + 1))
                break
        boxes[best:best] = [bx[:cut], bx[cut:]]
    pal = []
    for bx in boxes:
        wsum = sum(hist[c] for c in bx)
        pal.append(tuple(int(round(sum(c[k] * hist[c] for c in bx) / wsum)) for k in range(3)))
    return sorted(set(pal))


def index_pixels(colors, pal):
    cache, out = {}, []
    for c in colors:
        i = cache.get(c)
        if i is None:
            i = min(range(len(pal)), key=lambda j: (sum((a - b) ** 2 for a, b in zip(c, pal[j])), j))
            cache[c] = i
        out.append(i)
    return out


# ---------------------------------------------------------------- GIF

def lzw(indices, min_size):
    clear, eoi = 1 << min_size, (1 << min_size) + 1
    out, acc, nbits = bytearray(), 0, 0

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 255)
            acc >>= 8
            nbits -= 8

    size, nxt, table = min_size + 1, eoi + 1, {}
    emit(clear, size)
    prefix = indices[0]
    for k in indices[1:]:
        key = (prefix, k)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, size)
        table[key] = nxt
        nxt += 1
        if nxt > (1 << size) and size < 12:
            size += 1
        if nxt == 4096:
            emit(clear, size)
            size, nxt, table = min_size + 1, eoi + 1, {}
        prefix = k
    emit(prefix, size)
    emit(eoi, size)
    if nbits:
        out.append(acc & 255)
    return bytes(out)


def gif_bytes(w, h, indices, pal, version=b'89a', table=None):
    n = table or max(2, 1 << max(1, (len(pal) - 1).bit_length()))
    assert len(pal) <= n and n & (n - 1) == 0 and 2 <= n <= 256
    bits = n.bit_length() - 2
    full = list(pal) + [(0, 0, 0)] * (n - len(pal))
    head = b'GIF' + version + struct.pack('<HHBBB', w, h, 0x80 | 0x70 | bits, 0, 0)
    head += b''.join(bytes(c) for c in full)
    head += b',' + struct.pack('<HHHHB', 0, 0, w, h, 0)
    min_size = max(2, bits + 1)
    data = lzw(indices, min_size)
    blocks = b''.join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                      for i in range(0, len(data), 255))
    return head + bytes([min_size]) + blocks + b'\0;'


def save_gif(name, canvas, version=b'89a', table=None, ncolors=256):
    px = canvas.rgb()
    pal = quantize(px, ncolors)
    save(name, gif_bytes(canvas.w, canvas.h, index_pixels(px, pal), pal, version, table))


# ---------------------------------------------------------------- ICO

def png_bytes(w, h, rgba):
    def part(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data))
    raw = b''.join(b'\0' + b''.join(bytes(c) for c in rgba[y * w:(y + 1) * w]) for y in range(h))
    return (b'\x89PNG\r\n\x1a\n' + part(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
            + part(b'IDAT', zlib.compress(raw, 9)) + part(b'IEND', b''))


def ico_bytes(images):
    """images: list of (canvas with alpha, bits 8 or 32)."""
    blobs = []
    for cv, bits in images:
        w, h = cv.w, cv.h
        rgba = [(int(math.floor(q[0] + .5)), int(math.floor(q[1] + .5)),
                 int(math.floor(q[2] + .5)), int(math.floor(q[3] * 255 + .5))) for q in cv.p]
        if bits == 'png':
            blobs.append((w, h, 32, png_bytes(w, h, rgba)))
            continue
        mask_row = ((w + 31) // 32) * 4
        andm = bytearray()
        rows = []
        if bits == 8:
            opaque = [c[:3] for c in rgba if c[3] >= 128]
            pal = quantize(opaque, 255)
            pal = [(0, 0, 0)] + [c for c in pal if c != (0, 0, 0)]
            idx = index_pixels([c[:3] for c in rgba], pal[1:])
            pal_bytes = b''.join(bytes((c[2], c[1], c[0], 0)) for c in pal)
            pal_bytes += b'\0' * (1024 - len(pal_bytes))
            vals = [(i + 1) if c[3] >= 128 else 0 for i, c in zip(idx, rgba)]
            row_len = (w + 3) // 4 * 4
            for y in range(h - 1, -1, -1):
                r = bytes(vals[y * w:(y + 1) * w])
                rows.append(r + b'\0' * (row_len - w))
            xor = b''.join(rows)
            transparent = [c[3] < 128 for c in rgba]
        else:
            pal_bytes = b''
            xor = b''.join(bytes((c[2], c[1], c[0], c[3])) if c[3] else b'\0\0\0\0'
                           for y in range(h - 1, -1, -1) for c in rgba[y * w:(y + 1) * w])
            transparent = [c[3] == 0 for c in rgba]
        for y in range(h - 1, -1, -1):
            row = bytearray(mask_row)
            for x in range(w):
                if transparent[y * w + x]:
                    row[x // 8] |= 0x80 >> (x % 8)
            andm += row
        head = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, bits, 0, len(xor) + len(andm), 0, 0, 0, 0)
        blobs.append((w, h, bits, head + pal_bytes + xor + bytes(andm)))
    out = struct.pack('<HHH', 0, 1, len(blobs))
    off = 6 + 16 * len(blobs)
    for w, h, bits, blob in blobs:
        out += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, bits, len(blob), off)
        off += len(blob)
    return out + b''.join(b[3] for b in blobs)


# ---------------------------------------------------------------- colours

FACE = (236, 236, 236)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
STRIP_BG = (4, 2, 4)
TITLE_GREEN = (13, 130, 6)

# ---------------------------------------------------------------- program icon

SNOW_BLUE = (36, 92, 196)
NOSE = (246, 128, 20)
NOSE_DARK = (200, 84, 8)


def snowman(c, k, lw, body, head, tilt, nose_dir, shade_side, detail=True):
    """One snowman in a 64-unit design scaled by k; lw = outline width in pixels."""
    bx, by, br = body
    hx, hy, hr = head
    shade = (214, 230, 250) if detail else (232, 240, 252)
    for cx, cy, r in ((bx, by, br), (hx, hy, hr)):
        s = circle(cx * k, cy * k, r * k)
        c.paint(s, rgrad((cx - r * 0.35 * shade_side) * k, (cy - r * 0.4) * k, r * 1.25 * k, WHITE, shade))
        c.paint(stroke(s, lw), SNOW_BLUE)
    # eyes, buttons and nose follow the head's tilt
    def at(dx, dy, cx=hx, cy=hy):
        a = math.radians(tilt)
        return ((cx + dx * math.cos(a) - dy * math.sin(a)) * k,
                (cy + dx * math.sin(a) + dy * math.cos(a)) * k)
    er = 1.5 * k
    for dx in ((-3.6, 3.6) if detail else ()):
        ex, ey = at(dx, -2.2)
        c.paint(circle(ex, ey, er), (20, 40, 90))
    tip = at(nose_dir * 11.5, 2.6)
    b0, b1 = at(0.6 * nose_dir, 0.6), at(0.6 * nose_dir, 4.4)
    c.paint(poly([b0, tip, b1]), NOSE)
    if k >= 0.7:
        c.paint(stroke(poly([b0, tip, b1]), 0.9), NOSE_DARK)
    for dy in ((-5.0, 1.5) if detail else ()):
        px_, py_ = at(0, dy, bx, by)
        c.paint(circle(px_, py_, max(0.6, 1.6 * k)), SNOW_BLUE)


def program_icon_image(size):
    k = size / 64.0
    lw = {16: 1.0, 20: 1.2, 24: 1.2, 32: 1.4, 40: 1.7, 48: 2.0, 64: 2.4, 256: 6.0}[size]
    c = Canvas(size, size, (0, 0, 0), alpha=0.0, k=1.0)
    # the left one stands upright; the right one tilts over and rests its
    # head against the left one's cheek
    detail = size >= 32        # eyes and buttons only smudge at 16 pixels
    snowman(c, k, lw, (20.0, 45.5, 15.0), (20.0, 19.5, 10.0), 0.0, -1, 1, detail)
    hx, hy, tilt = 36.5, 27.5, -28.0
    a = math.radians(tilt)
    snowman(c, k, lw, (hx - 20.5 * math.sin(a), hy + 20.5 * math.cos(a), 13.0),
            (hx, hy, 8.8), tilt, 1, -1, detail)
    return c


def make_icon():
    imgs = [(program_icon_image(16), 8), (program_icon_image(32), 8),
            (program_icon_image(16), 32), (program_icon_image(32), 32),
            (program_icon_image(64), 32), (program_icon_image(48), 32)]
    return ico_bytes(imgs)


def make_icon_all_sizes():
    """Every size Windows asks for from 100 % to 200 % (small, large, Explorer's views)."""
    return ico_bytes([(program_icon_image(s), 32) for s in (16, 20, 24, 32, 40, 48, 64)]
                     + [(program_icon_image(256), 'png')])


# ---------------------------------------------------------------- GIF pictures

def menu_extra():
    n = D(18)
    return gif_bytes(n, n, [0] * (n * n), [FACE, (0, 0, 0)], b'89a', 2)


def startup_picture():
    w, h = 250, 160
    c = Canvas(w, h, WHITE)
    W = c.w
    # the sweep: two crescents rising from the lower left
    big = diff(circle(70, 446, 352), circle(40, 468, 352))
    c.paint(inter(big, rrect(0, 0, w, 134)), hgrad(0, w, (120, 170, 235), (200, 225, 250)))
    thin = diff(circle(90, 486, 372), circle(78, 490, 370))
    c.paint(inter(thin, rrect(0, 0, w, 134)), hgrad(0, w, (40, 110, 210), (150, 195, 245)))
    # version at the top right
    v = text('版本： V0401', ts(12))
    ix0, iy0, ix1, iy1 = v.ink()
    c.mask(v, D(w - 6) - ix1 - 1, D(5) - iy0, (60, 70, 90))
    # product name
    name = text('Oravix', ts(44), bold=1.2 * K)
    ix0, iy0, ix1, iy1 = name.ink()
    ox = (W - (ix1 - ix0 + 1)) // 2 - ix0
    oy = D(36) - iy0
    c.mask(name, ox + D(2), oy + D(2), (160, 175, 200), 0.55)
    c.mask(name, ox, oy, vgrad((oy + iy0) / K, (oy + iy1) / K, (40, 120, 230), (12, 50, 150)))
    sub = text('FOR.WIN98/ME/2000/XP/2003', ts(11))
    ix0, iy0, ix1, iy1 = sub.ink()
    c.mask(sub, (W - (ix1 - ix0 + 1)) // 2 - ix0, D(88) - iy0, (30, 60, 120))
    # band at the bottom with the credit line
    c.paint(rrect(0, 134, w, h), vgrad(134, h, (40, 100, 200), (16, 56, 140)))
    c.box(0, D(134), W - 1, D(134), (120, 170, 235))
    cr = text('Oravix 开发组', ts(12))
    ix0, iy0, ix1, iy1 = cr.ink()
    c.mask(cr, (W - (ix1 - ix0 + 1)) // 2 - ix0, D(147) - (iy0 + iy1 + 1) // 2, WHITE)
    return c


def warning_triangle(c, cx, top, bottom, half, r, line_w):
    tri = grow(poly([(cx, top + r * 2), (cx + half - r * 1.7, bottom - r),
                     (cx - half + r * 1.7, bottom - r)]), r)
    c.paint(tri, (150, 100, 0))
    c.paint(grow(tri, -hair(line_w)), vgrad(top, bottom, (255, 236, 90), (242, 186, 0)))


def warning_picture():
    c = Canvas(40, 40, FACE)
    warning_triangle(c, 20, 2.5, 37, 18.5, 2.2, 1.3)
    c.paint(poly([(18.1, 13.5), (21.9, 13.5), (21.1, 27), (18.9, 27)]), BLACK)
    c.paint(rrect(18.2, 13, 21.8, 15, 1.3), BLACK)
    c.paint(circle(20, 31.3, 2.0), BLACK)
    return c


# picture buttons ---------------------------------------------------------

BTN_BLUE = (30, 84, 180)
BTN_ORANGE = (232, 142, 30)


def button(w, label, under=None, look='normal'):
    c = Canvas(w, 20, FACE)
    W, H = c.w, c.h                  # device pixels
    w, h = W / K, H / K              # the edges of the device pixels, in design units
    e = hair(0.5)                    # the outline runs through the outermost device pixels
    outer = rrect(e, e, w - e, h - e, 3.5)
    inner = rrect(2 * e, 2 * e, w - 2 * e, h - 2 * e, 3.5 - e)
    if look == 'pressed':
        c.paint(inner, vgrad(2 * e, h - 2 * e, (206, 206, 200), (226, 226, 222)))
        c.paint(stroke(outer, hair(1)), (96, 110, 140))
    else:
        c.paint(inner, vgrad(2 * e, h - 2 * e, WHITE, (238, 238, 232)))
        if look == 'hover':
            c.paint(stroke(rrect(3 * e, 3 * e, w - 3 * e, h - 3 * e, 3.5 - 2 * e), hair(1)), (255, 226, 160))
            c.box(D(2), H - 3, W - 1 - D(2), H - 3, (250, 196, 90))
            c.box(D(3), H - 2, W - 1 - D(3), H - 2, (240, 170, 60))
        c.paint(stroke(outer, hair(1)), BTN_ORANGE if look == 'hover' else BTN_BLUE)
    m = text(label, ts(12))
    ref = text('国()', ts(12)).ink()
    ix0, _, ix1, _ = m.ink()
    ox = (W - (ix1 - ix0 + 1) + 1) // 2 - ix0
    oy = (H - (ref[3] - ref[1] + 1)) // 2 - ref[1]
    if look == 'pressed':
        ox, oy = ox + D(1), oy + D(1)
    c.mask(m, ox, oy, BLACK)
    if under is not None:
        pre = text(label[:under], ts(12)).w if under else 0
        letter = text(label[under], ts(12))
        lx0, _, lx1, ly1 = letter.ink()
        c.box(ox + pre + lx0, oy + ly1 + D(2), ox + pre + lx1, oy + ly1 + D(2), BLACK)
    if look == 'pressed':
        # the dotted focus frame, one device pixel on, one off
        for x in range(D(3), W - D(3)):
            if x % 2:
                c.px(x, D(2), BLACK)
                c.px(x, H - 1 - D(2), BLACK)
        for y in range(D(3), H - D(3)):
            if y % 2:
                c.px(D(2), y, BLACK)
                c.px(W - 1 - D(2), y, BLACK)
    return c


def close_button(light):
    c = Canvas(20, 20, TITLE_GREEN)
    sq = rrect(2, 2, 18, 18, 3)
    if light:
        top, bot, line = (255, 150, 120), (236, 84, 60), (170, 40, 24)
    else:
        top, bot, line = (236, 96, 66), (190, 34, 16), (120, 16, 8)
    c.paint(sq, line)
    c.paint(grow(sq, -hair(1)), vgrad(3, 17, top, bot))
    c.paint(rrect(4, 3.5, 16, 8, 2), WHITE, alpha=0.18)
    c.paint(seg(6.5, 6.5, 13.5, 13.5, 2.4), WHITE)
    c.paint(seg(13.5, 6.5, 6.5, 13.5, 2.4), WHITE)
    return c


# entry icons (18 x 18 on the face colour) --------------------------------

def sheet(c, x0, y0, x1, y1, lines=True, fold=3.0, aa=True):
    s = poly([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)])
    c.paint(s, (110, 110, 120), aa)
    c.paint(grow(s, -hair(1)), WHITE, aa)
    c.paint(poly([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]), (200, 200, 210), aa)
    if lines:
        y = y0 + 3.5
        while y < y1 - 1.5:
            c.paint(rrect(x0 + 2, y - hair(0.5), x1 - 2, y + hair(0.5)), (130, 150, 190), aa)
            y += 2


def globe(c, cx, cy, r, aa=True):
    g = circle(cx, cy, r)
    c.paint(g, (20, 60, 150), aa)
    c.paint(grow(g, -hair(1)), rgrad(cx - r * 0.4, cy - r * 0.4, r * 1.6, (120, 190, 255), (20, 90, 200)), aa)
    inner = grow(g, -hair(1))
    lc = (200, 230, 255)
    c.paint(inter(stroke(ellipse(cx, cy, r * 0.45, r), hair(0.8)), inner), lc, aa, 0.8)
    c.paint(inter(rrect(cx - hair(0.4), cy - r, cx + hair(0.4), cy + r), inner), lc, aa, 0.8)
    c.paint(inter(rrect(cx - r, cy - hair(0.4), cx + r, cy + hair(0.4)), inner), lc, aa, 0.8)
    for dy in (-r * 0.5, r * 0.5):
        c.paint(inter(rrect(cx - r, cy + dy - hair(0.35), cx + r, cy + dy + hair(0.35)), inner), lc, aa, 0.6)


def person(c, cx, top, scale, shirt, aa=True):
    s = scale
    head = circle(cx, top + 2.6 * s, 2.5 * s)
    body = rrect(cx - 4.2 * s, top + 5.6 * s, cx + 4.2 * s, top + 11 * s, 2.6 * s)
    dark = tuple(v * 0.55 for v in shirt)
    c.paint(body, dark, aa)
    c.paint(grow(body, -hair(0.9)), vgrad(top + 5 * s, top + 11 * s, shirt, tuple(v * 0.8 for v in shirt)), aa)
    c.paint(head, (150, 90, 40), aa)
    c.paint(grow(head, -hair(0.9)), (255, 214, 170), aa)
    c.paint(inter(circle(cx, top + 2.6 * s, 2.5 * s), rrect(cx - 3 * s, top - 1, cx + 3 * s, top + 1.6 * s)),
            (90, 60, 30), aa)


def monitor(c, x0, y0, x1, y1, aa=True, screen=(60, 120, 210)):
    frame = rrect(x0, y0, x1, y1, 1)
    c.paint(frame, (80, 80, 90), aa)
    c.paint(grow(frame, -hair(1)), (200, 200, 205), aa)
    c.paint(rrect(x0 + 2, y0 + 2, x1 - 2, y1 - 2), vgrad(y0, y1, tuple(min(255, v + 60) for v in screen), screen), aa)
    cx = (x0 + x1) / 2
    c.paint(rrect(cx - 1, y1, cx + 1, y1 + 1.5), (120, 120, 130), aa)
    c.paint(rrect(cx - 4, y1 + 1.5, cx + 4, y1 + 3, 0.6), (100, 100, 110), aa)


def disc_icon(fill_top, fill_bot, rim):
    c = Canvas(18, 18, FACE)
    d = circle(9, 9, 8)
    c.paint(d, rim)
    c.paint(grow(d, -hair(1)), rgrad(7, 6, 10, fill_top, fill_bot))
    c.paint(ellipse(9, 5.5, 5, 2.8), WHITE, alpha=0.25)
    return c


def icon_basic():
    c = Canvas(18, 18, FACE)
    sheet(c, 1.5, 1, 12.5, 16)
    lens = circle(10.5, 9.5, 3.8)
    c.paint(seg(13, 12, 16.3, 15.3, 2.4), (90, 60, 30))
    c.paint(lens, (40, 40, 50))
    c.paint(grow(lens, -hair(1.1)), rgrad(9.5, 8.5, 4, (230, 245, 255), (140, 190, 240)))
    return c


def icon_hideprog():
    c = Canvas(18, 18, FACE)
    back = poly([(1, 4), (6, 4), (7.5, 5.5), (15, 5.5), (15, 15.5), (1, 15.5)])
    c.paint(back, (150, 110, 20))
    c.paint(grow(back, -hair(0.9)), (236, 190, 60))
    sheet(c, 4, 1.5, 12, 11, lines=True, fold=2.5)
    front = poly([(3.5, 8.5), (17, 8.5), (14.5, 15.5), (1, 15.5)])
    c.paint(front, (150, 110, 20))
    c.paint(grow(front, -hair(0.9)), vgrad(8.5, 15.5, (255, 226, 110), (240, 186, 40)))
    c.paint(seg(16.5, 1.5, 10.5, 7.5, 2.6), (20, 50, 140))
    c.paint(seg(16.5, 1.5, 10.5, 7.5, 1.0), (90, 140, 230))
    c.paint(poly([(9.2, 8.8), (10.0, 6.6), (11.4, 8.0)]), (40, 40, 40))
    return c


def icon_exit():
    c = disc_icon((250, 110, 90), (196, 30, 20), (130, 20, 10))
    c.paint(seg(6, 6, 12, 12, 2.4), WHITE)
    c.paint(seg(12, 6, 6, 12, 2.4), WHITE)
    return c


def icon_logoff():
    c = Canvas(18, 18, FACE)
    monitor(c, 5, 1, 17, 11)
    person(c, 6, 5.5, 1.05, (40, 150, 60))
    return c


def icon_shutdown():
    c = Canvas(18, 18, FACE)
    sq = rrect(1, 1, 17, 17, 3.5)
    c.paint(sq, (130, 20, 10))
    c.paint(grow(sq, -hair(1)), vgrad(2, 16, (244, 100, 70), (196, 30, 16)))
    c.paint(arc(9, 9.6, 4.6, 1.9, -55, 235), WHITE)
    c.paint(seg(9, 3.4, 9, 9, 2.0), WHITE)
    return c


def icon_restart():
    c = Canvas(18, 18, FACE)
    warning_triangle(c, 9, 0.8, 17, 8.5, 1.2, 1.0)
    c.paint(poly([(8.0, 5.8), (10.0, 5.8), (9.6, 12), (8.4, 12)]), BLACK)
    c.paint(circle(9, 14.0, 1.1), BLACK)
    return c


def icon_hidewin():
    c = Canvas(18, 18, FACE)
    globe(c, 9, 9, 8)
    return c


def icon_sleep():
    c = Canvas(18, 18, FACE)
    person(c, 9, 1.5, 1.35, (50, 100, 200))
    return c


def moon(c, cx, cy, r, col, dark, aa=True):
    crescent = diff(circle(cx, cy, r), circle(cx + 0.45 * r, cy - 0.3 * r, 0.78 * r))
    c.paint(crescent, dark, aa)
    c.paint(grow(crescent, -hair(0.9)), col, aa)


def padlock(c, cx, top, s, body, dark, aa=True):
    c.paint(arc(cx, top + 3.6 * s, 2.6 * s, 1.3 * s, 180, 360), (110, 110, 120), aa)
    case = rrect(cx - 4 * s, top + 3.6 * s, cx + 4 * s, top + 10 * s, 1.2 * s)
    c.paint(case, dark, aa)
    c.paint(grow(case, -hair(0.9)), vgrad(top + 3.6 * s, top + 10 * s, tuple(min(255, v + 50) for v in body), body), aa)
    c.paint(circle(cx, top + 6.2 * s, 0.9 * s), dark, aa)
    c.paint(rrect(cx - 0.4 * s, top + 6.4 * s, cx + 0.4 * s, top + 8.4 * s), dark, aa)


def icon_hibernate():
    c = Canvas(18, 18, FACE)
    moon(c, 8, 9.5, 7, (255, 214, 70), (150, 100, 0))
    c.paint(seg(12, 2, 16, 2, 1.2), (40, 70, 170))
    c.paint(seg(16, 2, 12, 6, 1.2), (40, 70, 170))
    c.paint(seg(12, 6, 16, 6, 1.2), (40, 70, 170))
    return c


def icon_lock():
    c = Canvas(18, 18, FACE)
    padlock(c, 9, 1.5, 1.5, (220, 170, 40), (120, 80, 0))
    return c


def icon_displayoff():
    c = Canvas(18, 18, FACE)
    monitor(c, 1, 1.5, 17, 13, screen=(20, 24, 40))
    c.paint(arc(9, 7.4, 2.6, 1.1, -55, 235), (230, 230, 240))
    c.paint(seg(9, 3.9, 9, 7, 1.1), (230, 230, 240))
    return c


def icon_notes():
    c = Canvas(18, 18, FACE)
    pad = rrect(2.5, 2.5, 15.5, 17, 1)
    c.paint(pad, (20, 50, 130))
    c.paint(grow(pad, -hair(1)), vgrad(2, 17, (80, 140, 230), (30, 80, 180)))
    c.paint(rrect(5, 6, 13, 15), WHITE)
    for y in (8, 10, 12):
        c.paint(rrect(6, y, 12, y + hair(1)), (120, 150, 210))
    for x in (5, 8, 11):
        c.paint(rrect(x, 0.8, x + 1.6, 4.6, 0.8), (150, 150, 160))
    return c


def icon_about():
    c = Canvas(18, 18, FACE)
    globe(c, 11, 7, 6.5)
    person(c, 5.6, 6, 1.0, (220, 110, 30))
    return c


def question_mark(c, cx, cy, s, col, aa=True):
    c.paint(arc(cx, cy - 2.2 * s, 2.3 * s, 1.7 * s, 180, 90), col, aa)
    c.paint(seg(cx, cy + 0.1 * s, cx, cy + 1.4 * s, 1.7 * s), col, aa)
    c.paint(circle(cx, cy + 3.6 * s, 1.0 * s), col, aa)


def icon_help():
    c = disc_icon((110, 170, 250), (20, 70, 190), (10, 40, 120))
    question_mark(c, 9, 8.6, 1.25, WHITE)
    return c


# menu strip cells (16 x 16, hard edges so the dark ground can be keyed) ----

def cell_arrow(c, deg, col=(40, 170, 40), dark=(0, 90, 0), cx=8, cy=8, size=13):
    a = arrow(cx, cy, size, size * 0.38, size * 0.86, size * 0.45, deg)
    c.outlined(a, col, dark, 1, aa=False)


def cell_star(c, col, dark, cx=8, cy=8.4, ro=7.6, ri=3.2):
    s = star(cx, cy, ro, ri)
    c.outlined(s, col, dark, 1, aa=False)


def cell_sheet(c, x0, y0, x1, y1, lines=True):
    sheet(c, x0, y0, x1, y1, lines, fold=3, aa=False)


def cell_folder(c, x0, y0, x1, y1, opened=False):
    dark, mid, light = (128, 90, 0), (230, 180, 40), (255, 226, 100)
    back = poly([(x0, y0), (x0 + 5, y0), (x0 + 6, y0 + 1.5), (x1, y0 + 1.5), (x1, y1), (x0, y1)])
    c.outlined(back, mid, dark, 1, aa=False)
    if opened:
        front = poly([(x0 + 2.5, y0 + 5), (x1 + 1.5, y0 + 5), (x1 - 1.5, y1), (x0, y1)])
    else:
        front = rrect(x0, y0 + 3.5, x1, y1)
    c.outlined(front, light, dark, 1, aa=False)


def cell_computer(c, x0=1, y0=1, x1=15, y1=11):
    monitor(c, x0, y0, x1, y1, aa=False, screen=(30, 90, 180))


def cell_scissors(c):
    blue, dark = (60, 120, 230), (10, 40, 120)
    c.paint(seg(4, 1, 10.5, 10, 2.2), dark, False)
    c.paint(seg(12, 1, 5.5, 10, 2.2), dark, False)
    c.paint(seg(4, 1, 10.5, 10, hair(1.0)), (210, 220, 235), False)
    c.paint(seg(12, 1, 5.5, 10, hair(1.0)), (210, 220, 235), False)
    for cx in (4.2, 11.8):
        ring = circle(cx, 12.2, 2.9)
        c.paint(stroke(ring, 2.4), blue, False)
    c.paint(circle(8, 7.2, 1.0), dark, False)


def cell_copy(c):
    cell_sheet(c, 1, 1, 10, 12)
    cell_sheet(c, 6, 4, 15, 15)


def cell_paste(c):
    board = rrect(1.5, 2, 12, 15, 1)
    c.outlined(board, (190, 140, 70), (110, 70, 20), 1, aa=False)
    c.paint(rrect(4, 0.5, 9.5, 4), (150, 150, 160), False)
    cell_sheet(c, 7, 6, 15, 15.5)


def cell_undo(c, mirror=False):
    col, dark = (40, 110, 220), (10, 50, 130)
    a = arc(8, 9.5, 4.5, 2.4, 190, 40) if not mirror else arc(8, 9.5, 4.5, 2.4, 140, 350)
    c.paint(grow(a, hair(0.8)), dark, False)
    c.paint(a, col, False)
    if not mirror:
        head = poly([(0.5, 6.5), (7, 6.5), (3.8, 12.5)])
    else:
        head = poly([(15.5, 6.5), (9, 6.5), (12.2, 12.5)])
    c.outlined(head, col, dark, 1, aa=False)


def cell_cross(c, cx=8, cy=8, r=5.5, w=3.2):
    for s in (seg(cx - r, cy - r, cx + r, cy + r, w), seg(cx + r, cy - r, cx - r, cy + r, w)):
        c.paint(grow(s, hair(0.9)), (120, 0, 0), False)
    for s in (seg(cx - r, cy - r, cx + r, cy + r, w), seg(cx + r, cy - r, cx - r, cy + r, w)):
        c.paint(s, (230, 30, 30), False)


def cell_new(c):
    cell_sheet(c, 2, 1, 13, 15, lines=False)
    cell_star(c, (255, 230, 60), (160, 110, 0), 12, 4, 4, 1.8)


def cell_floppy(c):
    body = rrect(1, 1, 15, 15, 1)
    c.outlined(body, (50, 80, 170), (10, 20, 70), 1, aa=False)
    c.paint(rrect(4, 2, 12, 7), WHITE, False)
    c.paint(rrect(5, 10, 11, 15), (190, 190, 200), False)
    c.paint(rrect(9, 11, 10.5, 14), (40, 40, 60), False)


def cell_magnifier(c, cx=6.5, cy=6.5, r=4.6):
    c.paint(seg(cx + 3, cy + 3, 14.5, 14.5, 3), (90, 50, 20), False)
    lens = circle(cx, cy, r)
    c.outlined(lens, (190, 225, 255), (30, 30, 40), 1.2, aa=False)
    c.paint(circle(cx - 1.5, cy - 1.5, 1.2), WHITE, False)


def cell_preview(c):
    cell_sheet(c, 1, 1, 12, 15)
    cell_magnifier(c, 9, 9, 3.6)


def cell_window(c, x0=1, y0=2, x1=15, y1=14, title=(30, 80, 200)):
    c.outlined(rrect(x0, y0, x1, y1), WHITE, (60, 60, 80), 1, aa=False)
    c.paint(rrect(x0 + hair(1), y0 + hair(1), x1 - hair(1), y0 + 3), title, False)


def cell_layout(c):
    cell_window(c)
    c.paint(rrect(8 - hair(0.5), 5, 8 + hair(0.5), 13), (60, 60, 80), False)
    c.paint(rrect(8.5, 9 - hair(0.5), 14, 9 + hair(0.5)), (60, 60, 80), False)


def cell_cascade(c):
    cell_window(c, 1, 1, 11, 10)
    cell_window(c, 5, 6, 15, 15, (40, 150, 60))


def cell_sort(c, up):
    bars = [(2, 3), (2, 6), (2, 9), (2, 12)]
    for i, (x, y) in enumerate(bars):
        ln = (i + 1) * 2 + 1 if up else (4 - i) * 2 + 1
        c.paint(rrect(x, y, x + ln, y + 2), (200, 200, 210), False)
    cell_arrow(c, -90 if up else 90, cx=12, cy=8, size=13)


def cell_printer(c):
    grey, dark = (190, 190, 195), (70, 70, 80)
    c.outlined(rrect(4, 1, 12, 7), WHITE, dark, 1, aa=False)
    c.outlined(rrect(1, 6, 15, 13, 1), grey, dark, 1, aa=False)
    c.paint(rrect(3, 11, 13, 15), (150, 150, 155), False)
    c.paint(rrect(4, 12, 12, 13), WHITE, False)
    c.paint(rrect(12, 8, 13.5, 9.5), (60, 200, 60), False)


def cell_question(c):
    pointer = poly([(1.5, 1.5), (1.5, 12.5), (4.0, 10.3), (6.0, 14.6), (7.6, 13.8), (5.8, 9.6), (9.0, 9.6)])
    col, dark = (70, 130, 255), (20, 50, 160)
    c.paint(grow(pointer, hair(0.9)), BLACK, False)
    c.paint(pointer, WHITE, False)
    for w, k in ((hair(1.0), dark), (0.0, col)):
        c.paint(grow(arc(12, 4.2, 2.4, 2.0, 180, 90), w), k, False)
        c.paint(grow(seg(12, 7, 12, 9.5, 2.0), w), k, False)
        c.paint(grow(circle(12, 13, 1.2), w), k, False)


def cell_burst(c, cx, cy):
    s = star(cx, cy, 5.4, 2.6, 8, -90)
    c.outlined(s, (255, 150, 20), (170, 70, 0), 1, aa=False)
    c.paint(circle(cx, cy, 1.2), (255, 240, 120), False)


def cell_docs(c):
    cell_sheet(c, 1, 1, 10, 11, lines=False)
    cell_sheet(c, 3.5, 3, 12.5, 13, lines=False)
    cell_sheet(c, 6, 5, 15, 15)


def make_cells():
    cells = [
        lambda c: cell_arrow(c, 180),
        lambda c: cell_arrow(c, 0),
        lambda c: cell_star(c, (255, 204, 0), (150, 90, 0)),                     # 2 gold star
        cell_copy,
        cell_paste,
        cell_scissors,                                                             # 5 scissors
        cell_undo,
        lambda c: cell_undo(c, True),
        cell_cross,
        cell_new,
        lambda c: cell_folder(c, 1, 3, 14, 14, True),
        cell_floppy,
        cell_magnifier,
        cell_preview,
        lambda c: cell_star(c, (210, 210, 220), (90, 90, 110)),
        cell_window,
        cell_question,                                                             # 16 pointer and ?
        cell_layout,
        lambda c: cell_sort(c, True),
        cell_printer,                                                              # 19 printer
        lambda c: cell_sort(c, False),
        cell_computer,
        lambda c: cell_folder(c, 1, 3, 15, 14),
        lambda c: cell_sheet(c, 3, 1, 13, 15),
        lambda c: cell_arrow(c, -90),
        lambda c: (cell_sheet(c, 1, 1, 9, 12, False), cell_arrow(c, 90, cx=11.5, cy=9, size=12)),  # 25
        lambda c: cell_arrow(c, 90),
        lambda c: cell_star(c, (80, 150, 255), (20, 50, 160)),
        lambda c: (cell_folder(c, 0.5, 5, 12.5, 15.5, True), cell_arrow(c, -90, cx=11.5, cy=6.5, size=12)),  # 28
        lambda c: (cell_computer(c, 0.5, 0.5, 13, 10), cell_burst(c, 11, 11)),   # 29
        lambda c: (cell_computer(c, 0.5, 0.5, 13, 10), cell_cross(c, 11.5, 11.5, 3.2, 2.6)),  # 30
        cell_cascade,
        lambda c: cell_star(c, (240, 50, 50), (120, 0, 0)),
        lambda c: (cell_computer(c, 0.5, 0.5, 9.5, 7.5), cell_computer(c, 6.5, 5, 15.5, 12)),
        lambda c: (cell_folder(c, 1, 5, 15, 15), cell_sheet(c, 6, 0.5, 13, 9, False)),
        cell_docs,
        lambda c: cell_star(c, (60, 200, 60), (0, 100, 0)),
        lambda c: (cell_folder(c, 4, 4, 15.5, 15), cell_arrow(c, 180, cx=5.5, cy=5.5, size=11)),
        lambda c: (cell_sheet(c, 1, 1, 9, 12, False), cell_arrow(c, -90, cx=11.5, cy=8, size=12)),
        lambda c: (cell_sheet(c, 1, 1, 12, 15), cell_cross(c, 11.5, 11.5, 3.2, 2.6)),
        lambda c: (cell_window(c), [c.paint(rrect(3, y, 13, y + hair(1)), (120, 140, 190), False) for y in (7, 9, 11)]),
        lambda c: (cell_arrow(c, -90, cx=5, cy=8, size=13), cell_arrow(c, 90, cx=11, cy=8, size=13)),
        lambda c: (cell_computer(c), cell_folder(c, 7, 8, 15.5, 15.5)),
        lambda c: (cell_folder(c, 1, 2, 15, 13), cell_cross(c, 11.5, 11.5, 3.2, 2.6)),
        lambda c: (cell_folder(c, 0.5, 2, 12, 13), cell_arrow(c, 0, cx=11, cy=11, size=10)),  # 44
        lambda c: cell_star(c, (255, 150, 40), (160, 70, 0)),
        lambda c: (cell_arrow(c, 180, cx=6, cy=5, size=11), cell_arrow(c, 0, cx=10, cy=11, size=11)),
        lambda c: moon(c, 7.5, 8.5, 6.8, (255, 214, 70), (130, 90, 0), False),                # 47 hibernate
        lambda c: padlock(c, 8, 1, 1.45, (230, 180, 40), (120, 80, 0), False),                # 48 lock
        lambda c: (cell_computer(c, 1, 1, 15, 11.5), c.paint(rrect(3, 3, 13, 9.5), (16, 18, 30), False)),  # 49 display off
    ]
    assert len(cells) == 50
    return cells


def menu_strip():
    cells = make_cells()
    c = Canvas(16 * len(cells), 16, STRIP_BG)
    for i, draw in enumerate(cells):
        cell = Canvas(16, 16, STRIP_BG)
        draw(cell)
        c.draw(cell, D(16 * i), 0)
    return c


# ---------------------------------------------------------------- main

def main():
    global K, SUBDIR
    save('open.wav', make_open())
    save('close.wav', make_close())
    save('reminder.wav', make_reminder())
    save('program.ico', make_icon())
    pictures()
    icon = make_icon_all_sizes()
    for K, SUBDIR in ((1.5, '150'), (2.0, '200')):
        save('program.ico', icon)
        pictures()


def pictures():
    save_gif('menu_strip.gif', menu_strip(), b'87a', 256)
    save('menu_extra.gif', menu_extra())
    save_gif('startup.gif', startup_picture())
    save_gif('warning.gif', warning_picture())
    sets = [('btn_start', 45, '开始', None), ('btn_change', 45, '更改', None),
            ('btn_hide', 45, '隐藏', None), ('btn_help', 45, '帮助', None),
            ('btn_exit', 45, '退出', None), ('btn_browse_a', 50, '浏览(A)', 3),
            ('btn_browse_b', 50, '浏览(B)', 3), ('btn_ok', 60, '确定(E)', None),
            ('btn_dlgclose', 60, '关闭(C)', None), ('btn_yes', 60, '是(Y)', None),
            ('btn_no', 60, '否(N)', None), ('btn_cancel', 60, '取消', None),
            ('btn_postpone', 76, '推迟10分钟', None)]
    for name, w, label, under in sets:
        for look in ('normal', 'hover', 'pressed'):
            save_gif('%s_%s.gif' % (name, look), button(w, label, under, look))
    save_gif('btn_close_normal.gif', close_button(False))
    save_gif('btn_close_hover.gif', close_button(True))
    save_gif('btn_close_pressed.gif', close_button(False))
    for name, fn in (('icon_basic', icon_basic), ('icon_hideprog', icon_hideprog),
                     ('icon_exit', icon_exit), ('icon_logoff', icon_logoff),
                     ('icon_shutdown', icon_shutdown), ('icon_restart', icon_restart),
                     ('icon_hidewin', icon_hidewin), ('icon_sleep', icon_sleep),
                     ('icon_notes', icon_notes), ('icon_about', icon_about),
                     ('icon_help', icon_help), ('icon_hibernate', icon_hibernate),
                     ('icon_lock', icon_lock), ('icon_displayoff', icon_displayoff)):
        save_gif(name + '.gif', fn())


main()
PY

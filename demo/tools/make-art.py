#!/usr/bin/env python3
"""Draws the demo's sprites and synthesises its sounds into demo/content.

The files are committed; run this again only to change the art:
    demo/tools/make-art.py demo/content
Nothing but the standard library, so the output is the same on every machine.
"""
import math
import random
import struct
import sys
import wave
import zlib
from pathlib import Path


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def blend(self, x, y, rgb, alpha):
        if alpha <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        p = self.px[y * self.width + x]
        out_a = alpha + p[3] * (1 - alpha)
        for i in range(3):
            p[i] = (rgb[i] * alpha + p[i] * p[3] * (1 - alpha)) / out_a if out_a else 0
        p[3] = out_a

    # Shapes are drawn from signed distances, so their edges are smooth.
    def shape(self, box, distance, rgb, alpha=1.0):
        x0, y0, x1, y1 = box
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                d = distance(x + 0.5, y + 0.5)
                self.blend(x, y, rgb, alpha * min(1.0, max(0.0, 0.5 - d)))

    def circle(self, cx, cy, r, rgb, alpha=1.0):
        box = (int(cx - r - 1), int(cy - r - 1), int(cx + r + 2), int(cy + r + 2))
        self.shape(box, lambda x, y: math.hypot(x - cx, y - cy) - r, rgb, alpha)

    def rounded(self, x0, y0, x1, y1, r, rgb, alpha=1.0):
        def d(x, y):
            qx = abs(x - (x0 + x1) / 2) - ((x1 - x0) / 2 - r)
            qy = abs(y - (y0 + y1) / 2) - ((y1 - y0) / 2 - r)
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
        self.shape((int(x0) - 1, int(y0) - 1, int(x1) + 2, int(y1) + 2), d, rgb, alpha)

    def ellipse(self, cx, cy, rx, ry, rgb, alpha=1.0):
        box = (int(cx - rx - 1), int(cy - ry - 1), int(cx + rx + 2), int(cy + ry + 2))
        self.shape(box, lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * min(rx, ry), rgb, alpha)

    def ridge(self, x0, x1, y_top, heights, rgb, bottom):
        """A silhouette: for each column the top edge at y_top + heights(x), filled down to bottom."""
        for x in range(x0, x1):
            top = y_top + heights(x)
            for y in range(max(0, int(top)), bottom):
                self.blend(x, y, rgb, min(1.0, y + 1 - top))

    def mirror(self, x0, x1):
        """Flips the columns x0..x1 of every row, each 64-pixel cell about its own centre."""
        for y in range(self.height):
            for cell in range(x0, x1, 64):
                row = self.px[y * self.width + cell: y * self.width + cell + 64]
                self.px[y * self.width + cell: y * self.width + cell + 64] = row[::-1]

    def png(self, path):
        rows = []
        for y in range(self.height):
            row = bytearray([0])
            for x in range(self.width):
                r, g, b, a = self.px[y * self.width + x]
                row += bytes(int(round(max(0, min(1, c)) * 255)) for c in (r, g, b, a))
            rows.append(bytes(row))
        raw = zlib.compress(b"".join(rows), 9)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw) + chunk(b"IEND", b""))


def shade(rgb, k):
    return tuple(min(1.0, c * k) for c in rgb)


def unit(canvas, ox, rgb, weapon):
    """A small fighter facing right in a 64 x 96 cell; y grows downwards in the image."""
    dark = shade(rgb, 0.45)
    canvas.ellipse(ox + 32, 90, 22, 5, (0, 0, 0), 0.35)
    canvas.rounded(ox + 14, 40, ox + 50, 86, 10, dark)
    canvas.rounded(ox + 16, 42, ox + 48, 84, 9, rgb)
    canvas.circle(ox + 32, 26, 16, dark)
    canvas.circle(ox + 32, 26, 14, shade(rgb, 1.35))
    canvas.circle(ox + 38, 24, 2.6, (0.08, 0.08, 0.12))
    if weapon == "sword":
        canvas.rounded(ox + 50, 30, ox + 55, 74, 2, (0.85, 0.88, 0.95))
        canvas.rounded(ox + 45, 62, ox + 60, 66, 2, (0.55, 0.42, 0.25))
    else:
        canvas.rounded(ox + 50, 20, ox + 54, 86, 2, (0.55, 0.42, 0.25))
        canvas.circle(ox + 52, 18, 6, (1.0, 0.9, 0.45))


def units_atlas(folder):
    c = Canvas(320, 128)
    blue, red = (0.25, 0.5, 1.0), (0.95, 0.3, 0.28)
    unit(c, 0, blue, "sword")
    unit(c, 64, blue, "staff")
    unit(c, 128, red, "sword")
    unit(c, 192, red, "staff")
    c.mirror(128, 256)  # the red team faces left
    # The hit spark: a star of light the pool hands out at every blow.
    for i in range(8):
        a = i * math.pi / 4
        for t in range(0, 14):
            c.circle(288 + math.cos(a) * t, 16 + math.sin(a) * t, 3.2 - t * 0.2, (1.0, 0.85, 0.35), 0.9)
    c.circle(288, 16, 6, (1, 1, 0.9))
    c.png(folder / "units.png")
    # Rectangles are in pixels from the bottom-left corner of the image.
    sprites = [("knight_blue", 0), ("mage_blue", 64), ("knight_red", 128), ("mage_red", 192)]
    entries = [f'    {{"name": "{n}", "rect": [{x}, 32, 64, 96], "pivot": [0.5, 0]}}' for n, x in sprites]
    entries.append('    {"name": "spark", "rect": [256, 96, 64, 32], "pivot": [0.5, 0.5]}')
    (folder / "units.spriteatlas").write_text(
        '{\n  "texture": "units.png",\n  "sprites": [\n' + ",\n".join(entries) + "\n  ]\n}\n")


def field_atlas(folder):
    # Regions sit apart, so that filtering at a sprite's edge never reaches its neighbour.
    c = Canvas(512, 480)
    # Sky: a vertical gradient, 64 x 128 at the top-left.
    for y in range(128):
        k = y / 127
        col = (0.10 + 0.22 * k, 0.16 + 0.36 * k, 0.32 + 0.40 * k)
        for x in range(64):
            c.blend(x, y, col, 1)
    # Cloud, 128 x 48 beside it.
    for cx, cy, r in ((122, 50, 16), (144, 42, 20), (168, 48, 17), (190, 52, 12)):
        c.circle(cx, cy, r, (0.92, 0.95, 1.0), 0.85)
    rnd = random.Random(7)
    phases = [rnd.uniform(0, 6.28) for _ in range(6)]
    # Far mountains (rows 136-263), hills (272-399), ground (408-471): each 512 wide, tiling in x.
    c.ridge(0, 512, 158, lambda x: 40 * (1 + math.sin(x / 512 * 2 * math.pi * 3 + phases[0])) / 2
            + 18 * (1 + math.sin(x / 512 * 2 * math.pi * 7 + phases[1])) / 2, (0.30, 0.30, 0.46), 264)
    c.ridge(0, 512, 298, lambda x: 30 * (1 + math.sin(x / 512 * 2 * math.pi * 2 + phases[2])) / 2
            + 12 * (1 + math.sin(x / 512 * 2 * math.pi * 9 + phases[3])) / 2, (0.16, 0.34, 0.24), 400)
    for y in range(408, 472):
        k = (y - 408) / 63
        col = (0.36 - 0.12 * k, 0.27 - 0.08 * k, 0.16 - 0.05 * k)
        for x in range(512):
            stripe = 0.03 * math.sin(x / 512 * 2 * math.pi * 16)
            c.blend(x, y, tuple(v + stripe for v in col), 1)
    for x in range(512):
        for y in range(408, 414):
            c.blend(x, y, (0.30, 0.52, 0.22), 1)
    c.png(folder / "field.png")
    # Rectangles are in pixels from the bottom-left corner of the image.
    sprites = [
        ("sky", [1, 353, 62, 126], [0.5, 0.5]),
        ("cloud", [96, 408, 128, 48], [0.5, 0.5]),
        ("mountains", [0, 216, 512, 128], [0.5, 0]),
        ("hills", [0, 80, 512, 128], [0.5, 0]),
        ("ground", [0, 8, 512, 64], [0.5, 1]),
    ]
    entries = [f'    {{"name": "{n}", "rect": {r}, "pivot": {p}}}' for n, r, p in sprites]
    (folder / "field.spriteatlas").write_text(
        '{\n  "texture": "field.png",\n  "sprites": [\n' + ",\n".join(entries) + "\n  ]\n}\n")


RATE = 16000


def write_wav(path, samples):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 30000)) for s in samples))


def tone(freq, seconds, decay, wave_shape=math.sin, volume=0.6):
    n = int(seconds * RATE)
    return [volume * wave_shape(2 * math.pi * freq * i / RATE) * math.exp(-decay * i / RATE) for i in range(n)]


def mix(*tracks):
    out = [0.0] * max(len(t) for t in tracks)
    for t in tracks:
        for i, s in enumerate(t):
            out[i] += s
    return out


def sounds(base, battle):
    rnd = random.Random(3)
    write_wav(base / "click.wav", tone(1500, 0.06, 60, volume=0.5))
    noise = [rnd.uniform(-1, 1) * 0.5 * math.exp(-28 * i / RATE) for i in range(int(0.16 * RATE))]
    write_wav(battle / "hit.wav", mix(noise, tone(90, 0.16, 20, volume=0.7)))
    write_wav(battle / "crit.wav", mix(tone(660, 0.28, 9), [0.0] * 900 + tone(990, 0.22, 12)))
    arpeggio = []
    for f in (523, 659, 784):
        arpeggio += tone(f, 0.1, 8, volume=0.45)
    write_wav(battle / "heal.wav", arpeggio)
    # The battle theme: a simple loop of 40 seconds, long enough that its bundle
    # is downloaded in more than one range.
    melody = [0, 4, 7, 12, 7, 4, 2, 5, 9, 12, 9, 5, 0, 4, 7, 11]
    bass = [0, 0, -5, -5, -3, -3, -7, -7]
    beat = 0.25
    music = []
    for step in range(int(40 / beat)):
        lead = 262 * 2 ** (melody[step % len(melody)] / 12)
        low = 131 * 2 ** (bass[(step // 4) % len(bass)] / 12)
        square = lambda p: 0.5 if math.sin(p) >= 0 else -0.5
        music += mix(tone(lead, beat, 6, volume=0.25), tone(low, beat, 2, square, volume=0.12))
    write_wav(battle / "theme.wav", music)


def main():
    content = Path(sys.argv[1] if len(sys.argv) > 1 else "demo/content")
    units = content / "Assets/zPak/Battle/Units"
    field = content / "Assets/zPak/Battle/Field"
    base = content / "Assets/zPak/Audio/AudioBase"
    battle = content / "Assets/zPak/Audio/Battle"
    for folder in (units, field, base, battle):
        folder.mkdir(parents=True, exist_ok=True)
    units_atlas(units)
    field_atlas(field)
    sounds(base, battle)


if __name__ == "__main__":
    main()

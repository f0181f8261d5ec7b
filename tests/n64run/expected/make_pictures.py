#!/usr/bin/env python3
"""Draws the pictures the screenshot tests expect, from the samples' and
the test programs' own descriptions (not from the emulator): bars.png,
checker.png, draw16.png, draw32.png, number.png, swap4.png, swap5.png and
catch.png, 320 x 240, 8-bit RGB. The glyphs come
from the pictures in the comments of runtime/font.asm, so the font's encoded
bytes and draw_text are checked against them. Run it from this folder after
changing a picture; the tests compare the screenshots pixel for pixel."""
import os, struct, zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 320, 240

def five(v):  # a 5-bit channel as the screenshot widens it
    return (v << 3) | (v >> 2)

def rgb16(p):
    return (five((p >> 11) & 31), five((p >> 6) & 31), five((p >> 1) & 31))

def rgb32(p):
    return ((p >> 24) & 255, (p >> 16) & 255, (p >> 8) & 255)

def blank():
    return [[(0, 0, 0)] * W for _ in range(H)]

def rect(img, x, y, w, h, c):
    for yy in range(max(y, 0), min(y + h, H)):
        for xx in range(max(x, 0), min(x + w, W)):
            img[yy][xx] = c

def font():
    glyphs = {}
    for line in open(os.path.join(HERE, "..", "..", "..", "runtime", "font.asm")):
        parts = line.split()
        if len(parts) == 10 and parts[0] == ";" and parts[1].startswith("0x"):
            glyphs[int(parts[1], 16)] = parts[2:]
    assert len(glyphs) == 95
    return glyphs

GLYPHS = font()

def text(img, x, y, s, c):
    for ch in s:
        rows = GLYPHS.get(ord(ch))
        if rows:
            for r, row in enumerate(rows):
                for col, bit in enumerate(row):
                    px, py = x + col, y + r
                    if bit == "#" and 0 <= px < W and 0 <= py < H:
                        img[py][px] = c
        x += 8

def write_png(name, img):
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in img)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", len(img[0]), len(img), 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(os.path.join(HERE, name), "wb").write(png)

# examples/bars.asm: eight bands of 30 lines, white, yellow, cyan, green,
# magenta, red, blue, black (16-bit pixels with the opaque bit).
img = blank()
R, G, B = 0xF800, 0x07C0, 0x003E
for i, p in enumerate([R | G | B, R | G, G | B, G, R | B, R, B, 0]):
    rect(img, 0, 30 * i, W, 30, rgb16(p | 1))
write_png("bars.png", img)

# examples/compiled/checker.c: 40 x 40 squares, blue where column + row is
# even, yellow where odd (32-bit pixels).
img = blank()
for row in range(6):
    for col in range(8):
        rect(img, 40 * col, 40 * row, 40, 40, rgb32(0xFFFF00FF if (row + col) % 2 else 0x0000FFFF))
write_png("checker.png", img)

# tests/n64run/programs/picture.c in both modes.
def picture(conv, white, red, green):
    img = blank()
    white, red, green = conv(white), conv(red), conv(green)
    rect(img, -10, -10, 30, 30, red)
    rect(img, 300, 220, 40, 40, green)
    rect(img, 40, 30, 60, 20, green)
    text(img, 8, 80, "The quick brown fox: 0123456789.", white)
    text(img, 0, 100, " !#$%&'()*+,-./:;<=>?@ABCDEFGHIJKLMNO", white)
    text(img, 0, 108, "PQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuv", white)
    text(img, 0, 116, "wxyz{|}~\ttab", red)
    text(img, -4, 200, "clip", white)
    text(img, 300, 236, "edge", white)
    return img

write_png("draw16.png", picture(rgb16, 0xFFFF, 0xF801, 0x07C1))
write_png("draw32.png", picture(rgb32, 0xFFFFFFFF, 0xFF0000FF, 0x00FF00FF))

# tests/n64run/programs/number.c and number.asm: draw_number's rows.
def digits(v, base):
    if base < 2 or base > 16:
        base = 10
    s = ""
    while True:
        s = "0123456789ABCDEF"[v % base] + s
        v //= base
        if v == 0:
            return s

img = blank()
white, red, green = rgb16(0xFFFF), rgb16(0xF801), rgb16(1985)
for x, y, v, base, c in [(8, 8, 0, 10, white), (8, 20, 1234567890, 10, white), (8, 32, 0xFFFFFFFF, 10, red),
                         (8, 44, 48879, 16, green), (8, 56, 0xDEADBEEF, 16, white), (8, 68, 5, 2, white),
                         (8, 80, 255, 1, white), (8, 92, 255, 17, white), (-12, 104, 12345, 10, white),
                         (300, 116, 99999, 10, white)]:
    text(img, x, y, digits(v, base), c)
write_png("number.png", img)

# tests/n64run/programs/swap.c with last = 4 and 5: the last frame shown,
# blue for an even one, red for an odd one, with its number and buffer.
for last, colour, buffer in [(4, 0x003F, "A0180000"), (5, 0xF801, "A0100000")]:
    img = blank()
    rect(img, 0, 0, W, H, rgb16(colour))
    text(img, 8, 8, str(last), rgb16(0xFFFF))
    text(img, 8, 20, buffer, rgb16(0xFFFF))
    write_png("swap%d.png" % last, img)

# examples/compiled/catch.c after a game of 3 with the paddle in lane 3:
# the game-over screen.
img = blank()
white, red, green = rgb16(0xFFFF), rgb16(0xF801), rgb16(1985)
text(img, 8, 8, "SCORE", white)
text(img, 56, 8, "3", white)
text(img, 232, 8, "BEST", white)
text(img, 272, 8, "3", white)
rect(img, 58, 38, 204, 2, white)
rect(img, 58, 200, 204, 2, white)
rect(img, 58, 40, 2, 160, white)
rect(img, 260, 40, 2, 160, white)
rect(img, 64 + 3 * 40, 190, 32, 6, green)
text(img, 124, 90, "GAME OVER", red)
text(img, 116, 110, "PRESS START", white)
write_png("catch.png", img)

# The two sample projects' reference screens, kept beside their sources.
# Both set the vertical video start and end to 0x025 and 0x1FF half-lines
# at a y scale of 1.0, so the video interface shows (0x1FF - 0x025) / 2 =
# 237 of their 240 lines.
EXAMPLES = os.path.join("..", "..", "..", "examples")
SHOWN = (0x1FF - 0x025) // 2

# examples/cmake-project: eight stripes of 30 lines, each in the colour of
# one word of palette.bin (two equal 16-bit pixels).
palette = open(os.path.join(HERE, EXAMPLES, "cmake-project", "palette.bin"), "rb").read()
img = blank()
for i in range(8):
    rect(img, 0, 30 * i, W, 30, rgb16(struct.unpack(">I", palette[4 * i:4 * i + 4])[0] >> 16))
write_png(os.path.join(EXAMPLES, "cmake-project", "stripes.png"), img[:SHOWN])

# examples/make-project/gradient.c: word x of a line (two pixels) has red
# x / 5, line y green y / 8, and the opaque bit.
img = blank()
for y in range(H):
    for x in range(W):
        img[y][x] = rgb16(((x // 2) // 5) << 11 | (y // 8) << 6 | 1)
write_png(os.path.join(EXAMPLES, "make-project", "gradient.png"), img[:SHOWN])

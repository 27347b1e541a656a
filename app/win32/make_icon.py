#!/usr/bin/env python3
"""Writes norrevik.ico: a short route over a few points, red start, blue end.
Two 16-colour images, 32x32 and 16x16. Run: python3 make_icon.py norrevik.ico"""
import struct
import sys

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, GREY, RED, BLUE, WHITE = 0, 8, 9, 12, 15

# Route points on a 32-unit grid; the first is the start, the last the end.
ROUTE = [(6, 25), (11, 9), (18, 17), (25, 6), (26, 25)]


def line(img, x0, y0, x1, y1, colour):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        img[round(y0 + (y1 - y0) * i / steps)][round(x0 + (x1 - x0) * i / steps)] = colour


def disc(img, cx, cy, r, colour):
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + r:
                img[y][x] = colour


def draw(size):
    s = size / 32
    pts = [(min(size - 3, round(x * s)), min(size - 3, round(y * s))) for x, y in ROUTE]
    img = [[WHITE] * size for _ in range(size)]
    for i in range(size):  # frame
        img[0][i] = img[size - 1][i] = img[i][0] = img[i][size - 1] = GREY
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        line(img, x0, y0, x1, y1, BLACK)
    r = 2 if size >= 32 else 1
    for x, y in pts[1:-1]:
        disc(img, x, y, r, BLACK)
    disc(img, *pts[0], r + 1 if size >= 32 else 1, RED)
    disc(img, *pts[-1], r + 1 if size >= 32 else 1, BLUE)
    return img


def image_bytes(img):
    size = len(img)
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('BBBB', b, g, r, 0) for r, g, b in PALETTE)
    xor_row = (size * 4 + 31) // 32 * 4
    and_row = (size + 31) // 32 * 4
    xor = b''
    for row in reversed(img):  # bottom-up
        packed = bytes((row[x] << 4) | row[x + 1] for x in range(0, size, 2))
        xor += packed.ljust(xor_row, b'\0')
    mask = b'\0' * (and_row * size)  # fully opaque
    return header + palette + xor + mask


def main(path):
    images = [image_bytes(draw(n)) for n in (32, 16)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in zip((32, 16), images):
        out += struct.pack('<BBBBHHII', n, n, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'norrevik.ico')

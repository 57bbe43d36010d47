#!/usr/bin/env python3
"""Draws the program's icon, a telephone keypad, as a 32x32 16-colour .ico.

usage: make_icon.py OUT.ico
"""
import struct
import sys

SIZE = 32

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, DARK_GREY, LIGHT_GREY, GREEN, WHITE, RED, DARK_GREEN = 0, 8, 7, 10, 15, 9, 2
TRANSPARENT = None


def draw():
    """Rows top to bottom of palette indices, None where the icon is transparent."""
    image = [[TRANSPARENT] * SIZE for _ in range(SIZE)]

    def fill(x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                image[y][x] = colour

    # The body, with its corners cut off.
    fill(4, 0, 28, 32, BLACK)
    fill(5, 1, 27, 31, DARK_GREY)
    for x, y in [(4, 0), (27, 0), (4, 31), (27, 31)]:
        image[y][x] = TRANSPARENT
    # The display, showing a little waveform.
    fill(7, 3, 25, 8, BLACK)
    fill(8, 4, 24, 7, DARK_GREEN)
    for x in range(8, 24):
        image[4 + (x // 2) % 3][x] = GREEN
    # Twelve keys in four rows of three; the key "5" is lit.
    for row in range(4):
        for column in range(3):
            x0 = 8 + column * 6
            y0 = 10 + row * 5
            fill(x0, y0, x0 + 5, y0 + 4, BLACK)
            lit = (row, column) == (1, 1)
            fill(x0, y0, x0 + 4, y0 + 3, RED if lit else WHITE)
            image[y0 + 1][x0 + 1] = WHITE if lit else LIGHT_GREY
    return image


def ico_bytes(image):
    colour_rows = []
    mask_rows = []
    for row in reversed(image):  # bottom-up, as bitmaps are stored
        nibbles = [0 if p is None else p for p in row]
        colour_rows.append(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, SIZE, 2)))
        bits = 0
        for p in row:
            bits = (bits << 1) | (1 if p is None else 0)
        mask_rows.append(struct.pack(">I", bits))  # 32 pixels: exactly one 4-byte row
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    body = header + palette + b"".join(colour_rows) + b"".join(mask_rows)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(body), 6 + 16)
    return directory + entry + body


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[1], "wb") as out:
        out.write(ico_bytes(draw()))
    return 0


if __name__ == "__main__":
    sys.exit(main())

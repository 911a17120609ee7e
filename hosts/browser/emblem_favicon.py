#!/usr/bin/env python3
"""Draws the page's favicon with the game itself: the maker's emblem from the logo, as the native
headless host shows it once its colours have settled, cut out of a shot.

emblem_favicon.py ZOOMER FILE_ID_DIZ OUTPUT_PNG
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

# The logo's colours have settled well before its pause ends and the title begins.
SHOT_TIME_MS = 5000
# The emblem on a 640 x 480 screen: its outer ring of radius 66 around (84, 96). What lies
# outside the ring (the start of the maker's name) is left transparent.
EMBLEM_CENTRE_X, EMBLEM_CENTRE_Y, EMBLEM_RADIUS = 84, 96, 66


def read_png_rgb(path):
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    position, compressed, width, height = 8, b"", 0, 0
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position : position + 8])
        body = data[position + 8 : position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, color, interlace) != (8, 2, 0):
                raise ValueError(f"{path}: not 8-bit RGB without interlacing")
        elif kind == b"IDAT":
            compressed += body
    raw = zlib.decompress(compressed)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for row in range(height):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1 : start + 1 + stride])
        for index in range(stride):
            left = line[index - 3] if index >= 3 else 0
            up = previous[index]
            up_left = previous[index - 3] if index >= 3 else 0
            if kind == 1:
                line[index] = (line[index] + left) & 0xFF
            elif kind == 2:
                line[index] = (line[index] + up) & 0xFF
            elif kind == 3:
                line[index] = (line[index] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - up_left
                distances = (abs(estimate - left), abs(estimate - up), abs(estimate - up_left))
                predictor = (left, up, up_left)[distances.index(min(distances))]
                line[index] = (line[index] + predictor) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def write_png_rgba(path, width, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, len(rows), 8, 6, 0, 0, 0)
    pixels = zlib.compress(b"".join(b"\x00" + row for row in rows), 9)
    temporary = path + ".part"
    with open(temporary, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b""))
    os.replace(temporary, path)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip())
    zoomer, description, output = sys.argv[1:]
    with tempfile.TemporaryDirectory() as directory:
        with open(description, "rb") as source, open(os.path.join(directory, "file_id.diz"), "wb") as copy:
            copy.write(source.read())
        with open(os.path.join(directory, "script"), "w") as script:
            script.write(f"{SHOT_TIME_MS} shot logo.png\n{SHOT_TIME_MS} quit\n")
        environment = dict(os.environ, ZOOMLING_HOST="headless", ZOOMLING_SCRIPT="script")
        subprocess.run([zoomer], cwd=directory, env=environment, check=True)
        width, height, rows = read_png_rgb(os.path.join(directory, "logo.png"))
        if (width, height) != (640, 480):
            sys.exit(f"emblem_favicon.py: the logo came out {width} x {height}, not 640 x 480")
    emblem = []
    for y in range(EMBLEM_CENTRE_Y - EMBLEM_RADIUS, EMBLEM_CENTRE_Y + EMBLEM_RADIUS + 1):
        row = bytearray()
        for x in range(EMBLEM_CENTRE_X - EMBLEM_RADIUS, EMBLEM_CENTRE_X + EMBLEM_RADIUS + 1):
            inside = (x - EMBLEM_CENTRE_X) ** 2 + (y - EMBLEM_CENTRE_Y) ** 2 <= (EMBLEM_RADIUS + 0.5) ** 2
            row += rows[y][3 * x : 3 * x + 3] + (b"\xff" if inside else b"\x00")
        emblem.append(bytes(row))
    write_png_rgba(output, 2 * EMBLEM_RADIUS + 1, emblem)


if __name__ == "__main__":
    main()

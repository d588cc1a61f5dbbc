#!/usr/bin/env python3
"""Prints a PNG's size and how varied its pixels are, and fails on a blank frame.

usage: png_stats.py FILE [--min-colours N] [--min-stddev S]

Reads 8-bit RGB and RGBA PNGs with the standard library only (zlib), so the render check
needs nothing beyond python3. Exits 1 when the image has fewer than N distinct colours
(default 16) or a luminance standard deviation below S (default 4.0).
"""
import argparse
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, width, height, colour_type = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour_type not in (2, 6):
                raise ValueError(f"{path}: only 8-bit RGB or RGBA is read here")
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    bpp = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        filt, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--min-colours", type=int, default=16)
    parser.add_argument("--min-stddev", type=float, default=4.0)
    args = parser.parse_args()
    width, height, bpp, rows = read_png(args.file)
    colours, total, total_sq, n = set(), 0.0, 0.0, 0
    for y in range(0, height, 2):
        row = rows[y]
        for x in range(0, width, 2):
            r, g, b = row[x * bpp], row[x * bpp + 1], row[x * bpp + 2]
            colours.add((r, g, b))
            lum = 0.2126 * r + 0.7152 * g + 0.0722 * b
            total += lum
            total_sq += lum * lum
            n += 1
    mean = total / n
    stddev = max(0.0, total_sq / n - mean * mean) ** 0.5
    print(f"{args.file}: {width}x{height}, {len(colours)} colours, mean {mean:.1f}, stddev {stddev:.1f}")
    if len(colours) < args.min_colours or stddev < args.min_stddev:
        print(f"{args.file}: blank or uniform frame", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

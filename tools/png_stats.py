#!/usr/bin/env python3
"""Prints a PNG's size and how varied its pixels are, and fails on a blank frame.

usage: png_stats.py FILE [--min-colours N] [--min-stddev S]
                         [--shadow-against UNSHADOWED [--min-shadow-area A] [--min-darkening D]]

Reads 8-bit RGB and RGBA PNGs with the standard library only (zlib), so the render check
needs nothing beyond python3. Exits 1 when the image has fewer than N distinct colours
(default 16) or a luminance standard deviation below S (default 4.0).

With --shadow-against, UNSHADOWED is the same frame drawn with shadows turned off. The
shadow is what differs: the check fails unless at least A of the frame (a fraction, default
0.002) is darker by at least D of its unshadowed luminance (default 0.15), and fails if more
than a trace of the frame got brighter, which no shadow does.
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


def luma(row, x, bpp):
    return 0.2126 * row[x * bpp] + 0.7152 * row[x * bpp + 1] + 0.0722 * row[x * bpp + 2]


def shadow_check(path, rows, bpp, other, min_area, min_darkening):
    """Compares a frame with the same frame drawn unshadowed; returns an error or None."""
    width, height, obpp, orows = read_png(other)
    if (width, height) != (len(rows[0]) // bpp, len(rows)):
        return f"{other} is {width}x{height}, not the size of {path}"
    darker = brighter = 0
    lo_x, lo_y, hi_x, hi_y = width, height, -1, -1
    for y in range(height):
        row, orow = rows[y], orows[y]
        for x in range(width):
            lit, shaded = luma(orow, x, obpp), luma(row, x, bpp)
            if lit > 8 and shaded < lit * (1.0 - min_darkening):
                darker += 1
                lo_x, lo_y, hi_x, hi_y = min(lo_x, x), min(lo_y, y), max(hi_x, x), max(hi_y, y)
            elif shaded > lit + 3:
                brighter += 1
    total = width * height
    where = f" within x {lo_x}..{hi_x}, y {lo_y}..{hi_y}" if darker else ""
    print(f"{path}: shadow over {darker / total:.2%} of the frame{where}; {brighter} pixel(s) brighter than unshadowed")
    if darker < min_area * total:
        return f"no shadow: only {darker / total:.2%} of the frame is darker than {other} (at least {min_area:.2%} expected)"
    if brighter > 0.001 * total:
        return f"{brighter / total:.2%} of the frame is brighter than without shadows"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--min-colours", type=int, default=16)
    parser.add_argument("--min-stddev", type=float, default=4.0)
    parser.add_argument("--shadow-against", metavar="UNSHADOWED")
    parser.add_argument("--min-shadow-area", type=float, default=0.002)
    parser.add_argument("--min-darkening", type=float, default=0.15)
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
    if args.shadow_against:
        error = shadow_check(args.file, rows, bpp, args.shadow_against, args.min_shadow_area, args.min_darkening)
        if error:
            print(f"{args.file}: {error}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Seed corpus for picture_fuzz, made from the build's own data.

The picture members of at most 64 KiB of the build's packages (extracted with its kpf tool), plus small PNG, BMP
and JPEG pictures made here (JPEG through cjpeg from libjpeg-turbo-progs), in their variants:
PNG truecolour with alpha, palette, grey at 1 bit, interlaced; BMP 24-bit, 8-bit palette;
JPEG baseline grey, 4:2:0 colour, progressive, with restart markers.

usage: make_picture_corpus.py BUILD_DIR OUT_DIR
"""

import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

PICTURE_SUFFIXES = (".tga", ".bmp", ".jpg", ".png")
MAX_SEED_BYTES = 64 * 1024  # larger members (a map's background) only slow the fuzzer down


def png(width, height, colour_type, depth, rows, interlace=0, palette=None):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + row for row in rows)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace))
    if palette:
        out += chunk(b"PLTE", palette)
        out += chunk(b"tRNS", b"\x00\x80")
    out += chunk(b"IDAT", zlib.compress(raw, 9))
    return out + chunk(b"IEND", b"")


def bmp(width, height, bits, pixel_rows, palette=b""):
    stride = (width * bits + 31) // 32 * 4
    data = b"".join(row.ljust(stride, b"\x00") for row in reversed(pixel_rows))
    offset = 14 + 40 + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835,
                       len(palette) // 4, 0)
    return header + info + palette + data


def ppm(width, height):
    pixels = bytes((x * 37 + y * 11) & 255 for y in range(height) for x in range(width * 3))
    return b"P6\n%d %d\n255\n" % (width, height) + pixels


def made_pictures(tmp):
    rgba_rows = [bytes((x * 40 + y * 9 + c * 60) & 255 for x in range(6) for c in range(4))
                 for y in range(5)]
    yield "rgba.png", png(6, 5, 6, 8, rgba_rows)
    yield "rgba_interlaced.png", png(6, 5, 6, 8, rgba_rows, interlace=1)
    yield "palette.png", png(4, 4, 3, 8, [bytes([0, 1, 1, 0])] * 4,
                             palette=b"\xff\x00\x00\x00\xff\x00")
    yield "grey1.png", png(16, 3, 0, 1, [b"\xa5\x5a"] * 3)
    yield "grey16.png", png(3, 2, 0, 16, [b"\x12\x34" * 3] * 2)
    yield "rgb24.bmp", bmp(3, 2, 24, [bytes(range(9)), bytes(range(9, 18))])
    yield "palette8.bmp", bmp(5, 2, 8, [bytes([0, 1, 0, 1, 0])] * 2,
                              palette=b"\x00\x00\xff\x00\xff\x00\x00\x00")
    source = tmp / "source.ppm"
    source.write_bytes(ppm(24, 17))
    variants = {
        "baseline_grey.jpg": ["-grayscale"],
        "baseline_420.jpg": ["-sample", "2x2"],
        "progressive.jpg": ["-progressive"],
        "restarts.jpg": ["-restart", "1"],
    }
    for name, options in variants.items():
        result = subprocess.run(["cjpeg", "-quality", "60", *options, str(source)],
                                check=True, capture_output=True)
        yield name, result.stdout


def main():
    build, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    kpf = build / "tools" / "kpf" / "kpf"
    with tempfile.TemporaryDirectory() as tmp_name:
        tmp = pathlib.Path(tmp_name)
        packages = [build / "Data" / "gfx.kpf", *sorted((build / "Data" / "Mapas").glob("*.map"))]
        for number, package in enumerate(packages):
            target = tmp / f"package{number}"
            subprocess.run([str(kpf), "extract", "-C", str(target), str(package)], check=True,
                           capture_output=True)
            for member in sorted(target.rglob("*")):
                if (member.suffix.lower() in PICTURE_SUFFIXES and
                        member.stat().st_size <= MAX_SEED_BYTES):
                    shutil.copy(member, out / f"{package.stem}_{member.name}".replace(" ", "_"))
        for name, data in made_pictures(tmp):
            (out / name).write_bytes(data)


if __name__ == "__main__":
    main()

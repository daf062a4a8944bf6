#!/usr/bin/python3
"""Checks the clamp-meter screen pictures with an independent decoder (Pillow).

Usage: check_q58_pictures.py DUMP_TOOL LIBRARY GOLDEN_FOLDER [--update]

The dump tool draws every screen of the fixture gallery through the built library and writes NAME.bmp. For
each picture this checks the 118 header bytes against the picture format (zero resolution, the library's
palette), decodes it with Pillow into palette indices and compares them with golden/NAME.png. With --update
the golden pictures are written instead.
"""

import glob
import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image

WIDTH, HEIGHT = 320, 240
FILE_SIZE = 38518
PALETTE_RGB = [
    0xFFFFFF, 0xFFC060, 0xF0F0F0, 0xFF0000, 0x00FF00, 0x0000FF, 0xE8B0B0, 0xB0E8B0,
    0xB0B0E8, 0xFFFF00, 0x00E8E8, 0xD000D0, 0xC03030, 0x3030C0, 0x000000, 0x30C030,
]


def check_header(name, data):
    assert len(data) == FILE_SIZE, (name, len(data))
    fields = struct.unpack("<2sIIIIiiHHIIiiII", data[:54])
    expected = (b"BM", FILE_SIZE, 0, 118, 40, WIDTH, HEIGHT, 1, 4, 0, 38400, 0, 0, 16, 0)
    assert fields == expected, (name, fields)
    for i, rgb in enumerate(PALETTE_RGB):
        entry = data[54 + 4 * i:58 + 4 * i]
        assert entry == bytes([rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16, 0]), (name, i, entry)


def check_picture(path, golden_folder, update):
    name = os.path.splitext(os.path.basename(path))[0]
    with open(path, "rb") as f:
        check_header(name, f.read())
    image = Image.open(path)
    assert image.format == "BMP" and image.mode == "P" and image.size == (WIDTH, HEIGHT), (name, image.mode)
    pixels = list(image.getdata())
    # The title bar is lavender and the page white: the rows came out upright.
    assert pixels[18 * WIDTH + 100] == 8 and pixels[239 * WIDTH + 319] == 0, name
    golden = os.path.join(golden_folder, name + ".png")
    if update:
        image.save(golden)
        return
    expected = Image.open(golden)
    assert expected.mode == "P" and list(expected.getdata()) == pixels, name + " differs from its golden picture"


def main():
    tool, library, golden_folder = sys.argv[1:4]
    update = "--update" in sys.argv[4:]
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([tool, library, folder], check=True)
        pictures = sorted(glob.glob(os.path.join(folder, "*.bmp")))
        assert pictures, "no pictures"
        for path in pictures:
            check_picture(path, golden_folder, update)
        if not update:
            goldens = {os.path.splitext(p)[0] for p in os.listdir(golden_folder)}
            drawn = {os.path.splitext(os.path.basename(p))[0] for p in pictures}
            assert goldens == drawn, (goldens ^ drawn)
    print("%d pictures checked" % len(pictures))


if __name__ == "__main__":
    main()

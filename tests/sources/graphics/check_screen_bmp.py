#!/usr/bin/python3
"""Checks the M640 screen pictures with an independent decoder (Pillow).

Usage: check_screen_bmp.py DUMP_TOOL GOLDEN_FOLDER [--update]

The dump tool draws every screen of the fixture gallery and writes NAME.bmp, NAME.frame (the frame buffer, top
row first, two pixels a byte) and NAME.rec. For each picture this checks the 118 header bytes against the
picture format, decodes it with Pillow to the same 320 x 240 palette indices as the frame buffer, and compares
those with the golden picture golden/NAME.png. With --update the golden pictures are written instead.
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
    0xFFFFFF, 0xFFFF00, 0xFF80FF, 0xFF8080, 0xFFFF80, 0x80FF80, 0x8080FF, 0x696969,
    0xD3D3D3, 0xA52A2A, 0x8B008B, 0xFF0000, 0x00FFFF, 0x00FF00, 0x0000FF, 0x000000,
]


def check_header(name, data):
    assert len(data) == FILE_SIZE, (name, len(data))
    fields = struct.unpack("<2sIIIIiiHHIIiiII", data[:54])
    expected = (b"BM", FILE_SIZE, 0, 118, 40, WIDTH, HEIGHT, 1, 4, 0, 38400, 11811, 11811, 16, 0)
    assert fields == expected, (name, fields)
    for i, rgb in enumerate(PALETTE_RGB):
        entry = data[54 + 4 * i:58 + 4 * i]
        assert entry == bytes([rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16, 0]), (name, i, entry)


def frame_indices(frame):
    assert len(frame) == WIDTH * HEIGHT // 2
    out = []
    for byte in frame:
        out += [byte >> 4, byte & 0x0F]
    return out


def check_picture(name, folder, golden_folder, update):
    with open(os.path.join(folder, name + ".bmp"), "rb") as f:
        data = f.read()
    with open(os.path.join(folder, name + ".frame"), "rb") as f:
        frame = f.read()
    check_header(name, data)
    # The file's first pixel row is the frame buffer's last row.
    assert data[118:118 + 160] == frame[239 * 160:240 * 160], name

    image = Image.open(os.path.join(folder, name + ".bmp"))
    assert image.format == "BMP" and image.mode == "P" and image.size == (WIDTH, HEIGHT), (name, image.mode)
    palette = image.getpalette()[:48]
    assert palette == [c for rgb in PALETTE_RGB for c in (rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF)], name
    pixels = list(image.getdata())
    assert pixels == frame_indices(frame), name + ": decoded pixels differ from the frame buffer"

    golden_path = os.path.join(golden_folder, name + ".png")
    if update:
        image.save(golden_path, optimize=True)
        return True
    if not os.path.exists(golden_path):
        print("missing golden picture", golden_path)
        return False
    golden = Image.open(golden_path)
    if list(golden.getdata()) != pixels:
        differing = sum(1 for a, b in zip(golden.getdata(), pixels) if a != b)
        print("%s: %d pixels differ from %s" % (name, differing, golden_path))
        return False
    return True


def main():
    tool, golden_folder = sys.argv[1], sys.argv[2]
    update = "--update" in sys.argv[3:]
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([tool, folder], check=True)
        names = sorted(os.path.basename(p)[:-4] for p in glob.glob(os.path.join(folder, "*.bmp")))
        assert names, "the dump tool wrote no pictures"
        results = [check_picture(n, folder, golden_folder, update) for n in names]
    print("%d pictures checked" % len(names))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())

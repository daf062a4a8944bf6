#!/usr/bin/python3
"""Generates the glyph and icon tables of the M640 screen renderer.

    /usr/bin/python3 make_m640_screen_data.py ../M640FontData.cpp ../M640IconData.cpp

Latin glyphs are rendered from the DejaVu fonts (see README.md); the symbols of symbols.py and the icons of
icons.py are drawn by hand. The generated files are committed, so pictures do not change with font package
versions; run this only to change the glyphs or icons on purpose.
"""

import sys

from PIL import Image, ImageDraw, ImageFont

import icons
import symbols

DEJAVU = "/usr/share/fonts/truetype/dejavu/"
SUPERSAMPLE = 8

# Code points of the 8-bit codes whose Latin-1 character is not the one to draw.
STANDS_IN = {0x7F: "\u2302", 0xA0: " ", 0xAD: "-"}

FONTS = [
    # name, height, face, size, baseline, ranges, fixed widths, narrowest, widest, hand-drawn glyphs
    dict(name="16", height=16, face="DejaVuSansCondensed.ttf", size=12, baseline=12,
         ranges=[(0x20, 0x7F), (0x86, 0x86), (0x88, 0x88), (0xA0, 0xFF)],
         widths={}, narrowest=3, widest=10, drawn=symbols.F16, continues="&kM640Font16Ideographs"),
    dict(name="25", height=25, face="DejaVuSansCondensed.ttf", size=19, baseline=20,
         ranges=[(0x20, 0x7E), (0x86, 0x88), (0xB0, 0xB4), (0xC4, 0xC4), (0xD6, 0xD6), (0xDC, 0xDC),
                 (0xDF, 0xDF), (0xE4, 0xE4), (0xF6, 0xF6), (0xFC, 0xFC)],
         widths={c: 10 for c in range(0x30, 0x3A)}, narrowest=3, widest=26, drawn=symbols.F25),
    dict(name="37", height=37, face="DejaVuSansCondensed-Bold.ttf", size=36, baseline=31,
         ranges=[(0x2B, 0x2E), (0x30, 0x39), (0x4C, 0x4C), (0x4F, 0x4F), (0xB0, 0xB1)],
         widths={**{c: 15 for c in range(0x30, 0x3A)},
                 0x2B: 15, 0x2C: 7, 0x2D: 12, 0x2E: 7, 0x4C: 16, 0x4F: 20, 0xB0: 10, 0xB1: 15},
         narrowest=3, widest=26, drawn={}),
    dict(name="46", height=46, face="DejaVuSansCondensed-Bold.ttf", size=44, baseline=38,
         ranges=[(0x2B, 0x2E), (0x30, 0x39), (0x4C, 0x4C), (0x4F, 0x4F), (0xB0, 0xB1)],
         widths={**{c: 18 for c in range(0x30, 0x3A)},
                 0x2B: 18, 0x2C: 9, 0x2D: 18, 0x2E: 9, 0x4C: 20, 0x4F: 26, 0xB0: 12, 0xB1: 18},
         narrowest=3, widest=26, drawn={}),
]


def render_mono(ch, face, size, height, baseline):
    font = ImageFont.truetype(DEJAVU + face, size)
    width = max(1, round(font.getlength(ch)))
    image = Image.new("1", (width + 16, height), 0)
    draw = ImageDraw.Draw(image)
    draw.fontmode = "1"
    draw.text((0, baseline), ch, font=font, fill=1, anchor="ls")
    return image.crop((0, 0, width, height))


def render_squeezed(ch, face, size, height, baseline, width):
    """Renders large and scales the advance box to the given width."""
    font = ImageFont.truetype(DEJAVU + face, size * SUPERSAMPLE)
    advance = max(1, round(font.getlength(ch)))
    image = Image.new("L", (advance + 16 * SUPERSAMPLE, height * SUPERSAMPLE), 0)
    ImageDraw.Draw(image).text((0, baseline * SUPERSAMPLE), ch, font=font, fill=255, anchor="ls")
    image = image.crop((0, 0, advance, height * SUPERSAMPLE)).resize((width, height), Image.BOX)
    return image.point(lambda v: 255 if v >= 110 else 0).convert("1")


def glyph_rows(font_info, code):
    """The glyph of a code as rows of '#' and '.'."""
    if code in font_info["drawn"]:
        art = symbols.rows(font_info["drawn"][code])
        assert len(art) == font_info["height"], (font_info["name"], hex(code))
        return art
    ch = STANDS_IN.get(code, bytes([code]).decode("latin-1"))
    width = font_info["widths"].get(code)
    if width is None:
        image = render_mono(ch, font_info["face"], font_info["size"], font_info["height"], font_info["baseline"])
        if image.width > font_info["widest"]:
            image = render_squeezed(ch, font_info["face"], font_info["size"], font_info["height"], font_info["baseline"], font_info["widest"])
        elif image.width < font_info["narrowest"]:
            padded = Image.new("1", (font_info["narrowest"], font_info["height"]), 0)
            padded.paste(image, (0, 0))
            image = padded
    else:
        image = render_squeezed(ch, font_info["face"], font_info["size"], font_info["height"], font_info["baseline"], width)
    return ["".join("#" if image.getpixel((x, y)) else "." for x in range(image.width))
            for y in range(image.height)]


def pack_rows(rows, bits_per_pixel, value_of):
    """Packs rows of characters into bytes, leftmost pixel in the most significant bits."""
    out = []
    per_byte = 8 // bits_per_pixel
    for row in rows:
        for start in range(0, len(row), per_byte):
            byte = 0
            for i in range(per_byte):
                v = value_of(row[start + i]) if start + i < len(row) else 0
                byte |= v << (8 - bits_per_pixel * (i + 1))
            out.append(byte)
    return out


def hex_lines(data, indent="    ", per_line=16):
    return "\n".join(indent + ", ".join("0x%02x" % b for b in data[i:i + per_line]) + ","
                     for i in range(0, len(data), per_line))


HEADER = """// Generated by sources/graphics/tools/make_m640_screen_data.py; do not edit by hand.
"""


def write_fonts(path):
    out = [HEADER, '#include "M640Resources.h"\n', "namespace lumetra {\n", "namespace {\n"]
    for font_info in FONTS:
        name = font_info["name"]
        data = []
        glyphs = []
        for first, last in font_info["ranges"]:
            table = []
            for code in range(first, last + 1):
                rows = glyph_rows(font_info, code)
                width = len(rows[0])
                offset = len(data)
                data += pack_rows(rows, 1, lambda c: 1 if c == "#" else 0)
                table.append((code, width, (width + 7) // 8, offset))
            glyphs.append((first, last, table))
        out.append("const std::uint8_t kFont%sBits[] = {\n%s\n};\n" % (name, hex_lines(data)))
        for i, (first, last, table) in enumerate(glyphs):
            out.append("const Glyph kFont%sGlyphs%d[] = {\n" % (name, i))
            for code, width, per_row, offset in table:
                out.append("    {%d, %d, %d, 0, kFont%sBits + %d},  // 0x%02X\n" % (width, width, per_row, name, offset, code))
            out.append("};\n")
        for i in reversed(range(len(glyphs))):
            first, last, _ = glyphs[i]
            nxt = "&kFont%sRange%d" % (name, i + 1) if i + 1 < len(glyphs) else font_info.get("continues", "nullptr")
            out.append("const GlyphRange kFont%sRange%d{0x%02X, 0x%02X, kFont%sGlyphs%d, %s};\n"
                       % (name, i, first, last, name, i, nxt))
        out.append("\n")
    out.append("}  // namespace\n\n")
    for font_info in FONTS:
        out.append("const BitmapFont kM640Font%s{GR_FontDrawGlyph, GR_FontGlyphWidth, GR_FontFormat, GR_FontHasGlyph,\n"
                   "                             %d, %d, 1, 1, &kFont%sRange0};\n"
                   % (font_info["name"], font_info["height"], font_info["height"], font_info["name"]))
    out.append("\n}  // namespace lumetra\n")
    with open(path, "w") as f:
        f.write("".join(out))


def mark_variants(name):
    """A trace mark and its narrow variants for the first two and last two trace columns."""
    rows = icons.ICONS[name].strip("\n").split("\n")
    return [(name, rows), (name + "_first", [r[2:5] for r in rows]), (name + "_second", [r[1:5] for r in rows]),
            (name + "_second_last", [r[0:4] for r in rows]), (name + "_last", [r[0:3] for r in rows])]


def write_icons(path):
    chars = list(icons.ICON_COLOURS)
    colours = [icons.ICON_COLOURS[c] if icons.ICON_COLOURS[c] is not None else 0xFFFFFF for c in chars]
    items = []
    for name, art in icons.ICONS.items():
        if name.startswith("mark_"):
            items += mark_variants(name)
        else:
            items.append((name, art.strip("\n").split("\n")))
    out = [HEADER, '#include "M640Resources.h"\n', "namespace lumetra {\n", "namespace {\n",
           "const GrColour kIconColours[] = {%s};\n" % ", ".join("0x%06X" % c for c in colours),
           "const IconPalette kIconPalette{%d, 1, 0, kIconColours};\n\n" % len(colours)]
    for name, rows in items:
        width = len(rows[0])
        assert all(len(r) == width for r in rows), name
        data = pack_rows(rows, 4, chars.index)
        out.append("// %s\n" % name + "".join("//   %s\n" % r for r in rows))
        out.append("const std::uint8_t k_%s_bits[] = {\n%s\n};\n" % (name, hex_lines(data)))
        out.append("const IconBitmap k_%s{%d, %d, %d, 4, k_%s_bits, &kIconPalette};\n\n"
                   % (name, width, len(rows), (width + 1) // 2, name))
    out.append("}  // namespace\n\n")

    def ref(n):
        return "&k_" + n

    marks = lambda n: "{%s}" % ", ".join(ref(n + s) for s in ("", "_first", "_second", "_second_last", "_last"))
    status = lambda s: "{%s}" % ", ".join([ref("status_%s_%d" % (s, v)) for v in range(5)] + [ref("status_%s_other" % s)])
    out.append("const M640Icons kM640Icons{\n")
    out.append("    {%s},\n" % ", ".join(ref("title_" + t) for t in ("1", "2", "3", "4a", "4b", "5a", "5b")))
    out.append("    %s,\n    %s,\n" % (status("yellow"), status("blue")))
    for n in ("arrows_up_down", "arrows_left_right", "delta", "load_capacitive", "load_inductive"):
        out.append("    %s,\n" % ref(n))
    out.append("    %s,\n    %s,\n    %s,\n};\n" % (marks("mark_max"), marks("mark_min"), ref("trigger")))
    out.append("\n}  // namespace lumetra\n")
    with open(path, "w") as f:
        f.write("".join(out))


# The CJK Unified Ideographs block. The logger's 16-pixel font holds ideographs of it; they are taken
# from a 16 x 16 bitmap font at build time instead of being committed (about 21,000 glyphs).
IDEOGRAPHS = (0x4E00, 0x9FFF)


def read_hex_font(path, first, last):
    """The 16 x 16 glyphs of a .hex bitmap font ("CODE:64 hex digits" lines) from first to last, as
    {code: 32 bytes}; glyphs of another size and blank glyphs are left out."""
    glyphs = {}
    with open(path) as f:
        for line in f:
            code, _, bits = line.strip().partition(":")
            if not code or len(bits) != 64:
                continue
            c = int(code, 16)
            data = bytes.fromhex(bits)
            if first <= c <= last and any(data):
                glyphs[c] = data
    return glyphs


def write_ideographs(font_path, path):
    glyphs = read_hex_font(font_path, *IDEOGRAPHS)
    if not glyphs:
        sys.exit("no 16 x 16 ideographs in %s" % font_path)
    runs = []  # (first, last) of consecutive codes
    for code in sorted(glyphs):
        if runs and runs[-1][1] == code - 1:
            runs[-1][1] = code
        else:
            runs.append([code, code])
    data = b"".join(glyphs[c] for c in sorted(glyphs))
    out = ["// Generated at build time by sources/graphics/tools/make_m640_screen_data.py from\n",
           "// %s; do not edit.\n" % font_path,
           '#include "M640Resources.h"\n', "namespace lumetra {\n", "namespace {\n",
           "const std::uint8_t kBits[] = {\n%s\n};\n" % hex_lines(data, per_line=32)]
    offset = 0
    for i, (first, last) in enumerate(runs):
        out.append("const Glyph kGlyphs%d[] = {\n" % i)
        for _ in range(first, last + 1):
            out.append("    {16, 16, 2, 0, kBits + %d},\n" % offset)
            offset += 32
        out.append("};\n")
    for i in reversed(range(1, len(runs))):
        nxt = "&kRange%d" % (i + 1) if i + 1 < len(runs) else "nullptr"
        out.append("const GlyphRange kRange%d{0x%04X, 0x%04X, kGlyphs%d, %s};\n" % (i, runs[i][0], runs[i][1], i, nxt))
    out.append("}  // namespace\n\n")
    out.append("const GlyphRange kM640Font16Ideographs{0x%04X, 0x%04X, kGlyphs0, %s};\n"
               % (runs[0][0], runs[0][1], "&kRange1" if len(runs) > 1 else "nullptr"))
    out.append("\n}  // namespace lumetra\n")
    with open(path, "w") as f:
        f.write("".join(out))


if __name__ == "__main__":
    if sys.argv[1] == "--ideographs":
        write_ideographs(sys.argv[2], sys.argv[3])
    else:
        write_fonts(sys.argv[1])
        write_icons(sys.argv[2])

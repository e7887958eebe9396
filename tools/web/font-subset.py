#!/usr/bin/python3
"""The browser program's font: AR PL UMing CN (the face the Linux program falls back to when no
"宋体" is installed) cut down to the characters the program draws, with the same glyphs at every
size.

FreeType renders this face without hinting instructions, so its auto-hinter measures blue zones
and stem widths on characters of its own choosing (the blue strings and standard characters of
src/autofit/afblue.dat and afscript.h); those characters stay in the subset, or every glyph of a
script would be hinted differently. The embedded bitmaps (EBDT, EBLC, EBSC) stay too: at 11 to 16
pixels they are the glyphs. Every code point the full font maps to a kept glyph stays mapped, as
the auto-hinter sorts glyphs into scripts by the characters that reach them.

Usage: tools/web/font-subset.py OUT-DIR FREETYPE-AUTOFIT-DIR
Writes OUT-DIR/quillmere-font.ttf, OUT-DIR/quillmere-font-copyright.txt (the Arphic Public
License) and OUT-DIR/quillmere-font-chars.txt (the characters asked for, on one line); does
nothing when the characters and this script are those of the last run.
"""

import hashlib
import logging
import os
import re
import shutil
import sys
import unicodedata

from fontTools import subset
from fontTools.ttLib import TTFont

FONT_FILE = "/usr/share/fonts/truetype/arphic/uming.ttc"
FONT_INDEX = 0  # AR PL UMing CN
COPYRIGHT_FILE = "/usr/share/doc/fonts-arphic-uming/copyright"
PROGRAM_DIRS = ("app", "render", "world", "platform")
BITMAP_TABLES = ("EBDT", "EBLC", "EBSC")

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# A C or C++ comment, character literal or string literal (with its prefix; raw strings apart).
TOKEN = re.compile(
    r"""//[^\n]*|/\*.*?\*/"""
    r"""|(?P<raw>(?:u8|[uUL])?R"(?P<delim>[^()\\\s]{0,16})\((?P<rawbody>.*?)\)(?P=delim)")"""
    r"""|(?:u8|[uUL])?'(?:\\.|[^'\\\n])*'"""
    r"""|(?:u8|[uUL])?"(?P<body>(?:\\.|[^"\\\n])*)\"""",
    re.S,
)
ESCAPE = re.compile(r"""\\(x[0-9A-Fa-f]+|[0-7]{1,3}|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|.)""", re.S)
SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def decode_literal(body):
    """The text of a narrow string literal's body: escapes resolved, the bytes read as UTF-8."""
    out = bytearray()
    pos = 0
    for m in ESCAPE.finditer(body):
        out += body[pos : m.start()].encode("utf-8")
        e = m.group(1)
        if e[0] == "x":
            out.append(int(e[1:], 16) & 0xFF)
        elif e[0] in "01234567":
            out.append(int(e, 8) & 0xFF)
        elif e[0] in "uU":
            out += chr(int(e[1:], 16)).encode("utf-8")
        else:
            out += SIMPLE_ESCAPES.get(e, e).encode("utf-8")
        pos = m.end()
    out += body[pos:].encode("utf-8")
    return out.decode("utf-8", errors="replace")


def literals(text):
    """Every string literal in C or C++ source text, decoded."""
    for m in TOKEN.finditer(text):
        if m.group("raw") is not None:
            yield m.group("rawbody")
        elif m.group("body") is not None:
            yield decode_literal(m.group("body"))


def program_characters():
    """Printable ASCII (numbers, Latin) and every character of the program's string literals."""
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for d in PROGRAM_DIRS:
        for dirpath, _, files in os.walk(os.path.join(ROOT, d)):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                        for s in literals(f.read()):
                            chars.update(s)
    return {c for c in chars if unicodedata.category(c) != "Cc"}


def autofit_characters(autofit_dir):
    """The characters FreeType's auto-hinter measures: the blue strings of every script
    (afblue.dat) and each script's standard characters (afscript.h)."""
    chars = set()
    with open(os.path.join(autofit_dir, "afblue.dat"), encoding="utf-8") as f:
        blue = f.read()
    # The strings' section runs from its header to the string sets' header.
    start = blue.index("AF_BLUE_STRING_ENUM")
    end = blue.index("AF_BLUE_STRINGSET_ENUM")
    for line in blue[start:end].splitlines():
        line = line.strip()
        if line.startswith('"') and line.endswith('"'):
            chars.update(decode_literal(line[1:-1]))
    with open(os.path.join(autofit_dir, "afscript.h"), encoding="utf-8") as f:
        for s in literals(f.read()):
            chars.update(s)
    chars.discard(" ")
    if not chars & {"o", "田"}:
        sys.exit(f"no auto-hinter characters found in {autofit_dir}")
    return chars


def subset_font(codepoints):
    """The face cut down to `codepoints` (those it has), their glyphs' closure and every code
    point that maps to a kept glyph."""
    options = subset.Options()
    options.drop_tables = [t for t in options.drop_tables if t not in BITMAP_TABLES]
    options.notdef_outline = True  # a character the font lacks draws the same box
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    full = TTFont(FONT_FILE, fontNumber=FONT_INDEX, lazy=True).getBestCmap()
    wanted = {c for c in codepoints if c in full}
    while True:
        # Bounds as the face has them: glyphs whose boxes were recomputed would be placed
        # differently by FreeType's TrueType loader.
        font = TTFont(FONT_FILE, fontNumber=FONT_INDEX, recalcBBoxes=False, recalcTimestamp=False)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=wanted)
        subsetter.subset(font)
        kept = set(font.getGlyphOrder())
        reaching = {c for c, glyph in full.items() if glyph in kept}
        if reaching <= wanted:
            return font, wanted
        wanted |= reaching


def main():
    # fontTools tells of each table it drops (the face's BDF and FFTM, which FreeType never reads).
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    if len(sys.argv) != 3:
        sys.exit("usage: font-subset.py OUT-DIR FREETYPE-AUTOFIT-DIR")
    out_dir, autofit_dir = sys.argv[1], sys.argv[2]
    chars = program_characters() | autofit_characters(autofit_dir)
    text = "".join(sorted(chars))
    with open(__file__, "rb") as f:
        script = f.read()
    stamp = hashlib.sha256(script + text.encode("utf-8")).hexdigest() + "\n"
    font_path = os.path.join(out_dir, "quillmere-font.ttf")
    stamp_path = os.path.join(out_dir, "quillmere-font.stamp")
    try:
        with open(stamp_path, encoding="utf-8") as f:
            if f.read() == stamp and os.path.exists(font_path):
                return
    except FileNotFoundError:
        pass
    os.makedirs(out_dir, exist_ok=True)
    font, kept = subset_font({ord(c) for c in chars})
    font.save(font_path)
    shutil.copyfile(COPYRIGHT_FILE, os.path.join(out_dir, "quillmere-font-copyright.txt"))
    with open(os.path.join(out_dir, "quillmere-font-chars.txt"), "w", encoding="utf-8") as f:
        f.write(text + "\n")
    with open(stamp_path, "w", encoding="utf-8") as f:
        f.write(stamp)
    print(
        f"{font_path}: {len(chars)} characters asked for, {len(kept)} mapped, "
        f"{len(font.getGlyphOrder())} glyphs, {os.path.getsize(font_path)} bytes"
    )


if __name__ == "__main__":
    main()

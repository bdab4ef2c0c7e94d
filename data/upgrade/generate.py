#!/usr/bin/env python3
"""Builds the bundled upgrade script velkor10.upg from the readable sources in
sources/. Deterministic: the same sources always give the same bytes.

    python3 generate.py            # writes velkor10.upg beside this file
    python3 generate.py --check    # fails when velkor10.upg is not what the sources give
"""

import struct
import sys
import unicodedata
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCES = HERE / "sources"
OUTPUT = HERE / "velkor10.upg"

FIRMWARE_VERSION = "1.3.2"
FIRMWARE_ADDRESS = 0x1D0000
FIRMWARE_IMAGE_LENGTH = 127920  # plus the 2-byte count word: 127,922 bytes
FONT_SPACING = 8800
ICON_ADDRESS = 0x30000
ICON_SPACING = 0x400
BANK_ADDRESS = 0x40000
BANK_SIZE = 0x4000
BANK_TEXTS = 300
ALPHABET_OFFSET = 0x2580
UNITS_OFFSET = 0x3D60
UNIT_ROOM = 20
VALVE_TABLE = 0x158600
MAKER_NAMES = 0x158640
VALVE_RECORDS = 0x158840
VALVE_ROOM = 1280
PICTURE_ADDRESS = 0x80000
PICTURE_SPACING = 0x1000
SIZES = [10, 15, 20, 25, 32, 40, 50, 65, 80, 100, 125, 150, 200, 250, 300]
UNITS = "l/h|l/s|l/min|m3/h|m3/s|m3/min|GPM|gal/h|ft3/h|ft3/min|kg/h|kg/s|t/h"
NO_PRESETTING = {2, 3, 7, 9, 14}
LANGUAGES = ["Czech", "Danish", "German", "English", "Spanish", "French", "Croatian",
             "Italian", "Dutch", "Polish", "Romanian", "Russian", "Serbian", "Finnish",
             "Swedish"]
# Letters the code pages lack and that do not decompose to a base letter.
REPLACEMENTS = {"æ": "ae", "Æ": "AE", "ø": "o", "Ø": "O", "ß": "ss"}


class Lcg:
    """A small fixed pseudo-random sequence, the same on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def byte(self):
        self.state = (self.state * 1103515245 + 12345) & 0xFFFFFFFF
        return (self.state >> 16) & 0xFF


def encode(text, codepage):
    out = bytearray()
    for ch in text:
        try:
            out += ch.encode(codepage)
            continue
        except UnicodeEncodeError:
            pass
        plain = REPLACEMENTS.get(ch) or unicodedata.normalize("NFD", ch)[0]
        try:
            out += plain.encode(codepage)
        except UnicodeEncodeError:
            sys.exit(f"cannot store {ch!r} in {codepage}")
    return bytes(out)


def quoted(data):
    """A text for cstr16/32/64: escapes for backslash, quote and line break."""
    out = bytearray(b'"')
    for b in data:
        if b in (0x5C, 0x22):
            out += b"\\" + bytes([b])
        elif b == 0x10:
            out += b"\\n"
        else:
            out.append(b)
    return bytes(out + b'"')


class Script:
    def __init__(self):
        self.parts = []

    def line(self, text=""):
        self.parts.append(text.encode("ascii") + b"\n")

    def raw_line(self, data):
        self.parts.append(data + b"\n")

    def comment(self, text):
        self.line("; " + text)

    def address(self, value, decimal=False):
        self.line(f"#{value}" if decimal else f"#0x{value:X}")

    def hex(self, data, per_line=32):
        for i in range(0, len(data), per_line):
            self.line(" ".join(f"{b:02X}" for b in data[i:i + per_line]))

    def const(self, kind, name, value):
        self.line(f"$const {kind} {name}={value}")

    def text_const(self, kind, name, data):
        self.raw_line(f"$const {kind} {name}=".encode("ascii") + quoted(data))

    def fill(self, count, value):
        while count > 0:
            step = min(count, 255)
            self.line(f"$fill {step} {value}")
            count -= step

    def bytes(self):
        return b"".join(self.parts)


def float_text(value, comma=False):
    text = f"{value:.4f}".rstrip("0").rstrip(".")
    if "." not in text and "," not in text:
        text += ".0"
    return text.replace(".", ",") if comma else text


# --- firmware -----------------------------------------------------------------

def firmware(script):
    script.comment(f"Firmware {FIRMWARE_VERSION}, staged at 0x{FIRMWARE_ADDRESS:X} for programming")
    for block in (29, 30, 31):
        script.line(f"$erase {block}")
    script.address(FIRMWARE_ADDRESS)
    count = FIRMWARE_IMAGE_LENGTH // 192 + 1
    script.comment(f"count = image length / 192 + 1 = {FIRMWARE_IMAGE_LENGTH} / 192 + 1")
    script.const("int", "Count", count)
    script.line("// image header")
    header = [
        ('"V10FW"', 5),
        ('$const char Separator="-"', 1),
        (f'$const cstring Version="{FIRMWARE_VERSION}"', len(FIRMWARE_VERSION) + 1),
        ('$const string Build="2026-12"', 7),
        ('$const pstring Device="Velkor 10"', 10),
        (f"$const long Length=0x{FIRMWARE_IMAGE_LENGTH:X}", 4),
        ("$const pfloat Scale=0,32", 4),
        ("$const float Gain=1.0", 4),
        ("$const byte Flags=1", 1),
    ]
    used = 0
    for text, size in header:
        script.line(text)
        used += size
    rng = Lcg(0x5EED1)
    script.hex(bytes(rng.byte() for _ in range(FIRMWARE_IMAGE_LENGTH - used)))
    script.line("$firmwaretoprogram")


# --- fonts --------------------------------------------------------------------

FONTS = [  # height, average width, last character
    (8, 5, 255), (10, 6, 255), (12, 7, 255), (14, 8, 255),
    (16, 9, 255), (20, 11, 127), (24, 13, 127),
]


def font_bytes(font_id, height, width, last):
    first = 32
    rows = (height + 7) // 8
    rng = Lcg(0xF0 + font_id)
    table = bytearray()
    glyphs = bytearray()
    for code in range(first, last + 1):
        w = 1 + width // 2 if code == 32 else width - (code % 3 == 0)
        table += struct.pack("<BH", w, len(glyphs))
        for column in range(w):
            edge = column in (0, w - 1)
            for _ in range(rows):
                glyphs.append(0 if edge or code == 32 else rng.byte() & rng.byte() | 0x18)
    return first, last, bytes(table + glyphs)


def fonts(script):
    script.comment("Display fonts, one every 8800 bytes")
    script.line("$erase 0")
    for font_id, (height, width, last) in enumerate(FONTS):
        first, last, body = font_bytes(font_id, height, width, last)
        if 8 + len(body) > FONT_SPACING:
            sys.exit(f"font {font_id} does not fit in {FONT_SPACING} bytes")
        script.comment(f"font {font_id}: height {height}, characters {first}..{last}")
        script.address(FONT_SPACING * font_id, decimal=True)
        script.const("byte", "Info", "0x46")
        script.const("byte", "FontID", font_id)
        script.const("byte", "FirstCharLo", first & 0xFF)
        script.const("byte", "FirstCharHi", first >> 8)
        script.const("byte", "LastCharLo", last & 0xFF)
        script.const("byte", "LastCharHi", last >> 8)
        script.const("byte", "Reserved", 0)
        script.const("byte", "Height", height)
        script.hex(body)


# --- pictures -----------------------------------------------------------------

def read_pictures():
    pictures = {"icon": [], "valve": []}
    current = None
    for raw in (SOURCES / "pictures.txt").read_text(encoding="utf-8").splitlines():
        if raw.startswith("#") and not set(raw) <= {"#", "."}:
            continue
        if raw.startswith(("icon ", "valve ")):
            kind, number, *title = raw.split()
            current = {"title": " ".join(title), "rows": []}
            if int(number) != len(pictures[kind]):
                sys.exit(f"{kind} {number} out of order")
            pictures[kind].append(current)
        elif raw.strip() and current is not None:
            current["rows"].append(raw.strip())
    return pictures


def bitmap_file(rows):
    """A one-bit Windows bitmap file; palette 0 light, 1 dark; bottom-up rows."""
    width, height = len(rows[0]), len(rows)
    if any(len(r) != width for r in rows):
        sys.exit("picture rows differ in length")
    stride = (width + 31) // 32 * 4
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, ch in enumerate(row):
            if ch == "#":
                line[x // 8] |= 0x80 >> (x % 8)
        pixels += line
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(pixels), 2835, 2835, 2, 0)
    palette = bytes([255, 255, 255, 0, 0, 0, 0, 0])
    offset = 14 + len(info) + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return header + info + palette + bytes(pixels)


def icons(script, pictures):
    script.comment("Icons, complete bitmap files")
    script.line("$erase 3")
    for n, picture in enumerate(pictures["icon"]):
        script.comment(f"icon {n}: {picture['title']}")
        script.address(ICON_ADDRESS + ICON_SPACING * n)
        script.hex(bitmap_file(picture["rows"]))


def valve_pictures(script, pictures):
    script.comment("Valve pictures for the img numbers of the valve records")
    for n, picture in enumerate(pictures["valve"]):
        script.comment(f"picture {n}: {picture['title']}")
        script.address(PICTURE_ADDRESS + PICTURE_SPACING * n)
        script.hex(bitmap_file(picture["rows"]))


# --- message banks ------------------------------------------------------------

def read_messages():
    banks = {}
    current = None
    for raw in (SOURCES / "messages.txt").read_text(encoding="utf-8").splitlines():
        if raw.startswith("#") or not raw.strip():
            continue
        if raw.startswith("["):
            current = {"texts": [], "units": UNITS, "alphabet": ""}
            banks[raw.strip("[]")] = current
        elif raw.startswith("alphabet:"):
            current["alphabet"] = raw.split(":", 1)[1].strip()
        elif raw.startswith("units:"):
            current["units"] = raw.split(":", 1)[1].strip()
        else:
            current["texts"].append(raw)
    if list(banks) != LANGUAGES:
        sys.exit("message banks missing or out of order")
    count = len(banks["English"]["texts"])
    for name, bank in banks.items():
        if len(bank["texts"]) != count:
            sys.exit(f"{name}: {len(bank['texts'])} texts, English has {count}")
    return banks


def message_banks(script):
    banks = read_messages()
    script.comment("Message banks of 15 languages")
    for block in (4, 5, 6, 7):
        script.line(f"$erase {block}")
    for k, name in enumerate(LANGUAGES):
        bank = banks[name]
        codepage = "cp1251" if name == "Russian" else "cp1250"
        word = {"Russian": "rusky", "Serbian": "rusky-latin"}.get(name, "latin")
        base = BANK_ADDRESS + BANK_SIZE * k
        script.comment(f"bank {k}: {name}")
        script.line(f"$codepage {word}")
        script.address(base)
        for i, text in enumerate(bank["texts"]):
            script.text_const("cstr32", str(i), encode(text, codepage))
        unused = (BANK_TEXTS - len(bank["texts"])) * 32
        script.comment(f"texts {len(bank['texts'])}..{BANK_TEXTS - 1} empty")
        script.fill(unused, 0)
        script.address(base + ALPHABET_OFFSET)
        script.text_const("cstr64", "Alphabet", encode(bank["alphabet"], codepage))
        script.address(base + UNITS_OFFSET)
        units = bank["units"].split("|")
        for i, unit in enumerate(units):
            script.text_const("cstr32", f"Unit{i}", encode(unit, codepage))
        script.fill((UNIT_ROOM - len(units)) * 32, 0)
    script.line("$codepage latin")


# --- valve database -----------------------------------------------------------

def parse_range(text):
    if text == "none":
        return None
    low, high = text.split("-")
    return float(low), float(high)


def read_valves():
    makers = []
    for raw in (SOURCES / "valves.txt").read_text(encoding="utf-8").splitlines():
        if raw.startswith("#") or not raw.strip():
            continue
        if raw.startswith("maker "):
            makers.append({"name": raw[6:].strip(), "valves": []})
            continue
        head, fields = raw[len("series "):].split(" typ=", 1)
        values = dict(f.split("=", 1) for f in ("typ=" + fields).split())
        series = head.strip()
        upto = int(values["upto"].removeprefix("DN"))
        typ = int(values["typ"])
        preset = parse_range(values["preset"])
        if (preset is None) != (typ in NO_PRESETTING or typ >= 17):
            sys.exit(f"{series}: preset does not match typ {typ}")
        for size in SIZES[:SIZES.index(upto) + 1]:
            makers[-1]["valves"].append({
                "name": f"{series} DN{size}", "typ": typ, "img": int(values["img"]),
                "preset": preset, "ref": values["ref"], "size": size})
    return makers


def kv_values(valve):
    kvs = 0.02 * valve["size"] ** 1.75
    if valve["preset"] is None:
        return [kvs] + [0.0] * 15
    return [kvs * ((i + 1) / 16) ** 1.6 for i in range(16)]


def valve_database(script):
    makers = read_valves()
    total = sum(len(m["valves"]) for m in makers)
    if len(makers) != 15 or total != 630 or any(len(m["valves"]) > 255 for m in makers):
        sys.exit(f"expected 15 makers and 630 valves, got {len(makers)} and {total}")
    script.comment("Valve database")
    for block in range(8, 24):
        script.line(f"$erase {block}")
    script.address(VALVE_TABLE)
    script.const("byte", "Manufacturers", len(makers))
    for i, maker in enumerate(makers, 1):
        script.const("byte", f"M{i:02}", len(maker["valves"]))
    script.address(MAKER_NAMES)
    for i, maker in enumerate(makers, 1):
        script.text_const("cstr16", str(i), encode(maker["name"], "cp1250"))
    script.address(VALVE_RECORDS)
    script.comment(f"{total} valves of 126 bytes (room for {VALVE_ROOM})")
    for maker in makers:
        for valve in maker["valves"]:
            name = encode(valve["name"], "cp1250")
            comment_line(script, encode(f"{maker['name']} / {valve['name']}", "cp1250"))
            script.text_const("cstr16", "Name", name)
            script.text_const("cstr32", "Desc", encode(maker["name"], "cp1250") + b"\x10" + name)
            script.const("byte", "typ", valve["typ"])
            script.const("byte", "img", valve["img"])
            low, high = valve["preset"] or (0.0, 0.0)
            script.const("float", "min", float_text(low))
            script.const("float", "max", float_text(high))
            script.const("float", "ref", valve["ref"])
            for i, kv in enumerate(kv_values(valve), 1):
                script.const("float", f"{i:02}", float_text(kv, comma=i % 2 == 0))


def comment_line(script, text):
    script.raw_line(b"; " + text)


def main():
    script = Script()
    script.comment(f"Velkor 10 upgrade script, firmware {FIRMWARE_VERSION}")
    script.comment("Generated by generate.py from sources/; edit the sources, not this file.")
    script.line()
    firmware(script)
    fonts(script)
    pictures = read_pictures()
    icons(script, pictures)
    message_banks(script)
    valve_database(script)
    valve_pictures(script, pictures)
    if "--check" in sys.argv[1:]:
        if not OUTPUT.exists() or OUTPUT.read_bytes() != script.bytes():
            sys.exit(f"{OUTPUT.name} is out of date: run generate.py")
        print(f"{OUTPUT.name} matches its sources")
        return
    OUTPUT.write_bytes(script.bytes())
    print(f"{OUTPUT.name}: {OUTPUT.stat().st_size} bytes")


if __name__ == "__main__":
    main()

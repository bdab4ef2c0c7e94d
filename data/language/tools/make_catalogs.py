#!/usr/bin/env python3
"""Builds the language folder of Velkordesk from messages.tsv.

messages.tsv (UTF-8, tab-separated, first line the column heads) holds one
English text per line followed by its translation into every shipped language.
To add a text, add a line with all its translations and run this script; it
rewrites messages.ini, the master list messages_uk.txt and one catalog file per
translated language (UTF-16LE with byte-order mark), next to this folder.

    make_catalogs.py           write the files
    make_catalogs.py --check   fail when the files differ from what would be written
"""

import pathlib
import sys

TOOLS = pathlib.Path(__file__).resolve().parent
FOLDER = TOOLS.parent
TABLE = TOOLS / "messages.tsv"
MASTER = "messages_uk.txt"
MAX_ENTRIES = 999  # entries the program loads from one catalog

# Column head, name in its own script, Windows character set, catalog file.
LANGUAGES = [
    ("English", "English", 0, MASTER),
    ("Czech", "Čeština", 238, "messages_cz.txt"),
    ("German", "Deutsch", 0, "messages_de.txt"),
    ("French", "Français", 0, "messages_fr.txt"),
    ("Polish", "Polski", 238, "messages_pl.txt"),
    ("Russian", "Русский", 204, "messages_ru.txt"),
]

BLANKS = "".join(chr(c) for c in range(0x21))  # what the program trims off master texts


def fail(message):
    sys.exit(f"{TABLE.name}: {message}")


def read_table():
    lines = TABLE.read_text(encoding="utf-8").splitlines()
    heads = lines[0].split("\t")
    if heads != [language[0] for language in LANGUAGES]:
        fail(f"column heads must be {[language[0] for language in LANGUAGES]}")
    rows, seen = [], {}
    for number, line in enumerate(lines[1:], start=2):
        if not line.strip():
            continue
        cells = line.split("\t")
        if len(cells) != len(heads):
            fail(f"line {number}: {len(cells)} columns, expected {len(heads)}")
        english = cells[0]
        check_row(number, english, cells[1:], heads[1:])
        for key in {english.lower(), english.strip(BLANKS).lower()}:
            if key in seen:
                fail(f"line {number}: {english!r} repeats line {seen[key]} (case is ignored)")
            seen[key] = number
        rows.append(cells)
    return rows


def check_row(number, english, translations, heads):
    if not english.strip(BLANKS):
        fail(f"line {number}: empty English text")
    if ";" in english:
        fail(f"line {number}: an English text cannot hold ';'")
    if any(ord(c) < 0x20 for c in english):
        fail(f"line {number}: control character in the English text")
    for head, text in zip(heads, translations):
        if not text:
            fail(f"line {number}: no {head} translation of {english!r}")
        if any(ord(c) < 0x20 for c in text):
            fail(f"line {number}: control character in the {head} translation")
        if text.count("%s") != english.count("%s"):
            fail(f"line {number}: the {head} translation must hold '%s' as often as the English")


def utf16(lines):
    return ("\ufeff" + "".join(lines)).encode("utf-16-le")


def master_list(rows):
    return utf16(f"{row[0]};\t\r\n" for row in rows)


def catalog(rows, column):
    lines = []
    for row in rows:
        english, text = row[0], row[column]
        lines.append(f"{english};\t{text}\r\n")
        # The program trims master texts before looking them up, so a text with
        # outer blanks needs its trimmed form too, or it stays on the to-do list.
        if english.strip(BLANKS) != english:
            lines.append(f"{english.strip(BLANKS)};\t{text}\r\n")
    if len(lines) > MAX_ENTRIES:
        fail(f"{len(lines)} catalog entries; the program loads only {MAX_ENTRIES}")
    return utf16(lines)


def language_list():
    lines = ["[Main]", f"Total={len(LANGUAGES)}", "", "[Names]"]
    lines += [f"{i}={language[1]}" for i, language in enumerate(LANGUAGES)]
    lines += ["", "[Charsets]"]
    lines += [f"{i}={language[2]}" for i, language in enumerate(LANGUAGES)]
    lines += ["", "[Files]"]
    lines += [f"{i}={language[3]}" for i, language in enumerate(LANGUAGES)]
    return ("\n".join(lines) + "\n").encode("utf-8")


def outputs():
    rows = read_table()
    files = {"messages.ini": language_list(), MASTER: master_list(rows)}
    for column, language in enumerate(LANGUAGES[1:], start=1):
        files[language[3]] = catalog(rows, column)
    return files


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, content in outputs().items():
        path = FOLDER / name
        if check:
            if not path.exists() or path.read_bytes() != content:
                stale.append(name)
        else:
            path.write_bytes(content)
    if stale:
        sys.exit("out of date, run make_catalogs.py: " + ", ".join(stale))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the calculator workbooks the spreadsheet tests read, into OUTDIR.

    make_workbooks.py OUTDIR

Most packages are put together part by part, so that they hold exactly what a
test needs (shared and inline strings, cached formula results, a macro part,
rows and cells out of place); the one with the legacy protection comes from
openpyxl, whose password hash the reader must accept, and the .xls from xlwt.
"""

import base64
import hashlib
import os
import pathlib
import random
import sys
import zipfile

import openpyxl
import xlwt

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
PASSWORD = "PelmoKrantD"

# The calculator lines from row 10: (row, {column letter: value}). A str is a
# shared string, ("inline", s) an inline string, ("f", formula, cached) a
# formula with its cached number, ("b", 0/1) a boolean, a number a number.
CALC_ROWS = [
    (1, {"A": "Qalvix calculator"}),
    (9, {"B": "Riser", "C": "Part", "D": "No", "Q": "Flow", "R": "Valve", "T": "DN"}),
    (10, {"B": "Riser", "C": ("inline", "A"), "D": 1, "Q": 120.5, "R": "KLEX", "T": 15,
          "U": "old valve", "V": 99, "W": 9, "X": ("f", "V10*2", 198)}),
    (11, {"B": "Riser", "C": "B", "D": "2", "Q": "abc", "R": " KLEX\t", "T": "3/4"}),
    # V and W: what an earlier export wrote back. Row 10 was measured, row 11
    # never; row 12 holds the no-value marks older exports wrote, row 13 a
    # flow as text ("%4.1f"), row 14 a text that is no number.
    (12, {"B": "Pump", "C": ("b", 1), "Q": ("f", "Q10*2", 241), "R": "KLEX", "T": 25,
          "V": -9999999, "W": -1000}),
    (13, {"B": "Loop", "C": "x", "D": "y", "Q": "12,5", "R": "KLEX", "T": 150, "V": " 80.0"}),
    (14, {"B": "Boiler room east wing", "C": "long", "D": "names", "Q": "7.25",
          "R": "Unknown", "V": "n/a", "W": ""}),
    # Row 15 is a gap: the import ends there.
    (16, {"B": "After the gap", "R": "KLEX"}),
]


def xml_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


class Strings:
    def __init__(self):
        self.items = {}  # text -> index, in the order added

    def index(self, text):
        return self.items.setdefault(text, len(self.items))

    def part(self):
        items = "".join(f"<si><t xml:space=\"preserve\">{xml_text(s)}</t></si>" for s in self.items)
        return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                f'<sst xmlns="{MAIN}" count="{len(self.items)}" uniqueCount="{len(self.items)}">'
                f"{items}</sst>")


def cell_xml(ref, value, strings):
    if isinstance(value, str):
        return f'<c r="{ref}" t="s"><v>{strings.index(value)}</v></c>'
    if isinstance(value, tuple) and value[0] == "inline":
        return f'<c r="{ref}" t="inlineStr"><is><t>{xml_text(value[1])}</t></is></c>'
    if isinstance(value, tuple) and value[0] == "f":
        return f'<c r="{ref}" s="1"><f>{value[1]}</f><v>{value[2]}</v></c>'
    if isinstance(value, tuple) and value[0] == "nocache":  # a formula never calculated
        return f'<c r="{ref}" t="str"><f>{xml_text(value[1])}</f></c>'
    if isinstance(value, tuple) and value[0] == "shared":  # ("shared", si, formula or None, ref, cached)
        _, si, formula, span, cached = value
        if formula is None:
            return f'<c r="{ref}"><f t="shared" si="{si}"/><v>{cached}</v></c>'
        return f'<c r="{ref}"><f t="shared" ref="{span}" si="{si}">{formula}</f><v>{cached}</v></c>'
    if isinstance(value, tuple) and value[0] == "b":
        return f'<c r="{ref}" t="b"><v>{value[1]}</v></c>'
    return f'<c r="{ref}"><v>{value}</v></c>'


def column_number(letters):
    number = 0
    for c in letters:
        number = number * 26 + ord(c) - ord("A") + 1
    return number


def sheet_xml(rows, strings, protection="", dimension="A1:X16"):
    body = []
    for row, cells in rows:
        ordered = sorted(cells.items(), key=lambda item: column_number(item[0]))
        body.append(f'<row r="{row}" spans="1:24">' +
                    "".join(cell_xml(f"{col}{row}", value, strings) for col, value in ordered) +
                    "</row>")
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<worksheet xmlns="{MAIN}" xmlns:r="{REL}"><dimension ref="{dimension}"/>'
            f'<sheetViews><sheetView workbookViewId="0"/></sheetViews>'
            f'<sheetFormatPr defaultRowHeight="15"/>'
            f'<sheetData>{"".join(body)}</sheetData>{protection}'
            f'<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
            f"</worksheet>")


STYLES = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
          f'<styleSheet xmlns="{MAIN}"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
          f'<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>'
          f'<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
          f'<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
          f'<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
          f'<xf numFmtId="2" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>'
          f'<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
          f'</styleSheet>')


def package(path, sheets, macro=False, strings=None, extra=None, calc_name="QalvixCalc",
            arrange=None, calc_pr='<calcPr calcId="191029"/>', chain=None):
    """sheets: list of (name, sheet xml); the one named calc_name keeps its name.
    arrange, when given, reorders the list of (part name, content)."""
    strings = strings or Strings()
    overrides = []
    workbook_sheets, rels = [], []
    for number, (name, _) in enumerate(sheets, start=1):
        workbook_sheets.append(f'<sheet name="{name}" sheetId="{number}" r:id="rId{number}"/>')
        rels.append(f'<Relationship Id="rId{number}" Type="{REL}/worksheet" '
                    f'Target="worksheets/sheet{number}.xml"/>')
        overrides.append(f'<Override PartName="/xl/worksheets/sheet{number}.xml" ContentType='
                         f'"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>')
    count = len(sheets)
    rels.append(f'<Relationship Id="rId{count + 1}" Type="{REL}/styles" Target="styles.xml"/>')
    rels.append(f'<Relationship Id="rId{count + 2}" Type="{REL}/sharedStrings" '
                f'Target="/xl/sharedStrings.xml"/>')
    if chain:
        rels.append(f'<Relationship Id="rId{count + 4}" Type="{REL}/calcChain" '
                    f'Target="calcChain.xml"/>')
    if macro:
        rels.append(f'<Relationship Id="rId{count + 3}" '
                    f'Type="http://schemas.microsoft.com/office/2006/relationships/vbaProject" '
                    f'Target="vbaProject.bin"/>')
    main_type = ("application/vnd.ms-excel.sheet.macroEnabled.main+xml" if macro else
                 "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")
    types = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             f'<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             f'<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             f'<Default Extension="xml" ContentType="application/xml"/>'
             + ('<Default Extension="bin" ContentType="application/vnd.ms-office.vbaProject"/>' if macro else "")
             + f'<Override PartName="/xl/workbook.xml" ContentType="{main_type}"/>'
             + "".join(overrides)
             + '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
             + '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
             + ('<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>' if chain else "")
             + "</Types>")
    root_rels = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                 f'<Relationships xmlns="{PKG_REL}"><Relationship Id="rId1" '
                 f'Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    workbook = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>{"".join(workbook_sheets)}'
                f'</sheets>{calc_pr}</workbook>')
    workbook_rels = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                     f'<Relationships xmlns="{PKG_REL}">{"".join(rels)}</Relationships>')
    parts = [("[Content_Types].xml", types), ("_rels/.rels", root_rels),
             ("xl/workbook.xml", workbook), ("xl/_rels/workbook.xml.rels", workbook_rels)]
    parts += [(f"xl/worksheets/sheet{n}.xml", xml) for n, (_, xml) in enumerate(sheets, start=1)]
    parts += [("xl/styles.xml", STYLES), ("xl/sharedStrings.xml", strings.part())]
    if chain:
        parts.append(("xl/calcChain.xml",
                      f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                      f'<calcChain xmlns="{MAIN}">{chain}</calcChain>'))
    parts += extra or []
    if arrange:
        parts = arrange(parts)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, content in parts:
            z.writestr(name, content)
        if macro:
            # Stored, not packed: a save must copy it as it is.
            info = zipfile.ZipInfo("xl/vbaProject.bin", date_time=(2020, 1, 2, 3, 4, 6))
            z.writestr(info, bytes((i * 37 + 11) % 256 for i in range(3000)), zipfile.ZIP_STORED)


def intro_sheet(strings):
    return sheet_xml([(1, {"A": "Read me first", "B": ("f", "1+1", 2)})], strings,
                     dimension="A1:B1")


def calculator(path, macro=False, protection="", rows=CALC_ROWS):
    strings = Strings()
    sheets = [("Intro", intro_sheet(strings)),
              ("QalvixCalc", sheet_xml(rows, strings, protection))]
    package(path, sheets, macro=macro, strings=strings)


def placed(out):
    """The calculator sheet's part first, in the middle and last of packages
    whose other parts are small or megabytes large (stored, not packed)."""
    for size_name, size in (("small", 0), ("medium", 200_000), ("large", 3_000_000)):
        filler = random.Random(size).randbytes(size)
        for where in ("first", "middle", "last"):
            def arrange(parts, where=where):
                sheet = [p for p in parts if p[0] == "xl/worksheets/sheet2.xml"]
                rest = [p for p in parts if p[0] != "xl/worksheets/sheet2.xml"]
                if filler:
                    rest[3:3] = [("xl/media/before.bin", filler)]
                    rest.append(("xl/media/after.bin", filler))
                at = {"first": 0, "middle": len(rest) // 2, "last": len(rest)}[where]
                return rest[:at] + sheet + rest[at:]
            strings = Strings()
            sheets = [("Intro", intro_sheet(strings)), ("QalvixCalc", sheet_xml(CALC_ROWS, strings))]
            package(out / f"placed-{where}-{size_name}.xlsx", sheets, strings=strings,
                    arrange=arrange)


def summary_sheet(strings):
    """Formulas on a sheet of their own that read the written columns, with
    the results of the old values."""
    return sheet_xml([(1, {"A": ("f", "QalvixCalc!V10", 20)}),
                      (2, {"A": ("f", "SUM(QalvixCalc!V10:V14)", 120)})], strings,
                     dimension="A1:A2")


def formulas(out):
    """V10:V20 one shared formula (master V10), X10 = V10*2, with their
    cached results, a sheet Summary reading them, and a calculation chain
    naming them all; three forms of calcPr."""
    rows = [(9, {"B": "Riser", "Q": "Flow"})]
    for row in range(10, 21):
        cells = {"B": f"Line {row}", "Q": row, "R": "KLEX",
                 "V": ("shared", 0, "Q10*2" if row == 10 else None, "V10:V20", 2 * row)}
        if row == 10:
            cells["X"] = ("f", "V10*2", 40)
        rows.append((row, cells))
    chain = ('<c r="B1" i="1"/><c r="V10" i="2"/>' +
             "".join(f'<c r="V{row}"/>' for row in range(11, 21)) + '<c r="X10"/>' +
             '<c r="A1" i="3"/><c r="A2"/>')
    forms = {"formulas.xlsx": '<calcPr calcId="191029"/>',
             "formulas-no-calcpr.xlsx": "",
             "formulas-calc-off.xlsx": "<calcPr fullCalcOnLoad='0' calcId=\"1\"/>"}
    for name, calc_pr in forms.items():
        strings = Strings()
        sheets = [("Intro", intro_sheet(strings)), ("QalvixCalc", sheet_xml(rows, strings)),
                  ("Summary", summary_sheet(strings))]
        package(out / name, sheets, strings=strings, calc_pr=calc_pr, chain=chain)
    # A chain of nothing but the cells the export overwrites.
    strings = Strings()
    sheets = [("Intro", intro_sheet(strings)), ("QalvixCalc", sheet_xml(rows, strings))]
    package(out / "formulas-own-chain.xlsx", sheets, strings=strings,
            chain='<c r="V10" i="2"/>' + "".join(f'<c r="V{row}"/>' for row in range(11, 15)))


def legacy_formulas(path):
    """formulas.xlsx as an .xls: V = Q*2 down to row 20, X10 = V10*2, and
    the sheet Summary reading V."""
    book = xlwt.Workbook()
    book.add_sheet("Intro").write(0, 0, "Read me first")
    sheet = book.add_sheet("QalvixCalc")
    for row in range(10, 21):
        sheet.write(row - 1, 1, f"Line {row}")
        sheet.write(row - 1, 16, row)
        sheet.write(row - 1, 21, xlwt.Formula(f"Q{row}*2"))
    sheet.write(9, 23, xlwt.Formula("V10*2"))
    summary = book.add_sheet("Summary")
    summary.write(0, 0, xlwt.Formula("QalvixCalc!V10"))
    summary.write(1, 0, xlwt.Formula("SUM(QalvixCalc!V10:V14)"))
    book.save(path)


def uncalculated(out):
    """Name cells holding formulas without a cached result, as openpyxl writes them."""
    some = [(10, {"B": ("nocache", '"Ri"&"ser"'), "C": "a", "R": "KLEX"}),
            (11, {"B": "Pump", "C": "b", "R": "KLEX", "Q": ("nocache", "10*2")})]
    none = [(10, {"B": ("nocache", '"Riser"')}), (11, {"B": ("nocache", '"Pump"')})]
    for name, rows in (("uncalculated-some.xlsx", some), ("uncalculated-all.xlsx", none)):
        strings = Strings()
        package(out / name, [("QalvixCalc", sheet_xml(rows, strings))], strings=strings)


def hostile(out):
    """Small workbooks that once cost minutes or hundreds of megabytes."""
    def raw_sheet(body, protection=""):
        return (f'<worksheet xmlns="{MAIN}"><sheetData>{body}</sheetData>{protection}</worksheet>')
    strings = Strings()
    strings.index("x" * 1_000_000)
    lines = "".join(f'<row r="{r}"><c r="B{r}" t="s"><v>0</v></c></row>' for r in range(10, 1510))
    package(out / "hostile-long-string.xlsx", [("QalvixCalc", raw_sheet(lines))], strings=strings)
    empty = "<row r=\"10\">" + "<c/>" * 16000 + "</row>"
    package(out / "hostile-empty-cells.xlsx",
            [("QalvixCalc", raw_sheet(empty.replace('r="10"', "") * 124))])
    formulas = "<row>" + "<c><f>1</f></c>" * 15000 + "</row>"
    package(out / "hostile-formula-cells.xlsx", [("QalvixCalc", raw_sheet(formulas * 100))])
    class Empties(Strings):
        def part(self):
            return f'<sst xmlns="{MAIN}">' + "<si/>" * 1_900_000 + "</sst>"
    many = Empties()
    package(out / "hostile-shared-strings.xlsx",
            [("QalvixCalc", raw_sheet('<row r="10"><c r="B10" t="s"><v>5</v></c></row>'))],
            strings=many)
    # 200 other sheets of formulas with their results, 1.5 MB each unpacked:
    # the export that drops the results must not hold them all.
    results = "<row>" + "<c><f>1</f><v>1</v></c>" * 65000 + "</row>"
    package(out / "hostile-many-sheets.xlsx",
            [("QalvixCalc", raw_sheet('<row r="10"><c r="B10" t="inlineStr"><is><t>a</t></is></c></row>'))] +
            [(f"Other{n}", raw_sheet(results)) for n in range(200)])
    spin = sha512_protection(PASSWORD, b"salt", 0).replace('spinCount="0"', 'spinCount="10000000"')
    package(out / "hostile-spin-count.xlsx",
            [("QalvixCalc", raw_sheet('<row r="10"><c r="B10" t="inlineStr"><is><t>a</t></is></c></row>',
                                      spin))])


def sha512_protection(password, salt, spin):
    value = hashlib.sha512(salt + password.encode("utf-16-le")).digest()
    for i in range(spin):
        value = hashlib.sha512(value + i.to_bytes(4, "little")).digest()
    return (f'<sheetProtection algorithmName="SHA-512" hashValue="{base64.b64encode(value).decode()}" '
            f'saltValue="{base64.b64encode(salt).decode()}" spinCount="{spin}" sheet="1" '
            f'objects="1" scenarios="1"/>')


def legacy_protected(path):
    book = openpyxl.Workbook()
    book.active.title = "Intro"
    sheet = book.create_sheet("QalvixCalc")
    sheet["B10"], sheet["R10"], sheet["T10"] = "Riser", "KLEX", 15
    sheet["B11"], sheet["R11"] = "Pump", "KLEX"
    sheet.protection.sheet = True
    sheet.protection.password = PASSWORD
    book.save(path)


def legacy_xls(path):
    book = xlwt.Workbook()
    book.add_sheet("Intro").write(0, 0, "Read me first")
    sheet = book.add_sheet("QalvixCalc")
    for row, cells in CALC_ROWS:
        for col, value in cells.items():
            if isinstance(value, tuple):
                value = value[1] if value[0] == "inline" else value[-1]
            sheet.write(row - 1, column_number(col) - 1, value)
    book.save(path)


def big(path, rows):
    strings = Strings()
    lines = [(10 + r, {"B": f"Line {r + 1}", "C": "a", "D": "b", "Q": 100 + r, "R": "KLEX",
                       "T": 15}) for r in range(rows)]
    package(path, [("QalvixCalc", sheet_xml(lines, strings, dimension=f"A1:T{10 + rows}"))],
            strings=strings)


def damaged(out):
    strings = Strings()
    ok_rows = [(10, {"B": "Riser", "R": "KLEX"})]
    (out / "not-a-workbook.xlsx").write_text("Branch;Valve\nRiser;KLEX\n")
    (out / "open-document.xlsx").write_bytes(b"PK\x03\x04" + b"\0" * 60)
    whole = (out / "calc.xlsx").read_bytes()
    (out / "truncated.xlsx").write_bytes(whole[: len(whole) // 2])
    package(out / "no-sheet.xlsx", [("Calculation", sheet_xml(ok_rows, strings))], strings=strings)
    package(out / "bad-xml.xlsx", [("QalvixCalc", "<worksheet><sheetData><row r=\"10\"><c>")])
    far = sheet_xml(ok_rows, strings).replace('r="B10"', 'r="XFE10"')
    package(out / "far-column.xlsx", [("QalvixCalc", far)], strings=strings)
    far = sheet_xml(ok_rows, strings).replace('<row r="10"', '<row r="1048577"')
    package(out / "far-row.xlsx", [("QalvixCalc", far)], strings=strings)
    disorder = sheet_xml([(12, {"B": "b"}), (10, {"B": "a"})], strings)
    package(out / "rows-out-of-order.xlsx", [("QalvixCalc", disorder)], strings=strings)
    # 40 MiB of blanks inside the sheet: a few kilobytes packed.
    bomb = sheet_xml(ok_rows, strings).replace("<sheetData>", "<sheetData>" + " " * (40 << 20))
    package(out / "bomb.xlsx", [("QalvixCalc", bomb)], strings=strings)
    huge = Strings()
    for i in range(400000):
        huge.index(f"s{i}")
    package(out / "huge-strings.xlsx", [("QalvixCalc", sheet_xml(ok_rows, huge))], strings=huge)
    package(out / "other-sheet-damaged.xlsx",
            [("Intro", "<worksheet><sheetData><row r=\"1\">"),
             ("QalvixCalc", sheet_xml(ok_rows, strings))], strings=strings)
    package(out / "other-sheet-plain.xlsx",
            [("Intro", sheet_xml([(1, {"A": "Read me first"})], strings, dimension="A1")),
             ("QalvixCalc", sheet_xml(ok_rows, strings))], strings=strings)
    with zipfile.ZipFile(out / "no-workbook.xlsx", "w") as z:
        z.writestr("[Content_Types].xml", "<Types/>")


def main():
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    calculator(out / "calc.xlsx")
    calculator(out / "calc.xlsm", macro=True)
    calculator(out / "protected-sha512.xlsx",
               protection=sha512_protection(PASSWORD, bytes(range(16)), 100000))
    legacy_protected(out / "protected-legacy.xlsx")
    legacy_xls(out / "calc.xls")
    big(out / "rows-1600.xlsx", 1600)
    damaged(out)
    placed(out)
    formulas(out)
    legacy_formulas(out / "formulas.xls")
    uncalculated(out)
    hostile(out)


if __name__ == "__main__":
    main()

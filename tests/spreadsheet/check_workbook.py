#!/usr/bin/env python3
"""Opens a workbook with openpyxl and prints the values of cells of the sheet
QalvixCalc, one per line as repr(), and whether the sheet is protected.

    check_workbook.py WORKBOOK CELL...
"""

import sys
import warnings

import openpyxl

warnings.simplefilter("ignore")
book = openpyxl.load_workbook(sys.argv[1], keep_vba=sys.argv[1].endswith(".xlsm"))
sheet = book["QalvixCalc"]
for cell in sys.argv[2:]:
    print(repr(sheet[cell].value))
print("protected" if sheet.protection.sheet else "unprotected")
print(",".join(book.sheetnames))

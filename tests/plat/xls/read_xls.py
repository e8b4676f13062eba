#!/usr/bin/env python3
"""Reads a workbook with xlrd and prints what it holds, one line per fact, for the tests.

Usage: read_xls.py [--brief] FILE
Exit code 77 when xlrd is not installed. Any message xlrd logs is printed as a "log:" line.
"""
import io
import sys

try:
    import xlrd
except ImportError:
    sys.exit(77)


def main():
    args = sys.argv[1:]
    brief = args[:1] == ["--brief"]
    if brief:
        args = args[1:]
    log = io.StringIO()
    book = xlrd.open_workbook(args[0], formatting_info=True, ragged_rows=True, logfile=log)
    out = []
    for sheet in book.sheets():
        out.append("sheet %s rows %d cols %d" % (sheet.name, sheet.nrows, sheet.ncols))
        for col in sorted(sheet.colinfo_map):
            out.append("width %d %d" % (col, sheet.colinfo_map[col].width))
        cells = [(r, c) for r in range(sheet.nrows) for c in range(sheet.row_len(r))
                 if sheet.cell_type(r, c) not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK)]
        if brief:
            cells = cells[-1:]
        for r, c in cells:
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_TEXT:
                value = "text " + cell.value
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                value = "number " + repr(cell.value)
            elif cell.ctype == xlrd.XL_CELL_ERROR:
                value = "error %d" % cell.value
            else:
                value = "type %d" % cell.ctype
            xf = book.xf_list[cell.xf_index]
            font = book.font_list[xf.font_index]
            fmt = book.format_map[xf.format_key].format_str
            out.append("cell %d %d %s | %s %d %d | %s | %d %d" % (
                r, c, value, font.name, font.height, font.weight, fmt,
                xf.alignment.hor_align, xf.alignment.vert_align))
    for line in log.getvalue().splitlines():
        if line.strip():
            out.append("log: " + line)
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


main()

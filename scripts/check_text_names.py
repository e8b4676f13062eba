#!/usr/bin/env python3
"""Checks that code names the texts of the string tables one way: by the TextId constants of a
folder's texts.h (plat/core/text_id.h). It refuses the older forms: string numbers written in code
(qstr(62158), plat::str, fmtId, insertId, msgBoxId, Text::id, a bare 62158) and fixed keys written
as strings (qtext("status.flow"), strings().text("..."), Text::key("...")).

Files still to move onto TextId are listed in the pending file, one path a line; the check fails
on an old form in any other file, and on a listed file that no longer holds one, so the list only
shrinks. Usage: check_text_names.py <source root> <pending file>
"""
import os
import re
import sys

# Where the old forms are defined, and what is not product code.
DEFINITIONS = {
    "plat/core/strings.h", "plat/core/strings.cpp", "plat/core/text_id.h",
    "plat/ui/text.h", "plat/ui/text.cpp", "plat/ui/message_box.h", "plat/ui/message_box.cpp",
    "plat/ui/form_description.h",
}
SKIPPED_FOLDERS = {"tests", "bench", "fuzz", "build", "docs", "res", "scripts", "cmake"}

OLD_FORMS = [
    (re.compile(r"\bqstr\("), "qstr(number)"),
    (re.compile(r"\bplat::str\(|(?<![\w.:>])str\(\s*\d|strings\(\)\.str\("), "str(number)"),
    (re.compile(r"\bfmtId\("), "fmtId(number, ...)"),
    (re.compile(r"\binsertId\("), "insertId(number, ...)"),
    (re.compile(r"\bmsgBoxId\("), "msgBoxId(number)"),
    (re.compile(r"\bText::id\("), "Text::id(number)"),
    (re.compile(r"\bText::key\(\s*\"[^\"]*\"\s*\)"), 'Text::key("fixed key")'),
    (re.compile(r"\bqtext\(\s*\"[^\"]*\"\s*\)"), 'qtext("fixed key")'),
    (re.compile(r"\bstrings\(\)\.text\(\s*\"[^\"]*\"\s*\)"), 'strings().text("fixed key")'),
]
# Only a folder's texts.h gives a TextId its key.
NAMING = [
    (re.compile(r"\bTextId\s*[({]\s*[\d\"]"), "a TextId named outside texts.h"),
    (re.compile(r"(?<![\w.])(?:6[12]\d{3}|5734[4-9])[uUlL]*(?![\w.])"), "a string number"),
]


# A form description's `.texts = "dlg.143"` names the key its own texts stand under.
FORM_TEXTS = re.compile(r'\.texts\s*=\s*"[^"]*"')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


def table_keys(root):
    """The keys of the Chinese tables, which hold every key."""
    keys = set()
    folder = os.path.join(root, "res", "zh")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".tsv"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                keys.update(l.split("\t", 1)[0] for l in f if "\t" in l and not l.startswith("#"))
    return keys


def code_lines(text):
    """The lines of a C++ file with comments blanked out (string literals kept)."""
    out, i, n = [], 0, len(text)
    buf = []
    in_block = False
    while i < n:
        c = text[i]
        if in_block:
            if text.startswith("*/", i):
                in_block = False
                i += 2
                continue
            if c == "\n":
                buf.append(c)
            i += 1
            continue
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            in_block = True
            i += 2
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            buf.append(text[i:j + 1])
            i = j + 1
            continue
        buf.append(c)
        i += 1
    return "".join(buf).split("\n")


def findings(root, rel, keys):
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        lines = code_lines(f.read())
    naming = os.path.basename(rel) == "texts.h"
    rules = OLD_FORMS + ([] if naming else NAMING)
    found = []
    for number, line in enumerate(lines, 1):
        what = [what for pattern, what in rules if pattern.search(line)]
        if not naming and any(m.group(1) in keys for m in LITERAL.finditer(FORM_TEXTS.sub("", line))):
            what.append("a key of the tables written as a string")
        if what:
            found.append(f"{rel}:{number}: {', '.join(what)}: {line.strip()}")
    return found


def sources(root):
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        if rel_folder == ".":
            dirs[:] = [d for d in dirs if d not in SKIPPED_FOLDERS and not d.startswith(".")]
        for name in files:
            if name.endswith((".h", ".cpp")):
                rel = os.path.normpath(os.path.join(rel_folder, name))
                if rel not in DEFINITIONS:
                    yield rel


def main():
    root, pending_file = sys.argv[1], sys.argv[2]
    with open(pending_file, encoding="utf-8") as f:
        pending = {l.strip() for l in f if l.strip() and not l.startswith("#")}
    errors, left = [], 0
    keys = table_keys(root)
    for rel in sorted(sources(root)):
        found = findings(root, rel, keys)
        if rel in pending:
            if found:
                left += len(found)
            else:
                errors.append(f"{rel}: names its texts by TextId now; take it off {pending_file}")
        else:
            errors.extend(found)
    for rel in sorted(pending):
        if not os.path.exists(os.path.join(root, rel)):
            errors.append(f"{rel}: listed in {pending_file} but gone")
    if errors:
        print("Texts named another way than by a TextId of a folder's texts.h:")
        print("\n".join(errors))
        return 1
    print(f"Text names: {len(pending)} listed files still hold {left} old forms")
    return 0


if __name__ == "__main__":
    sys.exit(main())

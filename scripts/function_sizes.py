#!/usr/bin/env python3
"""List the functions of C++ sources with their length and an approximate cyclomatic complexity.

Usage: function_sizes.py [--max-lines N] [--max-ccn N] [--top N] PATH...

PATH is a file or a folder (its *.cpp and *.h). Length counts the lines from the signature's
first line to the closing brace. The complexity is 1 + the number of `if`, `for`, `while`,
`case`, `catch`, `&&`, `||` and `?` in the body; a lambda counts toward the function that holds
it. Exits 1 when a function is over either limit given, so it can guard a folder.
"""
import argparse
import pathlib
import re
import sys

KEYWORDS = ("if", "for", "while", "case", "catch")
DECISION = re.compile(r"\b(?:%s)\b|&&|\|\||\?" % "|".join(KEYWORDS))
# Words before a brace that open a scope holding functions rather than a body.
SCOPES = re.compile(r"\b(namespace|class|struct|union|enum)\b")
NOT_FUNCTIONS = re.compile(r"^\s*(?:if|for|while|switch|catch|do|else|return)\b")


def blank_out(text):
    """Replaces comments, string and character literals by spaces, keeping the line breaks."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            delim_end = text.find("(", i + 2)
            delim = text[i + 2:delim_end]
            j = text.find(")" + delim + '"', delim_end)
            j = n if j < 0 else j + len(delim) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def signature_name(head):
    """The function's name from the text before its body, or None if that is no function."""
    head = re.sub(r"^\s*#.*$", "", head, flags=re.M)
    if NOT_FUNCTIONS.match(head) or SCOPES.search(head.split("(")[0]) or "(" not in head:
        return None
    if re.search(r"=\s*$", head.strip()) or head.strip().endswith(("=", ",")):
        return None
    # The name stands before the first '(' of the signature (a constructor's initializer list
    # follows it).
    m = re.search(r"((?:~?[A-Za-z_]\w*(?:<[^()]*>)?::)*(?:operator\s*[^\s(]+|~?[A-Za-z_]\w*))\s*\(",
                  head)
    return m.group(1).strip() if m else None


def functions(path):
    text = blank_out(path.read_text(encoding="utf-8", errors="replace"))
    line_of = [0] * (len(text) + 1)
    line = 1
    for k, ch in enumerate(text):
        line_of[k] = line
        if ch == "\n":
            line += 1
    line_of[len(text)] = line

    found = []
    head_start = 0
    i, n = 0, len(text)
    while i < n:
        ch = text[i]
        if ch in ";}":
            head_start = i + 1
        elif ch == "{":
            head = text[head_start:i]
            name = signature_name(head)
            if name is None:
                head_start = i + 1  # a scope: look for functions inside it
            else:
                depth, j = 1, i + 1
                while j < n and depth:
                    depth += {"{": 1, "}": -1}.get(text[j], 0)
                    j += 1
                body = text[i:j]
                first = head_start + len(head) - len(head.lstrip())
                lines = line_of[j - 1] - line_of[first] + 1
                ccn = 1 + len(DECISION.findall(body))
                found.append((path, line_of[first], name, lines, ccn))
                i = j
                head_start = j
                continue
        i += 1
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("paths", nargs="+")
    ap.add_argument("--max-lines", type=int)
    ap.add_argument("--max-ccn", type=int)
    ap.add_argument("--top", type=int, help="list only the N longest")
    args = ap.parse_args()

    files = []
    for p in map(pathlib.Path, args.paths):
        files += sorted(p.glob("*.cpp")) + sorted(p.glob("*.h")) if p.is_dir() else [p]
    rows = [f for path in files for f in functions(path)]
    rows.sort(key=lambda r: (-r[3], -r[4]))
    shown = rows if args.top is None else rows[:args.top]
    print(f"{'lines':>5} {'ccn':>4}  function  (file:line)")
    for path, line, name, lines, ccn in shown:
        print(f"{lines:5d} {ccn:4d}  {name}  ({path}:{line})")
    over = [r for r in rows
            if (args.max_lines and r[3] > args.max_lines) or (args.max_ccn and r[4] > args.max_ccn)]
    if over:
        print(f"\n{len(over)} over the limits:")
        for path, line, name, lines, ccn in sorted(over, key=lambda r: -r[3]):
            print(f"{lines:5d} {ccn:4d}  {name}  ({path}:{line})")
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())

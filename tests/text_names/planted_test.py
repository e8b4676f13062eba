#!/usr/bin/env python3
"""The text-name check on planted trees: each old way of naming a text fails it, the named form
passes, and the list of files still to move only shrinks."""
import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

TABLE = "62158\t停止\nstatus.flow\t流量:\n"
NAMED = ('#include "area/texts.h"\n'
         "QString a() { return qtext(txt::area::stopped); }\n"
         "std::string b() { return plat::fmt(txt::area::flow, 1); }\n"
         "QString c(const std::string& command) { return qtext(\"cmd.\" + command); }\n"
         "double d(double t) { return t * 60000.0 / 62.5; }  // 62158 in a comment is no name\n")
TEXTS_H = ("namespace txt::area {\n"
           "inline constexpr plat::TextId stopped{62158};\n"
           'inline constexpr plat::TextId flow{"status.flow"};\n'
           "}\n")
OLD_FORMS = [
    "QString a() { return qstr(62158); }",
    "std::string a() { return plat::str(62158); }",
    "std::string a() { return plat::strings().fmtId(62158, 1); }",
    "std::string a() { return strings().insertId(62158, x); }",
    "void a() { msgBoxId(62158); }",
    "Text a() { return Text::id(62158); }",
    'Text a() { return Text::key("status.flow"); }',
    'QString a() { return qtext("status.flow"); }',
    'std::string a() { return plat::strings().text("status.flow"); }',
    "constexpr std::uint32_t kStopped = 62158;",
    'constexpr std::string_view kFlow = "status.flow";',
    "constexpr plat::TextId stopped{62158};",
]


def run(files, pending=""):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in {"res/zh/52_status.tsv": TABLE, "area/texts.h": TEXTS_H, **files}.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                f.write(text)
        with open(os.path.join(root, "pending.txt"), "w", encoding="utf-8") as f:
            f.write(pending)
        r = subprocess.run([sys.executable, CHECK, root, os.path.join(root, "pending.txt")],
                           capture_output=True, text=True)
        return r.returncode, r.stdout


failures = []
code, out = run({"area/page.cpp": NAMED})
if code != 0:
    failures.append("the named form was refused:\n" + out)
for line in OLD_FORMS:
    code, out = run({"area/page.cpp": NAMED + line + "\n"})
    if code == 0:
        failures.append("passed: " + line)
    code, out = run({"area/page.cpp": line + "\n"}, pending="area/page.cpp\n")
    if code != 0:
        failures.append("a listed file was refused: " + line + "\n" + out)
code, out = run({"area/page.cpp": NAMED}, pending="area/page.cpp\n")
if code == 0 or "take it off" not in out:
    failures.append("a listed file that names its texts by TextId stayed listed")
code, out = run({"tests/page_test.cpp": OLD_FORMS[0] + "\n"})
if code != 0:
    failures.append("tests were checked:\n" + out)

print("\n".join(failures) or "ok")
sys.exit(1 if failures else 0)

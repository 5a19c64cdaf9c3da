#!/usr/bin/env python3
"""Lists the help context numbers the viewer's sources open, so that each can be given a page.

The viewer opens help by number: a dialog's Help button or a command passes its context to
CWinApp::HtmlHelp, and the help viewer shows <number>.html. The numbers are written in a few forms,
all found here:

* a literal or a sum with a command id or a constant: HtmlHelp(0x10000 + 33042, ...), a dialog's
  m_nHelpContext = 0x181BA, kHelpContext = 0x20000 + kTemplate, dlg(0x10000 + ID_IMAGE_SIZE);
* the filter dialogs' context passed to CDlgFilterParameters(template, parameters, context, ...);
* a file that computes the context of the command it runs as HelpContext(nID): every command id the
  file names.

Names resolve through the command ids (windows/document/CommandIds.h) and the constants of the same
file. A context of 0 is no topic (the viewer shows the contents).

Usage: list_help_contexts.py [--root DIR] [--verbose] [--check HELPDIR]
With --check, exits 1 when a number has no HELPDIR/<number>.html.
"""
import argparse
import os
import re
import sys

NAME_VALUE = re.compile(r"\b([A-Za-z_]\w*)\s*=\s*(0[xX][0-9A-Fa-f]+|\d+)\s*[,;]")
EXPR = r"((?:0[xX][0-9A-Fa-f]+|\d+|[A-Za-z_]\w*)(?:\s*\+\s*(?:0[xX][0-9A-Fa-f]+|\d+|[A-Za-z_]\w*))*)"
PATTERNS = [
    re.compile(r"HtmlHelp\(\s*" + EXPR + r"\s*[,)]"),
    re.compile(r"\w*HelpContext\w*\s*=\s*" + EXPR + r"\s*;"),
    re.compile(r"\b(0[xX][12]0000\s*\+\s*\w+)"),
    re.compile(r"CDlgFilterParameters\(\s*\w+\s*,[^,]+,\s*" + EXPR + r"\s*,"),
]
COMMAND_OF_FILE = re.compile(r"\bHelpContext\(\s*nID\s*\)")
COMMAND_ID = re.compile(r"\b(ID_[A-Z0-9_]+)\b")


def evaluate(expr, names):
    total = 0
    for term in re.split(r"\s*\+\s*", expr.strip()):
        if re.fullmatch(r"0[xX][0-9A-Fa-f]+|\d+", term):
            total += int(term, 0)
        elif term in names:
            total += names[term]
        else:
            return None  # a variable: its value comes from where it is set
    return total


def scan(root):
    command_ids = {}
    with open(os.path.join(root, "windows", "document", "CommandIds.h"), encoding="utf-8") as f:
        for name, value in NAME_VALUE.findall(f.read()):
            command_ids[name] = int(value, 0)
    found = {}
    for folder, _, files in os.walk(os.path.join(root, "windows")):
        for file in sorted(files):
            if not file.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, file)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            names = dict(command_ids)
            for name, value in NAME_VALUE.findall(text):
                names.setdefault(name, int(value, 0))
            where = os.path.relpath(path, root)
            for pattern in PATTERNS:
                for match in pattern.finditer(text):
                    value = evaluate(match.group(1), names)
                    if value:
                        line = text.count("\n", 0, match.start()) + 1
                        found.setdefault(value, []).append(f"{where}:{line}")
            if COMMAND_OF_FILE.search(text):
                for name in sorted(set(COMMAND_ID.findall(text))):
                    if name in command_ids:
                        found.setdefault(0x10000 + command_ids[name], []).append(f"{where}: {name}")
    return found


def main():
    parser = argparse.ArgumentParser(description="Lists the help contexts the viewer opens.")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--check", metavar="HELPDIR")
    args = parser.parse_args()
    found = scan(args.root)
    missing = []
    for context in sorted(found):
        print(f"{context}\t{' '.join(found[context])}" if args.verbose else context)
        if args.check and not os.path.isfile(os.path.join(args.check, f"{context}.html")):
            missing.append(context)
    if missing:
        print("no page for: " + ", ".join(map(str, missing)), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

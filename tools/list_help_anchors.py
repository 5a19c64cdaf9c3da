#!/usr/bin/python3
"""Lists the help anchors that the viewers' sources open, one a line, sorted and without repeats.

    list_help_anchors.py FOLDER...

An anchor is a string literal handed to the help manager, to a setHelpAnchor call, returned by a
helpAnchor() override, or given to any function, constructor or macro at the place of a parameter whose
name ends in "anchor" (the batch windows' specs, the filter and selection panels' macros). The help
book's test runs this over the sources, so a Help button added anywhere needs its page.
"""
import os
import re
import sys

LITERAL = r'(?:QStringLiteral|QString::fromLatin1|QLatin1String)?\s*\(?\s*"([a-z0-9_]+)"\s*\)?'
DIRECT = [
    re.compile(r"openHelpAnchor(?:InMainBook|_inBook)\s*\(\s*" + LITERAL),
    re.compile(r"setHelpAnchor\s*\(\s*" + LITERAL),
    re.compile(r"helpAnchor\s*\(\s*\)\s*const\s*(?:override\s*)?\{\s*return\s*" + LITERAL),
]
CALL = re.compile(r"\b([A-Za-z_][A-Za-z0-9_:]*)\s*\(")
ANCHOR_PARAMETER = re.compile(r"^(?:m_|str)?(?:help)?anchor$", re.IGNORECASE)
# Calls whose arguments name an anchor without being where one goes.
NOT_TAKERS = {"if", "while", "for", "switch", "return", "move", "QStringLiteral", "fromLatin1", "QLatin1String"}
ONLY_LITERAL = re.compile(r"^\s*" + LITERAL + r"\s*$")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


def arguments(text, start):
    """The top-level arguments of the call whose opening parenthesis is at start; None when unbalanced."""
    depth, current, out, i, quote = 0, [], [], start, None
    while i < len(text):
        c = text[i]
        if quote:
            current.append(c)
            if c == "\\":
                current.append(text[i + 1] if i + 1 < len(text) else "")
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            current.append(c)
        elif c in "([{":
            depth += 1
            if depth > 1:
                current.append(c)
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                out.append("".join(current))
                return out
            current.append(c)
        elif c == "," and depth == 1:
            out.append("".join(current))
            current = []
        else:
            current.append(c)
        i += 1
    return None


def calls(text):
    for match in CALL.finditer(text):
        args = arguments(text, match.end() - 1)
        if args is not None:
            yield match.group(1).split("::")[-1], args


def sources(folders):
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                        yield strip_comments(f.read())


def anchors_of_text(path):
    """The anchors one source file opens directly (a Help button's own call)."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = strip_comments(f.read())
    found = set()
    for pattern in DIRECT:
        found.update(m.group(1) for m in pattern.finditer(text))
    return sorted(found)


def anchors(folders):
    texts = list(sources(folders))
    found = set()
    # Where a parameter named ...anchor sits in each function, constructor or macro.
    positions = {}
    for text in texts:
        for pattern in DIRECT:
            found.update(m.group(1) for m in pattern.finditer(text))
        for name, args in calls(text):
            for index, arg in enumerate(args):
                words = re.findall(r"[A-Za-z_][A-Za-z0-9_]*", arg)
                # A parameter or a plain name passed on; not an expression, nor a point to draw at.
                if (name not in NOT_TAKERS and words and ANCHOR_PARAMETER.match(words[-1]) and "(" not in arg
                        and "NSPoint" not in arg):
                    positions.setdefault(name, set()).add(index)
    for text in texts:
        for name, args in calls(text):
            for index in positions.get(name, ()):
                if index < len(args):
                    m = ONLY_LITERAL.match(args[index])
                    if m:
                        found.add(m.group(1))
    return sorted(found)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for anchor in anchors(sys.argv[1:]):
        print(anchor)


if __name__ == "__main__":
    main()

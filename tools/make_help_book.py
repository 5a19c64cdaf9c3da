#!/usr/bin/python3
"""Writes a viewer's help book: one HTML page per help anchor and an index page, into a folder.

    make_help_book.py PAGES_FILE OUTPUT_FOLDER PROGRAM_NAME

The pages file holds the pages one after the other. A page starts with a line "== anchor | Title";
the paragraphs that follow are separated by empty lines; a paragraph whose lines start with "- " is a
list. "{program}" in a text is the program's name. Lines starting with "#" are comments. Each page
carries its anchor as a named target, so the help window can jump to it, and links back to the index.
"""
import html
import os
import re
import sys

SECTIONS = [
    ("file_", "Opening files"),
    ("view_", "Viewing files"),
    ("edit_", "Editing"),
    ("image_", "Image"),
    ("filter_", "Filters"),
    ("selection_", "Selections"),
    ("level_", "Level and window"),
    ("movie_", "Movies"),
    ("tools_", "Tools"),
    ("pixel_", "Tools"),
    ("options_", "Options"),
    ("database_", "Database"),
    ("batch_", "Batch processing"),
    ("utilities_", "Utilities"),
    ("tag_", "Utilities"),
    ("insert_", "Utilities"),
    ("sq_", "Utilities"),
]

STYLE = """body { font-family: sans-serif; margin: 1.5em; max-width: 46em; line-height: 1.4; }
h1 { font-size: 1.4em; } h2 { font-size: 1.1em; margin-top: 1.2em; }
p.back { font-size: 0.9em; margin-top: 2em; }"""


def read_pages(path):
    pages, current = [], None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if line.startswith("#"):
                continue
            if line.startswith("== "):
                anchor, _, title = line[3:].partition("|")
                anchor, title = anchor.strip(), title.strip()
                if not re.fullmatch(r"[a-z0-9_]+", anchor) or not title:
                    sys.exit("%s:%d: a page starts with '== anchor | Title'" % (path, number))
                current = {"anchor": anchor, "title": title, "blocks": [[]]}
                pages.append(current)
            elif current is None:
                if line.strip():
                    sys.exit("%s:%d: text before the first page" % (path, number))
            elif not line.strip():
                if current["blocks"][-1]:
                    current["blocks"].append([])
            else:
                current["blocks"][-1].append(line.strip())
    anchors = [p["anchor"] for p in pages]
    repeated = sorted({a for a in anchors if anchors.count(a) > 1})
    if repeated:
        sys.exit("%s: pages given twice: %s" % (path, ", ".join(repeated)))
    return pages


def text(words, program):
    return html.escape(words.replace("{program}", program), quote=False)


def body(blocks, program):
    out = []
    for block in blocks:
        if not block:
            continue
        if all(line.startswith("- ") for line in block):
            items = "".join("<li>%s</li>" % text(line[2:], program) for line in block)
            out.append("<ul>%s</ul>" % items)
        else:
            out.append("<p>%s</p>" % text(" ".join(block), program))
    return "\n".join(out)


def document(title, program, content):
    return ("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>%s</title>\n"
            "<style>%s</style></head>\n<body>\n%s\n</body></html>\n" % (text(title, program), STYLE, content))


def write(path, content):
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(content)
    os.replace(path + ".tmp", path)


def section(anchor):
    for prefix, name in SECTIONS:
        if anchor.startswith(prefix):
            return name
    return "Other windows"


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, out, program = sys.argv[1:]
    pages = read_pages(source)
    os.makedirs(out, exist_ok=True)
    for page in pages:
        anchor = page["anchor"]
        content = ('<a name="%s" id="%s"></a>\n<h1>%s</h1>\n%s\n<p class="back"><a href="index.html">%s Help</a></p>'
                   % (anchor, anchor, text(page["title"], program), body(page["blocks"], program),
                      text(program, program)))
        write(os.path.join(out, anchor + ".html"), document(page["title"], program, content))
    groups = {}
    for page in pages:
        groups.setdefault(section(page["anchor"]), []).append(page)
    order = [name for _, name in SECTIONS] + ["Other windows"]
    parts = ['<a name="index" id="index"></a>\n<h1>%s Help</h1>' % text(program, program),
             "<p>Each window of %s with a Help button has a page here. The Help button of a window opens "
             "its page directly; the list below reaches every page.</p>" % text(program, program)]
    for name in dict.fromkeys(order):
        if name not in groups:
            continue
        items = "".join('<li><a href="%s.html">%s</a></li>' % (p["anchor"], text(p["title"], program))
                        for p in sorted(groups[name], key=lambda p: p["title"]))
        parts.append("<h2>%s</h2>\n<ul>%s</ul>" % (html.escape(name), items))
    write(os.path.join(out, "index.html"), document(program + " Help", program, "\n".join(parts)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the viewer's help pages as HTML files from their text source.

The source holds one page after another. A page starts with a line "@page <name> <title>", where the
name is the help context number the program opens it by (or "index" for the contents page). Its body is
made of paragraphs separated by blank lines; a line starting with "## " is a heading, lines starting
with "* " make a list. Lines starting with "#" outside a page are comments. The contents page lists
every other page by title after its own text.

Usage: make_help_pages.py <pages.txt> <output folder>
"""
import html
import os
import sys

STYLE = ("body{font-family:sans-serif;max-width:46em;margin:1.5em auto;padding:0 1em;line-height:1.45}"
         "h1{font-size:1.4em}h2{font-size:1.1em;margin-top:1.4em}nav{font-size:.9em;margin-bottom:1em}")


def read_pages(path):
    pages = []
    current = None
    with open(path, encoding="utf-8") as source:
        for number, raw in enumerate(source, 1):
            line = raw.rstrip("\n")
            if line.startswith("@page "):
                parts = line[6:].split(None, 1)
                if len(parts) != 2:
                    sys.exit(f"{path}:{number}: a page needs a name and a title")
                name, title = parts
                if name != "index" and not name.isdigit():
                    sys.exit(f"{path}:{number}: page name {name!r} is neither a number nor index")
                if any(p["name"] == name for p in pages):
                    sys.exit(f"{path}:{number}: page {name} given twice")
                current = {"name": name, "title": title.strip(), "lines": []}
                pages.append(current)
            elif current is None:
                if line.strip() and not line.startswith("#"):
                    sys.exit(f"{path}:{number}: text before the first page")
            else:
                current["lines"].append(line)
    return pages


def body_html(lines):
    out = []
    paragraph = []
    items = []

    def flush():
        if paragraph:
            out.append("<p>" + html.escape(" ".join(paragraph)) + "</p>")
            paragraph.clear()
        if items:
            out.append("<ul>" + "".join("<li>" + html.escape(i) + "</li>" for i in items) + "</ul>")
            items.clear()

    for line in lines:
        text = line.strip()
        if not text:
            flush()
        elif text.startswith("## "):
            flush()
            out.append("<h2>" + html.escape(text[3:]) + "</h2>")
        elif text.startswith("* "):
            if paragraph:
                flush()
            items.append(text[2:])
        elif items:
            items[-1] += " " + text  # a list item's continued line
        else:
            paragraph.append(text)
    flush()
    return "\n".join(out)


def page_html(title, body, with_contents_link):
    nav = '<nav><a href="index.html">Contents</a></nav>\n' if with_contents_link else ""
    return ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            f"<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n{nav}"
            f"<h1>{html.escape(title)}</h1>\n{body}\n</body>\n</html>\n")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    pages = read_pages(sys.argv[1])
    index = next((p for p in pages if p["name"] == "index"), None)
    if index is None:
        sys.exit("the pages have no index page")
    os.makedirs(sys.argv[2], exist_ok=True)
    others = sorted((p for p in pages if p is not index), key=lambda p: p["title"].lower())
    for page in others:
        with open(os.path.join(sys.argv[2], page["name"] + ".html"), "w", encoding="utf-8") as out:
            out.write(page_html(page["title"], body_html(page["lines"]), True))
    contents = body_html(index["lines"]) + "\n<h2>Topics</h2>\n<ul>" + "".join(
        f'<li><a href="{p["name"]}.html">{html.escape(p["title"])}</a></li>' for p in others) + "</ul>"
    with open(os.path.join(sys.argv[2], "index.html"), "w", encoding="utf-8") as out:
        out.write(page_html(index["title"], contents, False))


if __name__ == "__main__":
    main()

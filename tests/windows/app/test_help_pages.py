"""The viewer's help pages: every help context the sources open has its page beside the program, the
contents page reaches every page, no page is left for a context nothing opens, and each page is a
readable HTML page with a few paragraphs of its own.

Usage: test_help_pages.py <source root> <help folder of the build>
"""
import html.parser
import os
import subprocess
import sys
import unittest

ROOT, HELP = sys.argv[1], sys.argv[2]
del sys.argv[1:3]


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.tags = []
        self.title = ""
        self.links = []
        self.paragraphs = []
        self._in = None

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        if tag == "a":
            self.links.append(dict(attrs).get("href"))
        if tag in ("title", "p", "li"):
            self._in = tag
            if tag != "title":
                self.paragraphs.append("")

    def handle_endtag(self, tag):
        if tag == self._in:
            self._in = None

    def handle_data(self, data):
        if self._in == "title":
            self.title += data
        elif self._in in ("p", "li"):
            self.paragraphs[-1] += data


def read(name):
    page = Page()
    with open(os.path.join(HELP, name), encoding="utf-8") as f:
        page.feed(f.read())
    return page


def opened_contexts():
    out = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "list_help_contexts.py"), "--root", ROOT],
                         check=True, capture_output=True, text=True).stdout
    return sorted(int(line) for line in out.split())


class HelpPages(unittest.TestCase):
    def test_every_context_the_sources_open_has_its_page(self):
        contexts = opened_contexts()
        # The scan itself still sees the forms the contexts are written in: a dialog's own number,
        # a command's, a template's and the filters' computed ones.
        for known in (98471, 98746, 132081, 132110, 0x10000 + 33228, 98773):
            self.assertIn(known, contexts)
        missing = [c for c in contexts if not os.path.isfile(os.path.join(HELP, f"{c}.html"))]
        self.assertEqual(missing, [], "help contexts without a page")

    def test_no_page_is_left_for_a_context_nothing_opens(self):
        contexts = set(opened_contexts())
        pages = {int(n[:-5]) for n in os.listdir(HELP) if n.endswith(".html") and n[:-5].isdigit()}
        self.assertEqual(sorted(pages - contexts), [])

    def test_the_contents_page_reaches_every_page(self):
        index = read("index.html")
        self.assertTrue(index.title.strip())
        pages = sorted(n for n in os.listdir(HELP) if n.endswith(".html") and n != "index.html")
        self.assertEqual(sorted(set(index.links)), pages)

    def test_each_page_is_html_with_its_own_text(self):
        seen = {}
        for name in sorted(os.listdir(HELP)):
            if not name.endswith(".html"):
                continue
            with self.subTest(page=name):
                page = read(name)
                self.assertIn("html", page.tags)
                self.assertTrue(page.title.strip())
                self.assertIn("h1", page.tags)
                words = sum(len(p.split()) for p in page.paragraphs)
                self.assertGreaterEqual(words, 80, "a few paragraphs of text")
                if name != "index.html":
                    self.assertIn("index.html", page.links)
                text = " ".join(page.paragraphs)
                self.assertNotIn(text, seen.values(), "the same text as another page")
                seen[name] = text


if __name__ == "__main__":
    unittest.main()

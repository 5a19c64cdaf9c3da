#!/usr/bin/python3
"""Prints the pictures an HTML page shows, one path per line, resolved against the page's folder.

usage: html_pictures.py PAGE
"""
import os
import sys
from html.parser import HTMLParser
from urllib.parse import unquote


class Pictures(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.sources = []

    def handle_starttag(self, tag, attrs):
        if tag == "img":
            self.sources.append(dict(attrs).get("src", ""))


page = sys.argv[1]
parser = Pictures()
parser.feed(open(page, encoding="utf-8").read())
parser.close()
for src in parser.sources:
    print(os.path.join(os.path.dirname(page), unquote(src)))

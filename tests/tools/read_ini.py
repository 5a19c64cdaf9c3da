#!/usr/bin/python3
"""Prints a QSettings INI file as JSON {section: {key: value}}, read by Python's
RawConfigParser after undoing QSettings' escaping of names (%XX and %UXXXX)."""
import configparser
import json
import re
import sys


def unescape(name):
    def repl(m):
        code = m.group(1) or m.group(2)
        return chr(int(code, 16))
    return re.sub(r'%U([0-9A-Fa-f]{4})|%([0-9A-Fa-f]{2})', repl, name)


parser = configparser.RawConfigParser(strict=False, interpolation=None)
parser.optionxform = str  # keep the case of value names
with open(sys.argv[1], encoding='utf-8') as f:
    parser.read_file(f)
out = {}
for section in parser.sections():
    out[unescape(section)] = {unescape(k): v for k, v in parser.items(section)}
print(json.dumps(out, ensure_ascii=False, sort_keys=True))

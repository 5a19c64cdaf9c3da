#!/usr/bin/python3
"""Lists the texts the sources pass to the translation lookup that no table holds.

A text missing from every table shows in English in every language; this
finds them so that they can be added to the tables (or the source corrected
when it differs from a key by a character). Only literal arguments are seen:
LoadText("..."), LoadText(_T("...")), FindText(<locale>, L"...") and the like.

Usage: list_untranslated_keys.py [--tables DIR] [--fail] [SOURCE_DIR_OR_FILE...]
  --tables DIR  the table files (default: resources/localisation)
  --fail        exit 1 when anything is listed
Without sources it scans the repository's source folders.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(Path(__file__).resolve().parent))
import locale_table  # noqa: E402

SOURCE_SUFFIXES = {'.cpp', '.cc', '.h', '.hpp', '.mm', '.m', '.inl'}
SKIP_DIRS = {'build', 'build-asan', 'build-fuzz', '.git', 'tests', 'fuzz', 'bench', 'tools'}
CALL = re.compile(r'\b(LoadText|FindText)\s*\(')
# One string literal, optionally wrapped in _T(...) / CString(...) and prefixed.
LITERAL = re.compile(r'\s*((?:_T|TEXT|CString|CStringA|CStringW)\s*\(\s*)?(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"')


def unescape(body):
    out = []
    i = 0
    simple = {'n': '\n', 'r': '\r', 't': '\t', '"': '"', "'": "'", '\\': '\\', '?': '?',
              'a': '\a', 'b': '\b', 'f': '\f', 'v': '\v'}
    while i < len(body):
        c = body[i]
        if c != '\\':
            out.append(c)
            i += 1
            continue
        n = body[i + 1]
        if n in simple:
            out.append(simple[n])
            i += 2
        elif n == 'x':
            m = re.match(r'[0-9a-fA-F]+', body[i + 2:])
            out.append(chr(int(m.group(0), 16)))
            i += 2 + len(m.group(0))
        elif n in 'uU':
            width = 4 if n == 'u' else 8
            out.append(chr(int(body[i + 2:i + 2 + width], 16)))
            i += 2 + width
        else:
            m = re.match(r'[0-7]{1,3}', body[i + 1:])
            out.append(chr(int(m.group(0), 8)))
            i += 1 + len(m.group(0))
    return ''.join(out)


def skip_first_argument(text, pos):
    """Position after the top-level comma that ends FindText's locale argument."""
    depth = 0
    while pos < len(text):
        c = text[pos]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            if depth == 0:
                return None
            depth -= 1
        elif c == ',' and depth == 0:
            return pos + 1
        elif c == '"':
            return None
        pos += 1
    return None


def literal_argument(text, pos):
    """The string a literal argument at pos spells, joining adjacent literals."""
    parts = []
    m = LITERAL.match(text, pos)
    while m:
        parts.append(unescape(m.group(2)))
        end = m.end()
        if m.group(1):  # the wrapper's closing parenthesis
            close = re.compile(r'\s*\)').match(text, end)
            end = close.end() if close else end
        m = LITERAL.match(text, end)  # adjacent literals join
    if not parts:
        return None
    return ''.join(parts)


def passed_texts(path):
    text = path.read_text(encoding='utf-8', errors='replace')
    for m in CALL.finditer(text):
        pos = m.end()
        key = literal_argument(text, pos)
        if key is None and m.group(1) == 'FindText':
            after = skip_first_argument(text, pos)
            if after is not None:
                key = literal_argument(text, after)
        if key is not None:
            yield text.count('\n', 0, m.start()) + 1, key


def source_files(paths):
    for p in paths:
        p = Path(p)
        if p.is_file():
            yield p
            continue
        for f in sorted(p.rglob('*')):
            if f.suffix in SOURCE_SUFFIXES and not (set(f.relative_to(p).parts[:-1]) & SKIP_DIRS):
                yield f


def main(argv):
    tables = ROOT / 'resources' / 'localisation'
    fail = False
    paths = []
    args = iter(argv[1:])
    for a in args:
        if a == '--tables':
            tables = Path(next(args))
        elif a == '--fail':
            fail = True
        elif a in ('-h', '--help'):
            sys.exit(__doc__)
        else:
            paths.append(a)
    if not paths:
        paths = [ROOT]

    keys = set()
    for table in sorted(Path(tables).glob('*.txt')):
        keys.update(row.key for row in locale_table.read_rows(table))

    missing = 0
    for f in source_files(paths):
        for line, key in passed_texts(f):
            if key and key not in keys:
                print('%s:%d: %s' % (f, line, locale_table.quote(key)))
                missing += 1
    sys.exit(1 if fail and missing else 0)


if __name__ == '__main__':
    main(sys.argv)

#!/usr/bin/env python3
"""Extracts the translation key table from a reference text into a table file.

The reference lists the keys group by group as double-quoted strings in table
order (a key that occurs in several rows once per row), followed by a table of
sample French translations and a list of keys whose French text equals the key.
The output is the editable French table file: one row per key, in order.

Translations already in the output file are kept: a row takes the reference's
translation when it gives a non-empty one, otherwise the existing file's text
for the same occurrence of that key. Re-running the script is therefore safe.

Usage: extract_locale_keys.py REFERENCE OUTPUT
"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import locale_table  # noqa: E402


def read_quoted(text, pos):
    """Reads one quoted string starting at text[pos] == '"'; returns (value, end)."""
    assert text[pos] == '"'
    # The reference's other backslashes are its own text.
    escapes = {'n': '\n', 'r': '\r', 't': '\t', '"': '"'}
    value, end = locale_table.scan_quoted(text, pos, escapes, keep_unknown=True)
    if value is None:
        raise ValueError('unterminated string at %d' % pos)
    return value, end


def quoted_list(line):
    """All quoted strings of a comma-separated list line, in order."""
    values = []
    i = line.find('"')
    while i != -1:
        value, i = read_quoted(line, i)
        values.append(value)
        i = line.find('"', i)
    return values


def extract(reference):
    lines = reference.splitlines()
    start = next(i for i, l in enumerate(lines) if l.startswith('# ') and 'Translation keys' in l)
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith('# ')), len(lines))
    body = lines[start:end]

    groups = []     # (group name, [keys])
    samples = []    # (key, translation) from the sample table, in order
    same = []       # keys whose translation equals the key
    state = 'intro'
    for line in body:
        if line.startswith('The keys, group by group'):
            state = 'keys'
            continue
        if line.startswith('French translations of telling rows'):
            state = 'samples'
            continue
        if line.startswith('**') and state != 'intro':
            state = 'done'
        if state == 'keys' and line.strip():
            name = line[:line.find('"')].rstrip().rstrip(':')
            groups.append((name, quoted_list(line)))
        elif state == 'samples':
            if line.startswith('| "'):
                pair = quoted_list(line.split(' | ')[0] + ' | ' + line.split(' | ')[1])
                samples.append((pair[0], pair[1]))
            elif line.startswith('Rows whose French translation equals the key'):
                same = quoted_list(line)
    return groups, samples, same


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    groups, samples, same = extract(Path(sys.argv[1]).read_text(encoding='utf-8'))

    # Given translations per key, in the order of that key's rows.
    given = {}
    for key, text in samples + [(k, k) for k in same]:
        given.setdefault(key, []).append(text)

    out_path = Path(sys.argv[2])
    existing = {}
    if out_path.exists():
        for row in locale_table.read_rows(out_path):
            existing.setdefault(row.key, []).append(row.text)

    seen = {}
    sections = []
    for name, keys in groups:
        rows = []
        for key in keys:
            n = seen.get(key, 0)
            seen[key] = n + 1
            text = ''
            if n < len(given.get(key, [])) and given[key][n]:
                text = given[key][n]
            elif n < len(existing.get(key, [])):
                text = existing[key][n]
            rows.append((key, text))
        sections.append((name, rows))

    header = [
        'French table, one row per line: "key" TAB "translation", in table order.',
        'Duplicate keys stay in place; the lookup keeps the first row of a key.',
    ]
    locale_table.write_rows(out_path, header, sections)
    total = sum(len(r) for _, r in sections)
    print('%d rows in %d groups written to %s' % (total, len(sections), out_path))


if __name__ == '__main__':
    main()

"""Reading, writing and checking translation table files.

A table file is UTF-8 text. Blank lines and lines starting with '#' are
comments; every other line is one row: a quoted key, a tab, a quoted
translation. Inside quotes \\n, \\r, \\t, \\" and \\\\ stand for line feed,
carriage return, tab, double quote and backslash. Rows keep their file order.
"""
import re
import unicodedata
from pathlib import Path
from dataclasses import dataclass

_UNESCAPE = {'n': '\n', 'r': '\r', 't': '\t', '"': '"', '\\': '\\'}
_ESCAPE = {'\n': '\\n', '\r': '\\r', '\t': '\\t', '"': '\\"', '\\': '\\\\'}


class TableError(Exception):
    pass


@dataclass
class Row:
    key: str
    text: str
    line: int = 0


def scan_quoted(text, pos, escapes, keep_unknown=False):
    """Reads the quoted string that opens at text[pos]; returns (value, end). A backslash takes
    the next character through `escapes`; one not in it is kept as written when keep_unknown,
    else the scan fails there. A failed scan returns (None, where it stopped): that is len(text)
    when the closing quote is missing."""
    out = []
    i = pos + 1
    while i < len(text):
        c = text[i]
        if c == '\\':
            if i + 1 < len(text) and text[i + 1] in escapes:
                out.append(escapes[text[i + 1]])
                i += 2
                continue
            if not keep_unknown:
                return None, i
        elif c == '"':
            return ''.join(out), i + 1
        out.append(c)
        i += 1
    return None, i


def _read_quoted(line, pos, where):
    if pos >= len(line) or line[pos] != '"':
        raise TableError('%s: expected a quoted string' % where)
    value, end = scan_quoted(line, pos, _UNESCAPE)
    if value is None:
        raise TableError('%s: %s' % (where, 'unknown escape' if end < len(line) else 'unterminated string'))
    return value, end


def parse_rows(text, name='<table>'):
    rows = []
    for number, line in enumerate(text.split('\n'), 1):
        line = line.rstrip('\r')
        if not line.strip() or line.startswith('#'):
            continue
        where = '%s:%d' % (name, number)
        key, pos = _read_quoted(line, 0, where)
        if line[pos:pos + 1] != '\t':
            raise TableError('%s: expected a tab between key and translation' % where)
        value, pos = _read_quoted(line, pos + 1, where)
        if line[pos:].strip():
            raise TableError('%s: text after the translation' % where)
        rows.append(Row(key, value, number))
    return rows


def read_rows(path):
    with open(path, encoding='utf-8') as f:
        return parse_rows(f.read(), str(path))


def quote(s):
    return '"' + ''.join(_ESCAPE.get(c, c) for c in s) + '"'


def write_rows(path, header, sections):
    """Writes header comment lines, then each (section name, rows) block."""
    lines = ['# ' + h for h in header]
    for name, rows in sections:
        lines.append('')
        lines.append('# ' + name)
        lines.extend(quote(k) + '\t' + quote(t) for k, t in rows)
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


# printf conversions, with the length modifiers the programs use.
_CONVERSION = re.compile(
    r"%(?P<flags>[-+ #0']*)(?P<width>\*|\d+)?(?:\.(?P<prec>\*|\d*))?"
    r"(?P<len>hh|h|ll|l|L|j|z|t|I64|I32|q)?(?P<conv>[diouxXeEfFgGaAcCsSpn%])")

_ARG_CLASS = {'d': 'int', 'i': 'int', 'o': 'uint', 'u': 'uint', 'x': 'uint', 'X': 'uint',
              'e': 'double', 'E': 'double', 'f': 'double', 'F': 'double', 'g': 'double',
              'G': 'double', 'a': 'double', 'A': 'double', 'c': 'char', 'C': 'wchar',
              's': 'string', 'S': 'wstring', 'p': 'pointer', 'n': 'count'}


def conversions(s):
    """Returns (argument types in order, has_literal_percent).

    A '%' is literal when no valid conversion starts there, or when a
    space-flagged conversion runs straight on into a word ("% of"): such texts
    are prose, not formats.
    """
    types = []
    literal = False
    i = s.find('%')
    while i != -1:
        m = _CONVERSION.match(s, i)
        if not m:
            literal = True
            i = s.find('%', i + 1)
            continue
        if m.group('conv') == '%':
            i = s.find('%', m.end())
            continue
        if ' ' in m.group('flags') and m.end() < len(s) and s[m.end()].isalpha():
            literal = True
            i = s.find('%', i + 1)
            continue
        if m.group('width') == '*':
            types.append('int')
        if m.group('prec') == '*':
            types.append('int')
        types.append((m.group('len') or '') + _ARG_CLASS[m.group('conv')])
        i = s.find('%', m.end())
    return types, literal


def is_format_exempt(key):
    """Keys holding a literal '%' are never used as formats, so are not checked."""
    return conversions(key)[1]


def parity_errors(rows, name):
    """Rows whose translation would not take the key's printf arguments."""
    errors = []
    for row in rows:
        if not row.key or not row.text or is_format_exempt(row.key):
            continue
        key_types, _ = conversions(row.key)
        text_types, text_literal = conversions(row.text)
        if text_literal:
            errors.append('%s:%d: translation has a stray %% where the key %s has none'
                          % (name, row.line, quote(row.key)))
        elif key_types != text_types:
            errors.append('%s:%d: conversions of %s are %s, the translation has %s'
                          % (name, row.line, quote(row.key), key_types or 'none',
                             text_types or 'none'))
    return errors


# The scripts each table's translations are written in. Latin is allowed in every table (DICOM, AE
# Title, file types, the key letters "(&F)"); a row in another script is a row of another language.
TABLE_SCRIPTS = {
    'en': {'LATIN'}, 'fr': {'LATIN'}, 'de': {'LATIN'}, 'it': {'LATIN'}, 'es': {'LATIN'}, 'pt': {'LATIN'},
    'nl': {'LATIN'}, 'sv': {'LATIN'}, 'pl': {'LATIN'}, 'ro': {'LATIN'}, 'tr': {'LATIN'}, 'sq': {'LATIN'},
    # Serbian is written in its Latin script throughout.
    'sr': {'LATIN'},
    'el': {'LATIN', 'GREEK'}, 'ru': {'LATIN', 'CYRILLIC'}, 'uk': {'LATIN', 'CYRILLIC'},
    'bg': {'LATIN', 'CYRILLIC'}, 'he': {'LATIN', 'HEBREW'}, 'ar': {'LATIN', 'ARABIC'},
    'zh': {'LATIN', 'CJK'}, 'ja': {'LATIN', 'CJK', 'HIRAGANA', 'KATAKANA'}, 'ko': {'LATIN', 'HANGUL', 'CJK'},
    'hi': {'LATIN', 'DEVANAGARI'},
}
# Letters that are no language's own: unit signs such as the micro sign.
_SCRIPTLESS = {'\u00b5', '\u03bc', '\u00aa', '\u00ba'}


def script_of(ch):
    """The script of a letter or mark ('LATIN', 'CYRILLIC', ...); None for digits, signs and spaces."""
    if ch in _SCRIPTLESS or not unicodedata.category(ch).startswith(('L', 'M')):
        return None
    name = unicodedata.name(ch, '')
    if name.startswith('FULLWIDTH LATIN'):
        return 'LATIN'
    if name.startswith(('CJK ', 'IDEOGRAPHIC')):
        return 'CJK'
    if name.startswith('KATAKANA-HIRAGANA') or name.startswith('HALFWIDTH KATAKANA'):
        return 'KATAKANA'
    if unicodedata.category(ch).startswith('M') and name.startswith('COMBINING'):
        return None
    return name.split(' ', 1)[0] or None


def table_language(path):
    """The language code a table file is written in ("mendrel-de.txt" is German); None for others."""
    stem = Path(path).stem
    stem = stem[len('mendrel-'):] if stem.startswith('mendrel-') else stem
    return stem if stem in TABLE_SCRIPTS else None


def script_errors(rows, name, language):
    """Rows whose translation holds letters of a script the table's language does not write in."""
    allowed = TABLE_SCRIPTS.get(language)
    if not allowed:
        return []
    errors = []
    for row in rows:
        foreign = sorted({s for s in map(script_of, row.text) if s and s not in allowed})
        if foreign:
            errors.append('%s:%d: %s is written in %s, not in the script of %s'
                          % (name, row.line, quote(row.text), ', '.join(foreign), language))
    return errors


def reading_order_errors(rows, name, language):
    """Right-to-left rows that write a closing "..." or ':' first, in the order it is seen, not read."""
    if language not in ('he', 'ar'):
        return []
    errors = []
    for row in rows:
        key = row.key.split('\t', 1)[0].strip()
        text = row.text.split('\t', 1)[0].strip()
        for mark in ('...', ':'):
            if key.endswith(mark) and text.startswith(mark):
                errors.append('%s:%d: %s puts its closing %s first; rows are written in reading order'
                              % (name, row.line, quote(row.text), mark))
    return errors


# Languages whose menus show the English key's letter after the text, "(&F)", rather than marking one
# of their own characters.
KEY_LETTER_LANGUAGES = ('zh', 'ja', 'ko', 'hi')
_MNEMONIC = re.compile(r'&([^&])')


def _mnemonic(text):
    m = _MNEMONIC.search(text.split('\t', 1)[0].replace('&&', ''))
    return m.group(1) if m else None


def key_letter_errors(rows, name, language):
    """Rows of the key-letter languages whose key carries a letter that the translation does not carry
    as "(&X)": left without, the menu gives the item any free letter at run time, which names nothing."""
    if language not in KEY_LETTER_LANGUAGES:
        return []
    errors = []
    for row in rows:
        key_letter = _mnemonic(row.key)
        if not key_letter or not row.text:
            continue
        text = row.text.split('\t', 1)[0]
        if '(&%s)' % key_letter.upper() not in text and '(&%s)' % key_letter.lower() not in text:
            errors.append('%s:%d: %s lacks the key letter (&%s) of %s'
                          % (name, row.line, quote(row.text), key_letter.upper(), quote(row.key)))
    return errors

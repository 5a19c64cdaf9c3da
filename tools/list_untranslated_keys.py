#!/usr/bin/python3
"""Lists the texts the sources pass to the translation lookup that no table holds.

A text missing from every table shows in English in every language; this
finds them so that they can be added to the tables (or the source corrected
when it differs from a key by a character). Only literal arguments are seen:
LoadText("..."), LoadText(_T("...")), FindText(<locale>, L"...") and the like.

Usage: list_untranslated_keys.py [--tables DIR] [--fail] [SOURCE_DIR_OR_FILE...]
       list_untranslated_keys.py --mac [--tsv] [--code-only] [--except LIST...] [--fail]
  --tables DIR  the table files (default: resources/localisation)
  --fail        exit 1 when anything is listed
Without sources it scans the repository's source folders.

--mac judges the macOS viewers (pellucor and ostrane) against Mendrel's German and
Greek tables, each on its own: the texts of their .ui files as the loader translates
them, the toolbar and menu definitions, and the literal keys the mac/ sources hand to
the lookup (LoadLocaleText, LoadLocaleFormat, and the alert, wait-panel and progress
calls that look their texts up). A text built with .arg() or asprintf() before such a
call is listed too: it reaches the lookup filled in, so no row can ever match it; and
so is a worded literal handed straight to a widget's setText() and the like.
  --tsv         one line per key: quoted key TAB window or class TAB kind (as the
                translators' lists have them), each key once
  --code-only   leave the .ui files out
  --except LIST leave out the keys of such a list (quoted key first on each line)
  --root DIR    judge another tree laid out as the repository (mac/, resources/mac/)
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


# The calls of the macOS viewers whose text arguments are looked up where they are shown.
MAC_CALL = re.compile(
    r'\b(LoadLocaleText|LoadLocaleFormat|localizedStringForKey|setMessageText|setInformativeText|addButtonWithTitle|'
    r'showInformationMessage|showWarningMessage|postWarningMessage|showOverwriteMessage|ShowPanelAlert|'
    r'ShowAttachmentAlert|Confirm|setMessageString|updateMessageString|setPrompt|panel\.setTitle|LocaleKey|'
    r'showWithDelay_andMessage_andAlpha|withTexts|'
    r'NSWaitProgressSession(?:\s+\w+|\s*>)?)\s*\(')
MAC_LITERAL = re.compile(
    r'\s*((?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8|QString|_T|tr)\s*\(\s*)?'
    r'(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"')
BUILT = re.compile(r"\s*\.arg\s*\(")
PRINTF = re.compile(r'\s*QString::(?:asprintf|number)\s*\(')
UI_TEXT_CLASSES = {'QPushButton', 'QCheckBox', 'QRadioButton', 'QToolButton', 'QLabel', 'QCommandLinkButton'}
UI_FIELD_CLASSES = {'QLineEdit', 'NSTextField'}
UI_WIDGET_PROPERTIES = {'windowTitle', 'toolTip', 'statusTip', 'whatsThis', 'placeholderText'}
MENU_ITEM = re.compile(r'(?<![\w)])"((?:[^"\\\n]|\\.)+)"\s*,\s*"[A-Za-z]+:"')
WORD = re.compile(r'[^\W\d_]{2,}')
# Folders of tests and builds; mac/viewer/tools holds the viewer's own tool windows and is judged.
MAC_SKIP = {'tests', 'fuzz', 'bench', 'build', 'build-asan'}


def mac_literal(text, pos):
    """(key, built) for a literal at pos; built when .arg() fills it before the call sees it."""
    parts = []
    end = pos
    m = MAC_LITERAL.match(text, pos)
    while m:
        parts.append(unescape(m.group(2)))
        end = m.end()
        if m.group(1):
            close = re.compile(r'\s*\)').match(text, end)
            end = close.end() if close else end
        m = MAC_LITERAL.match(text, end)
    if not parts:
        return None, False
    return ''.join(parts), bool(BUILT.match(text, end))


def argument_starts(text, pos):
    """Where the call's arguments (and the branches of a ?: and the entries of a {...} list) begin."""
    yield pos
    depth = 0
    i = pos
    while i < len(text):
        c = text[i]
        if c == '"':
            m = re.compile(r'"(?:[^"\\\n]|\\.)*"').match(text, i)
            i = m.end() if m else i + 1
            continue
        if c == '(':
            depth += 1
        elif c == ')':
            if depth == 0:
                return
            depth -= 1
        elif c == ';' and depth == 0:
            return
        elif c in '?:,{' and depth == 0 and text[i:i + 2] != '::' and text[i - 1:i + 1] != '::':
            yield i + 1
        i += 1


# How each call shows its text, for the translators' lists.
KINDS = {
    'LoadLocaleText': 'text', 'LoadLocaleFormat': 'format', 'LocaleKey': 'message',
    'setMessageText': 'alert message', 'setInformativeText': 'alert detail', 'addButtonWithTitle': 'alert button',
    'showInformationMessage': 'alert message', 'showWarningMessage': 'alert message',
    'postWarningMessage': 'alert message', 'showOverwriteMessage': 'alert detail', 'ShowPanelAlert': 'alert',
    'ShowAttachmentAlert': 'alert message', 'Confirm': 'question', 'setMessageString': 'wait message',
    'updateMessageString': 'wait message', 'NSWaitProgressSession': 'progress', 'setPrompt': 'file panel button',
    'panel.setTitle': 'file panel title', 'showWithDelay_andMessage_andAlpha': 'passing notice',
    'withTexts': 'batch progress or summary', 'localizedStringForKey': 'text',
}


# Widget setters that show their argument as it is: a worded literal handed to one skips the lookup.
SHOWN_AS_IS = re.compile(r'\b(setText|(?<!panel\.)setTitle|setStringValue|setLabel_forSegment|setSeriesText|setFileText|showMessage|'
                         r'setToolTip|setPlaceholderText|setStatusTip|setTabText)\s*\(')
CONVERSION = re.compile(r'%[-+ #0-9.*]*[hlLqjzt]*[a-zA-Z]|%\d')


def mac_unlooked(root):
    """(file, line, call, text) for each worded literal shown without the lookup."""
    for f in sorted((root / 'mac').rglob('*')):
        if f.suffix not in SOURCE_SUFFIXES or set(f.relative_to(root).parts) & MAC_SKIP:
            continue
        text = f.read_text(encoding='utf-8', errors='replace')
        for m in SHOWN_AS_IS.finditer(text):
            for pos in argument_starts(text, m.end()):
                key, _ = mac_literal(text, pos)
                if key is None:
                    printf = re.compile(r'\s*QString::asprintf\s*\(').match(text, pos)
                    key = mac_literal(text, printf.end())[0] if printf else None
                if key and re.search(r'[^\W\d_]{3,}', CONVERSION.sub('', key)) and not re.fullmatch(r'[A-Z0-9_]+', key):
                    yield f, text.count('\n', 0, m.start()) + 1, m.group(1), key


# Calls that only wrap a literal into a string: transparent to what shows.
WRAPPERS = {'QStringLiteral', 'QLatin1String', 'QString', 'fromLatin1', 'fromUtf8', '_T', 'tr'}
LOOKUPS = {'LoadLocaleText', 'LoadLocaleFormat', 'localizedStringForKey', 'localizedLabelForKey', 'LocaleKey',
           'LoadText', 'FindText'}
# Marks a statement whose texts are drawn as they are in every language (measurement labels burnt into
# the image, as both viewers draw them).
AS_DRAWN = 'drawn alike in every language'
STRING_LITERAL = re.compile(r'(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"')
CALL_NAME = re.compile(r'([A-Za-z_]\w*)\s*$')


def literals_in_span(text, start):
    """(position, text, enclosing calls) of each literal from start up to the end of the call or statement
    it stands in; enclosing calls are the names of the calls opened since start, innermost last."""
    stack = []
    i = start
    while i < len(text):
        c = text[i]
        if c == '"':
            m = STRING_LITERAL.match(text, i - 1 if i and text[i - 1] in 'uUL8' else i)
            m = STRING_LITERAL.match(text, i)
            if not m:
                i += 1
                continue
            yield i, unescape(m.group(1)), list(stack)
            i = m.end()
            continue
        if c == "'":
            m = re.compile(r"'(?:[^'\\\n]|\\.)*'").match(text, i)
            i = m.end() if m else i + 1
            continue
        if c == '(':
            name = CALL_NAME.search(text, max(0, i - 60), i)
            stack.append(name.group(1) if name else '')
        elif c == ')':
            if not stack:
                return
            stack.pop()
        elif c == ';' and not stack:
            return
        elif c in '{}' and not stack:
            return
        i += 1


def sentence_like(key):
    """A worded text a reader is shown: a word of three letters and a space, not a path, a file name
    pattern or a style sheet."""
    bare = CONVERSION.sub('', key)
    if not re.search(r'[^\W\d_]{3,}', bare) or ' ' not in key.strip():
        return False
    if key.startswith('/') or re.search(r'[a-z-]+:\s*[^ ]+;', key):
        return False
    if re.fullmatch(r'[A-Z0-9_ ]+', key):  # a code such as "ISO_IR 100"
        return False
    return True


def qt_literal_at(text, pos):
    """Whether the literal at pos is a Qt string (wrapped, or an asprintf format): the program's own
    texts; a plain literal joined into a std::string is a message of the model layer, which has no lookup."""
    before = text[max(0, pos - 40):pos]
    return bool(re.search(r'(?:QStringLiteral|QLatin1String|QString|fromUtf8|fromLatin1|asprintf)\s*\(\s*$', before))


def marked_as_drawn(text, pos):
    """The mark on the literal's line or on one of the five lines above it."""
    start = pos
    for _ in range(6):
        start = text.rfind('\n', 0, start)
        if start < 0:
            break
    end = text.find('\n', pos)
    return AS_DRAWN in text[max(start, 0):end if end > 0 else len(text)]


FORMATTED_RETURN = re.compile(r'\b(return)\b|(?<![=!<>])([A-Za-z_]\w*)\s*(\+?=)(?!=)')


def mac_filled_in(root):
    """(file, line, kind, text) for each worded literal that reaches a reader filled in or joined with
    other text and never through the lookup: a value returned or stored for showing ("(%zu Frames)",
    "copy of " + name), or a literal handed to a helper whose result a widget shows
    (setTitle(sizeTitle("Current Size", ...)))."""
    for f in sorted((root / 'mac').rglob('*')):
        if f.suffix not in SOURCE_SUFFIXES or set(f.relative_to(root).parts) & MAC_SKIP:
            continue
        text = f.read_text(encoding='utf-8', errors='replace')
        seen = set()
        # Shown through a helper: a literal inside a showing call's arguments, under a call that is
        # neither a wrapper nor a lookup.
        for m in SHOWN_AS_IS.finditer(text):
            for pos, key, calls in literals_in_span(text, m.end()):
                if set(calls) & (LOOKUPS | set(KINDS)) or all(c in WRAPPERS for c in calls) or \
                        marked_as_drawn(text, pos):
                    continue
                if sentence_like(key) or re.fullmatch(r'[A-Z][a-z]+(?: [A-Z][a-z]+)+', key):
                    seen.add(pos)
                    yield f, text.count('\n', 0, pos) + 1, 'filled in before shown: ' + m.group(1), key
        # Returned or stored, formatted or joined: the lookup can only see it filled in, if at all.
        for m in FORMATTED_RETURN.finditer(text):
            start = m.end()
            literals = list(literals_in_span(text, start))
            end = text.find(';', start)
            statement = text[start:end if end > 0 else len(text)]
            formatted = re.search(r'asprintf|\.arg\s*\(|"\s*\)?\s*\+|\+\s*(?:QStringLiteral\s*\()?"', statement)
            if not formatted:
                continue
            for pos, key, calls in literals:
                if pos in seen or set(calls) & (LOOKUPS | set(KINDS)) or not sentence_like(key):
                    continue
                # Settings keys, model messages in std::string, and texts marked as drawn alike.
                if any(re.search(r'[Ff]orKey$', c) for c in calls) or not qt_literal_at(text, pos) or \
                        marked_as_drawn(text, pos):
                    continue
                seen.add(pos)
                yield f, text.count('\n', 0, pos) + 1, 'filled in before shown: ' + (m.group(1) or 'stored'), key


def mac_code_keys(root):
    """(key, where, kind, file, line) for each literal the mac/ sources hand to the lookup."""
    asprintf = re.compile(r'\s*QString::asprintf\s*\(')
    for f in sorted([*(root / 'mac').rglob('*'), *(root / 'platform' / 'mac').rglob('*')]):
        if f.suffix not in SOURCE_SUFFIXES or set(f.relative_to(root).parts) & MAC_SKIP:
            continue
        text = f.read_text(encoding='utf-8', errors='replace')
        if f.is_relative_to(root / 'platform'):
            text = re.sub(r'"[^"\n]*"\s*,\s*"[A-Za-z]+:"', '', text)  # no menus of its own
        # Menus built for a click: each item's title next to its action's selector.
        for m in MENU_ITEM.finditer(text):
            key = unescape(m.group(1))
            if WORD.search(key) and not re.fullmatch(r'[a-z]\w*:?', key):  # not a name or a selector
                yield key, f.stem, 'context menu item', f, text.count('\n', 0, m.start()) + 1
        for m in MAC_CALL.finditer(text):
            call = m.group(1).split()[0].rstrip('>').strip()
            line = text.count('\n', 0, m.start()) + 1
            if f.is_relative_to(root / 'platform') and call != 'localizedStringForKey':
                continue  # the kit's own alerts and panels pass their callers' texts on
            if call in ('LoadLocaleText', 'LoadLocaleFormat', 'LocaleKey', 'localizedStringForKey'):
                starts = [m.end()]
            elif call == 'withTexts':  # the verbs and the window's summary title; the rest are names
                starts = list(argument_starts(text, m.end()))[:3]
            else:
                starts = argument_starts(text, m.end())
            for pos in starts:
                key, built = mac_literal(text, pos)
                if key is None:
                    printf = asprintf.match(text, pos)
                    if printf:
                        key, _ = mac_literal(text, printf.end())
                        built = key is not None
                if key is None or not re.search(r'[A-Za-z]', key):
                    continue
                kind = KINDS.get(call, call)
                yield key, f.stem, ('built before lookup: ' + call) if built else kind, f, line


def ui_keys(root):
    """(key, window, control class, property) for each text a .ui file of the viewers shows."""
    import xml.etree.ElementTree as ET
    for f in sorted((root / 'resources' / 'mac').rglob('*.ui')):
        tree = ET.parse(f)
        window = f.stem

        def strings(prop):
            for s in prop.iter('string'):
                if s.get('notr') != 'true' and s.text and re.search(r'[A-Za-z]', s.text):
                    yield s.text

        for widget in tree.iter('widget'):
            cls = widget.get('class')
            props = {p.get('name'): p for p in widget.findall('property')}
            read_only = props.get('readOnly') is not None and props['readOnly'].findtext('bool') == 'true'
            for name, prop in props.items():
                if name in UI_WIDGET_PROPERTIES or (name == 'title') or (name == 'columnTitles') or (
                        name == 'text' and (cls in UI_TEXT_CLASSES or (cls in UI_FIELD_CLASSES and read_only))):
                    for key in strings(prop):
                        yield key, window, cls, name
            # A table's columns show their identifiers where no title is given; a matrix shows its cells.
            if 'columnIdentifiers' in props:
                titles = list(strings(props['columnTitles'])) if 'columnTitles' in props else []
                for key in list(strings(props['columnIdentifiers']))[len(titles):]:
                    yield key, window, cls, 'column title'
            if 'cells' in props:
                for key in strings(props['cells']):
                    yield key, window, cls, 'cell'
            for attr in widget.findall('attribute'):
                if attr.get('name') in ('title', 'toolTip'):
                    for key in strings(attr):
                        yield key, window, cls, attr.get('name')
            for tag in ('item', 'column', 'row'):
                for item in widget.findall(tag):
                    for prop in item.findall('property'):
                        if prop.get('name') in ('text', 'toolTip'):
                            for key in strings(prop):
                                yield key, window, tag, prop.get('name')


def definition_keys(root):
    """(key, definition, kind) for the toolbar and menu definitions' texts."""
    import json
    for f in sorted((root / 'resources' / 'mac').rglob('Main*.json')):
        data = json.loads(f.read_text(encoding='utf-8'))
        where = '%s/%s' % (f.parent.name, f.stem)

        def walk(node):
            if isinstance(node, dict):
                for k in ('label', 'toolTip', 'title'):
                    v = node.get(k)
                    if isinstance(v, str) and re.search(r'[A-Za-z]', v):
                        yield v, where, k
                for k, v in node.items():
                    # A toolbar item's pop-up ("menu") and a menu bar's submenu ("items") list their
                    # entries as [title, tag, action, ...].
                    if k in ('menu', 'items') and isinstance(v, list):
                        for entry in v:
                            if isinstance(entry, list) and entry and isinstance(entry[0], str):
                                yield entry[0], where, 'menu'
                            elif isinstance(entry, dict):
                                yield from walk(entry)
                    elif isinstance(v, (list, dict)):
                        yield from walk(v)
            elif isinstance(node, list):
                for v in node:
                    yield from walk(v)
        yield from walk(data)


def read_listed(path):
    listed = set()
    for line in Path(path).read_text(encoding='utf-8').splitlines():
        if line.startswith('"'):
            key, _ = locale_table._read_quoted(line, 0, str(path))
            listed.add(key)
    return listed


def mac_main(args):
    tsv = code_only = fail = False
    excluded = set()
    root = ROOT
    tables_dir = None
    it = iter(args)
    for a in it:
        if a == '--tsv':
            tsv = True
        elif a == '--code-only':
            code_only = True
        elif a == '--fail':
            fail = True
        elif a == '--tables':
            tables_dir = Path(next(it))
        elif a == '--root':
            root = Path(next(it)).resolve()
        elif a == '--except':
            excluded |= read_listed(next(it))
        else:
            sys.exit('unknown argument %s\n%s' % (a, __doc__))
    tables_dir = tables_dir or root / 'resources' / 'localisation'
    tables = {}
    for lang in ('de', 'el'):
        rows = locale_table.read_rows(tables_dir / ('mendrel-%s.txt' % lang))
        tables[lang] = {row.key for row in rows}
        # The lookup's variants: a key with '&' or "..." past its first character is also found by
        # its bare words ("Local Averaging..." answers "Local Averaging").
        for row in rows:
            if '&' in row.key[1:] or '...' in row.key[1:]:
                tables[lang].add(row.key.replace('&', '').replace('...', ''))

    problems = 0
    seen = set()
    entries = []
    if not code_only:
        for key, window, cls, prop in ui_keys(root):
            entries.append((key, (window, cls, prop), '%s.ui' % window, False))
    for key, where, kind in definition_keys(root):
        entries.append((key, (where, kind), where, False))
    for key, where, kind, f, line in mac_code_keys(root):
        entries.append((key, (where, kind), '%s:%d' % (f.relative_to(root), line), kind.startswith('built')))
    for f, line, call, key in mac_unlooked(root):
        print('%s:%d: shown without lookup: %s: %s' % (f.relative_to(root), line, call, locale_table.quote(key)),
              file=sys.stderr if tsv else sys.stdout)
        problems += 1
    for f, line, kind, key in mac_filled_in(root):
        print('%s:%d: %s: %s' % (f.relative_to(root), line, kind, locale_table.quote(key)),
              file=sys.stderr if tsv else sys.stdout)
        problems += 1
    for key, context, place, built in entries:
        if built:
            # Whatever the tables hold, this text never matches a row.
            print('%s: %s: %s' % (place, context[1], locale_table.quote(key)), file=sys.stderr if tsv else sys.stdout)
            problems += 1
            continue
        if not WORD.search(key):
            continue  # "1 x 2", "5x5", "M": layouts, sizes and codes read the same in every language
        lacking = [lang for lang, keys in tables.items() if key not in keys]
        if not lacking or key in excluded or key in seen:
            continue
        seen.add(key)
        problems += 1
        if tsv:
            print('\t'.join([locale_table.quote(key)] + list(context)))
        else:
            print('%s: %s (no %s row)' % (place, locale_table.quote(key), '/'.join(lacking)))
    sys.exit(1 if fail and problems else 0)


def main(argv):
    if '--mac' in argv:
        mac_main([a for a in argv[1:] if a != '--mac'])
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

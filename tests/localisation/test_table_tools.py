#!/usr/bin/python3
"""Tests of the table tools: format check, PO export judged by msgfmt, key
extraction and the list of untranslated source texts.

Usage: test_table_tools.py REPO_ROOT FIXTURE_DIR
"""
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]
FIXTURES = Path(sys.argv[2]) if len(sys.argv) > 2 else Path(__file__).resolve().parent / 'fixtures'
TOOLS = ROOT / 'tools'
PY = '/usr/bin/python3'
sys.path.insert(0, str(TOOLS))
import locale_table  # noqa: E402


def run(*args):
    return subprocess.run([PY, *map(str, args)], capture_output=True, text=True)


class Conversions(unittest.TestCase):
    def test_argument_types_and_literal_percents(self):
        cases = [
            ('%d of %d', ['int', 'int'], False),
            ('%ld min %d', ['lint', 'int'], False),
            ('%04XH', ['uint'], False),
            ('%0.2f KB', ['double'], False),
            ('%*d', ['int', 'int'], False),
            ('%s, %zu', ['string', 'zuint'], False),
            ('folder : \n% s.', ['string'], False),
            ('100%% done', [], False),
            ('10% (more)', [], True),
            ('% of image width', [], True),
            ('growth (%) - time', [], True),
            ('50%', [], True),
        ]
        for text, types, literal in cases:
            with self.subTest(text=text):
                self.assertEqual(locale_table.conversions(text), (types, literal))


class ParityCheck(unittest.TestCase):
    def test_good_rows_pass_and_seeded_bad_row_fails(self):
        self.assertEqual(run(TOOLS / 'gen_locale_tables.py', 'check', FIXTURES / 'good-rows.txt').returncode, 0)
        bad = run(TOOLS / 'gen_locale_tables.py', 'check', FIXTURES / 'bad-row.txt')
        self.assertEqual(bad.returncode, 1)
        self.assertIn('bad-row.txt:2', bad.stderr)

    def test_stray_conversion_in_translation_fails(self):
        rows = locale_table.parse_rows('"Done"\t"Fait %s"\n"Done 2"\t"Fait à 50%"\n"Order %d %s"\t"%s %d"\n')
        self.assertEqual(len(locale_table.parity_errors(rows, 't')), 3)

    def test_build_generation_refuses_a_bad_table(self):
        with tempfile.TemporaryDirectory() as out:
            result = run(TOOLS / 'gen_locale_tables.py', 'generate', FIXTURES / 'bad-resources', out)
            self.assertEqual(result.returncode, 1)
            self.assertIn('Copying file', result.stderr)

    def test_rows_in_another_script_or_order_fail(self):
        # Row by row: each table's letters are of its own script (Latin in each), and right-to-left
        # rows close with their "..." or ':' in reading order.
        result = run(TOOLS / 'gen_locale_tables.py', 'check', FIXTURES / 'wrong-script' / 'sr.txt',
                     FIXTURES / 'wrong-script' / 'he.txt', FIXTURES / 'wrong-script' / 'hi.txt')
        self.assertEqual(result.returncode, 1)
        failed = sorted(line.split(': ', 1)[0].rsplit('/', 1)[1] for line in result.stderr.splitlines())
        # Hindi: a row without the English key's letter, and one with another letter.
        self.assertEqual(failed, ['he.txt:3', 'he.txt:4', 'he.txt:5', 'hi.txt:3', 'hi.txt:4', 'sr.txt:3'])
        self.assertEqual(locale_table.script_of('ђ'), 'CYRILLIC')
        self.assertEqual(locale_table.script_of('đ'), 'LATIN')
        self.assertEqual(locale_table.script_of('µ'), None)
        self.assertEqual(locale_table.script_of('カ'), 'KATAKANA')

    def test_every_table_passes(self):
        tables = sorted((ROOT / 'resources' / 'localisation').glob('*.txt'))
        self.assertTrue(tables)
        self.assertEqual(run(TOOLS / 'gen_locale_tables.py', 'check', *tables).returncode, 0)


@unittest.skipUnless(shutil.which('msgfmt'), 'gettext is not installed')
class GettextCheck(unittest.TestCase):
    def msgfmt(self, table):
        with tempfile.TemporaryDirectory() as tmp:
            po = Path(tmp) / 'table.po'
            self.assertEqual(run(TOOLS / 'gen_locale_tables.py', 'po', table, po).returncode, 0)
            return subprocess.run(['msgfmt', '--check-format', '-o', '/dev/null', str(po)],
                                  capture_output=True, text=True)

    def test_every_table_passes_msgfmt(self):
        for table in sorted((ROOT / 'resources' / 'localisation').glob('*.txt')) + [FIXTURES / 'good-rows.txt']:
            with self.subTest(table=table.name):
                result = self.msgfmt(table)
                self.assertEqual(result.returncode, 0, result.stderr)

    def test_msgfmt_refuses_the_seeded_bad_row(self):
        result = self.msgfmt(FIXTURES / 'bad-row.txt')
        self.assertNotEqual(result.returncode, 0)
        self.assertIn('format', result.stderr)


class Extraction(unittest.TestCase):
    def test_rows_order_duplicates_escapes_and_given_translations(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = Path(tmp) / 'fr.txt'
            self.assertEqual(run(TOOLS / 'extract_locale_keys.py', FIXTURES / 'reference.md', out).returncode, 0)
            rows = [(r.key, r.text) for r in locale_table.read_rows(out)]
            self.assertEqual(rows, [
                ('OK', 'OK'), ('Save, then close', 'Enregistrer, puis fermer'), ('Say "hi"', ''),
                ('Line\nbreak\tand tab', ''), ('All', ''), ('Grow', 'Agrandir'),
                ('All', ''), ('Grow', 'Étendre'), ('Empty later', ''), ('Back\\slash', ''),
            ])

            # Translations written into the file survive a second extraction,
            # each on its own occurrence of a duplicate key.
            text = out.read_text(encoding='utf-8')
            text = text.replace('"All"\t""', '"All"\t"Tous"', 1).replace('"All"\t""', '"All"\t"Tout"', 1)
            text = text.replace('"Empty later"\t""', '"Empty later"\t"Long texte"')
            out.write_text(text, encoding='utf-8')
            self.assertEqual(run(TOOLS / 'extract_locale_keys.py', FIXTURES / 'reference.md', out).returncode, 0)
            rows = [(r.key, r.text) for r in locale_table.read_rows(out)]
            self.assertEqual([t for k, t in rows if k == 'All'], ['Tous', 'Tout'])
            self.assertEqual(dict(rows)['Empty later'], 'Long texte')


class UntranslatedList(unittest.TestCase):
    def test_lists_only_literal_texts_no_table_holds(self):
        result = run(TOOLS / 'list_untranslated_keys.py', FIXTURES / 'sources')
        self.assertEqual(result.returncode, 0)
        listed = [line.split(': ', 1)[1] for line in result.stdout.splitlines()]
        self.assertEqual(listed, ['"Not in any table"', '"Line\\nbreak\\tand tab"', '"Rotation X"'])
        self.assertEqual(run(TOOLS / 'list_untranslated_keys.py', '--fail', FIXTURES / 'sources').returncode, 1)

    def test_repository_sources(self):
        result = run(TOOLS / 'list_untranslated_keys.py', '--fail')
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_written_language_holds_every_source_text(self):
        # Judged one table at a time: a text that only another language holds still shows in English here.
        tables = [t for t in sorted((ROOT / 'resources' / 'localisation').glob('*.txt'))
                  if t.stem != 'en' and not t.stem.startswith('mendrel-')]
        for table in tables:
            with self.subTest(table=table.name), tempfile.TemporaryDirectory() as tmp:
                shutil.copy(table, tmp)
                result = run(TOOLS / 'list_untranslated_keys.py', '--tables', tmp, '--fail')
                self.assertEqual(result.returncode, 0, result.stdout)


class MacViewersList(unittest.TestCase):
    """The macOS viewers' keys: .ui texts, toolbar definitions and the literals the sources look up."""

    def mac(self, *args, root=None):
        return run(TOOLS / 'list_untranslated_keys.py', '--mac', '--root', root or FIXTURES / 'mac-tree', *args)

    def test_lists_each_shown_key_a_table_lacks_and_texts_that_skip_the_lookup(self):
        result = self.mac('--tsv')
        self.assertEqual(result.returncode, 0)
        listed = [line.split('\t') for line in result.stdout.splitlines()]
        self.assertEqual([row[0] for row in listed], [
            # .ui: a label, a read-only field's caption, a tip, a row only German has, an item, a column
            '"Patient name:"', '"Unknown"', '"The port peers call"', '"Half"', '"Top Left"', '"Patient Name"',
            # .ui: column identifiers shown as titles where no title is given, and a matrix's cell
            '"First Length"', '"Std Deviation"', '"Into the chosen folder"',
            # the menu bar's titles and items, then the toolbar's labels, tips and pop-up entries
            '"Probe"', '"Help"', '"Probe Help"',
            '"Open File"', '"Opens a file"', '"Angle"', '"Open Angle"',
            # code: a context menu item, both branches of a ?:, keys looked up before .arg() fills them,
            # a printf key, a key kept for later, and the kit's own panel text
            '"Empty Tile"', '"It went well"', '"It went wrong"', '"Frames: %1"', '"Reading file %d of %d"',
            '"Shown later"', '"Level/Window"', '"Burn"'])
        self.assertEqual(listed[0][1:], ['Probe', 'QLabel', 'text'])
        self.assertEqual(dict((row[0], row[-1]) for row in listed)['"It went well"'], 'alert detail')
        # Filled in before the lookup sees it, or shown as it is: no row could ever match.
        self.assertEqual(result.stderr.splitlines(), [
            'mac/viewer/Probe.cpp:10: shown without lookup: setText: "Never looked up"',
            # filled in before any lookup: handed to a helper whose result shows, returned, or joined
            'mac/viewer/Probe.cpp:23: filled in before shown: setTitle: "Current Size"',
            'mac/viewer/Probe.cpp:18: filled in before shown: return: "(%zu Frames)"',
            'mac/viewer/Probe.cpp:22: filled in before shown: stored: "copy of "',
            'mac/viewer/Probe.cpp:7: built before lookup: showWarningMessage: "%1 files were left out"',
            'mac/viewer/Probe.cpp:8: built before lookup: showInformationMessage: "%d frames"'])
        # Not listed: a row both tables hold, an editable field's value, notr texts, "2 x 2", a button name
        # next to a selector, and a test's text.
        for kept in ('Known', 'Port value', 'Kept as it is', '2 x 2', 'buttonOpen', "Only a test's text"):
            self.assertNotIn(kept, result.stdout)
        self.assertEqual(self.mac('--fail').returncode, 1)

    def test_code_only_and_except_lists(self):
        with tempfile.TemporaryDirectory() as tmp:
            known = Path(tmp) / 'sent.txt'
            known.write_text('# sent before\n"Empty Tile"\tProbe\tcontext menu item\n"Burn"\tPanel\ttext\n',
                             encoding='utf-8')
            result = self.mac('--tsv', '--code-only', '--except', known)
        keys = [line.split('\t')[0] for line in result.stdout.splitlines()]
        self.assertNotIn('"Patient name:"', keys)  # .ui left out
        self.assertIn('"Open File"', keys)  # the toolbar is the code's
        self.assertNotIn('"Empty Tile"', keys)
        self.assertNotIn('"Burn"', keys)

    def test_repository_mac_viewers_pass_every_text_through_the_lookup(self):
        # Keys still waiting for their German and Greek rows are listed in PENDING; the list may only
        # shrink: a key that gained both rows leaves it, and no new key may be missing.
        pending_file = FIXTURES.parent / 'mac-keys-pending.txt'
        result = run(TOOLS / 'list_untranslated_keys.py', '--mac', '--fail', '--except', pending_file)
        self.assertEqual(result.returncode, 0, result.stdout)
        tables = [{row.key for row in locale_table.read_rows(ROOT / 'resources' / 'localisation' / name)}
                  for name in ('mendrel-de.txt', 'mendrel-el.txt')]
        pending = [locale_table._read_quoted(line, 0, 'pending')[0]
                   for line in pending_file.read_text(encoding='utf-8').splitlines() if line.startswith('"')]
        covered = [key for key in pending if all(key in table for table in tables)]
        self.assertEqual(covered, [], 'keys with both rows now: remove them from ' + pending_file.name)


# The texts a resource template shows: captions, menu items and popup titles, and each control's own
# text (the first quoted string of its line; a CONTROL's class name and a FONT's face are not shown).
RC_TEXT_LINE = re.compile(r'^\s*(CAPTION|MENUITEM|POPUP|LTEXT|RTEXT|CTEXT|PUSHBUTTON|DEFPUSHBUTTON|GROUPBOX|'
                          r'AUTOCHECKBOX|AUTORADIOBUTTON|CHECKBOX|RADIOBUTTON|CONTROL)\s+"((?:[^"]|"")*)"')


def rc_texts():
    for rc in sorted((ROOT / 'resources').glob('*.rc')):
        for number, line in enumerate(rc.read_text(encoding='utf-8').splitlines(), 1):
            m = RC_TEXT_LINE.match(line)
            if not m:
                continue
            text = m.group(2).replace('""', '"').replace('\\t', '\t')
            # A hidden popup's name only groups the menus of the right-click popups.
            if re.search('[A-Za-z]', text) and text != '_POPUP_':
                yield '%s:%d' % (rc.name, number), text


class TemplateTexts(unittest.TestCase):
    def test_every_written_language_holds_every_template_text(self):
        texts = list(rc_texts())
        self.assertGreater(len(texts), 500)
        tables = [t for t in sorted((ROOT / 'resources' / 'localisation').glob('*.txt'))
                  if t.stem != 'en' and not t.stem.startswith('mendrel-')]
        for table in tables:
            keys = set(row.key for row in locale_table.read_rows(table))
            missing = ['%s %r' % (where, text) for where, text in texts if text not in keys]
            with self.subTest(table=table.name):
                self.assertEqual(missing, [])


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])

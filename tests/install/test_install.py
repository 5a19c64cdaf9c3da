#!/usr/bin/python3
"""The installed tree and the Debian package, as a user gets them.

Installs the build into a temporary prefix and runs the installed programs from / with no library path,
so nothing of the build folder can be found: --version and --help need no display, an unknown option is
refused, a missing path says "not found", and pellucor opens the sample disc with its resources found in
the installed tree. A termination request ends it even while an alert is open. The desktop entries
validate, the icons have their sizes, and the Debian package holds the tree with its dependencies.

Usage: test_install.py BUILD_DIR [--package]
"""
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

BUILD = None
PACKAGE = False


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ('LD_LIBRARY_PATH', 'DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM', 'MENDREL_BUNDLE')}
    env.update(extra)
    return env


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def run(args, **kw):
    return subprocess.run(args, cwd='/', capture_output=True, text=True, timeout=120, **kw)


def wait_for(path, seconds, process=None):
    end = time.time() + seconds
    while time.time() < end:
        if Path(path).exists() and Path(path).stat().st_size > 0:
            return True
        if process is not None and process.poll() is not None:
            return False
        time.sleep(0.1)
    return False


def runpaths(binary):
    out = run(['readelf', '-d', str(binary)]).stdout
    return re.findall(r'R(?:UN)?PATH\)\s+Library r(?:un)?path: \[(.*)\]', out)


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix='quillmere-install-')
        cls.prefix = Path(cls.tmp.name) / 'prefix'
        result = subprocess.run(['cmake', '--install', str(BUILD), '--prefix', str(cls.prefix)],
                                capture_output=True, text=True, timeout=600)
        if result.returncode != 0:
            raise RuntimeError(result.stdout + result.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def program(self, name):
        return self.prefix / 'bin' / name

    def test_layout_and_library_paths_hold_nothing_of_the_build(self):
        for rel in ('bin/pellucor', 'bin/ostrane', 'bin/tarnwick', 'lib/libmendrel.so',
                    'share/quillmere/pellucor/Contents/Resources/KelmoDBv3.db',
                    'share/quillmere/Ostrane.app/Contents/Resources/NSMainWindow.ui',
                    'share/quillmere/Ostrane.app/Contents/MacOS/libmendrel.so',
                    'share/applications/quillmere-pellucor.desktop',
                    'share/applications/quillmere-tarnwick.desktop'):
            self.assertTrue((self.prefix / rel).exists(), rel)
        # What a run in the build tree leaves beside the bundle's empty database is not installed.
        self.assertEqual(list((self.prefix / 'share/quillmere/pellucor/Contents/Resources').glob('*.db-*')), [])
        build = str(BUILD.resolve())
        for binary in ('bin/pellucor', 'bin/tarnwick'):
            paths = runpaths(self.prefix / binary)
            self.assertTrue(paths, binary)
            for path in paths:
                self.assertNotIn(build, path, binary)
                self.assertIn('$ORIGIN/../lib', path, binary)
        # The disc viewer is installed as the bundle it is on a disc: it finds the library beside itself
        # only, and bin/ostrane leads to it.
        self.assertTrue((self.prefix / 'bin/ostrane').is_symlink())
        self.assertEqual(runpaths((self.prefix / 'bin/ostrane').resolve()), ['$ORIGIN'])
        # (ldd takes $ORIGIN from the path it is given; a start through the link takes the program's own.)
        ostrane_ldd = run(['ldd', str(self.program('ostrane').resolve())], env=clean_env()).stdout
        self.assertIn(str(self.prefix / 'share/quillmere/Ostrane.app/Contents/MacOS/libmendrel.so'), ostrane_ldd)
        ldd = run(['ldd', str(self.program('pellucor'))], env=clean_env()).stdout
        self.assertIn(str(self.prefix / 'lib' / 'libmendrel.so'), os.path.normpath(
            re.search(r'libmendrel\.so => (\S+)', ldd).group(1)).replace('/bin/../', '/'))

    def test_version_and_help_need_no_display(self):
        for name, version in (('pellucor', '3.3.1'), ('ostrane', '3.3.1'), ('tarnwick', '1.1.0.0')):
            with self.subTest(program=name):
                result = run([str(self.program(name)), '--version'], env=clean_env())
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip(), f'{name} {version}')
                result = run([str(self.program(name)), '--help'], env=clean_env())
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn('Usage:', result.stdout)
                self.assertIn('--version', result.stdout)

    def test_unknown_options_are_refused(self):
        for name in ('pellucor', 'tarnwick'):
            with self.subTest(program=name):
                result = run([str(self.program(name)), '--no-such-option'],
                             env=clean_env(QT_QPA_PLATFORM='offscreen'))
                self.assertEqual(result.returncode, 2)
                self.assertIn('no-such-option', result.stderr)
                self.assertIn('--help', result.stderr)

    def home_with_port(self, home):
        (home / 'Pellucor').mkdir(parents=True)
        (home / 'Pellucor' / 'Defaults.json').write_text(json.dumps({'Client Port': free_port()}))

    def test_pellucor_opens_the_sample_disc_from_the_installed_tree(self):
        work = Path(self.tmp.name) / 'disc-run'
        disc = work / 'disc'
        work.mkdir()
        made = run([str(BUILD / 'tools' / 'make_sample_disc'), str(disc)])
        self.assertEqual(made.returncode, 0, made.stderr)
        home = work / 'home'
        self.home_with_port(home)
        for start in range(2):
            report = work / f'opened{start}.json'
            env = clean_env(QT_QPA_PLATFORM='offscreen', MENDREL_HOME=str(home), MENDREL_OPENED_SERIES=str(report))
            program = subprocess.Popen([str(self.program('pellucor')), str(disc / 'DICOMDIR')], cwd='/', env=env,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            try:
                self.assertTrue(wait_for(report, 90, program), 'the disc was not opened')
                series = json.loads(report.read_text())
                self.assertGreaterEqual(len(series), 5)
                self.assertTrue(all(files > 0 and frames > 0 for files, frames in series))
            finally:
                program.send_signal(signal.SIGTERM)
                out, err = program.communicate(timeout=60)
            self.assertEqual(program.returncode, 0, err)
        # The installed bundle's empty database was found and copied into the database folder, whose
        # stored path keeps one '/' at its end however often the program starts.
        defaults = json.loads((home / 'Pellucor' / 'Defaults.json').read_text())
        folder = defaults['Kelmo Database Folder']['$url']
        self.assertTrue(folder.endswith('/Database/'), folder)
        self.assertFalse(folder.endswith('//'), folder)
        self.assertTrue((home / 'Documents' / 'Kelmo Data' / 'Database' / 'KelmoDBv3.db').is_file())

    def test_termination_ends_an_alert_open_while_launching(self):
        # A file that is not DICOM is refused with an alert before the event loop runs.
        work = Path(self.tmp.name) / 'not-dicom-run'
        home = work / 'home'
        self.home_with_port(home)
        text = work / 'notes.txt'
        text.write_text('not a DICOM file\n' * 40)
        env = clean_env(QT_QPA_PLATFORM='offscreen', MENDREL_HOME=str(home))
        program = subprocess.Popen([str(self.program('pellucor')), str(text)], cwd='/', env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(3.0)
            self.assertIsNone(program.poll(), 'the program ended by itself')
            program.send_signal(signal.SIGTERM)
            program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
            self.fail('a termination request left the program running')
        self.assertEqual(program.returncode, 0)

    def test_missing_paths_say_not_found_and_termination_ends_an_open_alert(self):
        work = Path(self.tmp.name) / 'missing-run'
        home = work / 'home'
        self.home_with_port(home)
        report = work / 'opened.json'
        missing = '/no/such/study/file.dcm'
        env = clean_env(QT_QPA_PLATFORM='offscreen', MENDREL_HOME=str(home), MENDREL_OPENED_SERIES=str(report))
        program = subprocess.Popen([str(self.program('pellucor')), missing], cwd='/', env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            # The report is written just before the alert that lists the missing path opens.
            self.assertTrue(wait_for(report, 90, program))
            time.sleep(1.0)
            self.assertIsNone(program.poll(), 'the program ended before the alert')
        finally:
            program.send_signal(signal.SIGTERM)
            out, err = program.communicate(timeout=60)
        self.assertEqual(program.returncode, 0, err)
        self.assertIn(f'{missing}: not found', err)
        self.assertNotIn('Invalid DICOM', err + out)

        # Tarnwick says so on the terminal and in a message box that waits for a click.
        err_file = work / 'tarnwick.err'
        with open(err_file, 'w') as err_out:
            tarnwick = subprocess.Popen([str(self.program('tarnwick')), missing], cwd='/',
                                        env=clean_env(QT_QPA_PLATFORM='offscreen', HOME=str(home),
                                                      XDG_CONFIG_HOME=str(home / '.config')),
                                        stdout=subprocess.DEVNULL, stderr=err_out)
            try:
                deadline = time.time() + 60
                while (time.time() < deadline and tarnwick.poll() is None
                       and 'not found' not in err_file.read_text()):
                    time.sleep(0.2)
            finally:
                tarnwick.kill()
                tarnwick.wait(timeout=60)
        self.assertIn(f'{missing}: not found', err_file.read_text())

    def test_desktop_entries_validate_and_icons_have_their_sizes(self):
        from PIL import Image
        entries = sorted((self.prefix / 'share' / 'applications').glob('*.desktop'))
        self.assertEqual([e.name for e in entries], ['quillmere-pellucor.desktop', 'quillmere-tarnwick.desktop'])
        result = run(['desktop-file-validate'] + [str(e) for e in entries])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout.strip(), '')
        for entry in entries:
            text = entry.read_text()
            self.assertIn('MimeType=application/dicom;', text)
            self.assertNotIn('inode/directory', text)
            self.assertRegex(text, r'\nExec=\S+ %F\n')
            program = re.search(r'\nExec=(\S+)', text).group(1)
            self.assertTrue(self.program(program).exists(), program)
            icon = re.search(r'\nIcon=(\S+)', text).group(1)
            for size in (48, 128, 256):
                png = self.prefix / f'share/icons/hicolor/{size}x{size}/apps/{icon}.png'
                with Image.open(png) as image:
                    self.assertEqual(image.size, (size, size), png)


@unittest.skipUnless(shutil.which('cpack') and shutil.which('dpkg-deb'), 'cpack or dpkg-deb missing')
class DebianPackage(unittest.TestCase):
    def test_package_holds_the_tree_and_its_dependencies(self):
        with tempfile.TemporaryDirectory(prefix='quillmere-deb-') as tmp:
            result = subprocess.run(['cpack', '-G', 'DEB', '-B', tmp, '--config', str(BUILD / 'CPackConfig.cmake')],
                                    cwd=tmp, capture_output=True, text=True, timeout=900)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            debs = list(Path(tmp).glob('quillmere_*.deb'))
            self.assertEqual(len(debs), 1, result.stdout)
            deb = debs[0]
            depends = run(['dpkg-deb', '-f', str(deb), 'Depends']).stdout
            for library in ('libc6', 'libqt6widgets6', 'libsqlite3-0', 'libssl3', 'fonts-dejavu-core'):
                self.assertIn(library, depends)
            files = run(['dpkg-deb', '-c', str(deb)]).stdout
            for rel in ('./usr/bin/pellucor', './usr/bin/tarnwick', './usr/bin/ostrane', './usr/lib/libmendrel.so',
                        './usr/share/applications/quillmere-pellucor.desktop',
                        './usr/share/quillmere/pellucor/Contents/Resources/KelmoDBv3.db'):
                self.assertIn(rel, files)
            root = Path(tmp) / 'root'
            self.assertEqual(run(['dpkg-deb', '-x', str(deb), str(root)]).returncode, 0)
            for name in ('pellucor', 'tarnwick'):
                result = run([str(root / 'usr' / 'bin' / name), '--version'], env=clean_env())
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith(name + ' '))


if __name__ == '__main__':
    BUILD = Path(sys.argv[1]).resolve()
    PACKAGE = '--package' in sys.argv[2:]
    unittest.main(argv=sys.argv[:1], verbosity=2, defaultTest='DebianPackage' if PACKAGE else 'InstalledTree')

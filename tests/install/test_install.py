#!/usr/bin/python3
"""The installed tree and the Debian package, as a user gets them.

Installs the build into a temporary prefix and runs the installed programs from / with no library path,
so nothing of the build folder can be found: --version and --help need no display, an unknown option is
refused without one, a missing path says "not found", and pellucor opens the sample disc with its
resources found in the installed tree. A termination request ends it even while an alert is open. The
tree holds one libmendrel and no program under share/; the desktop entries and their AppStream metadata
validate, the icons have their sizes, and the manual pages render with the options --help lists. The
package step finds every tool it calls in tools/ensure-deps.sh's run set; the Debian package holds the
tree with its dependencies and passes lintian with only the warnings the README lists.

Usage: test_install.py BUILD_DIR [--package]
"""
import json
import tarfile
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
SOURCE = Path(__file__).resolve().parents[2]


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


def private_folder(root):
    """lib/<triplet>/quillmere below `root`, the one private library folder."""
    folders = sorted((root / 'lib').glob('*/quillmere'))
    if len(folders) != 1:
        raise AssertionError(f'one private library folder expected: {folders}')
    return folders[0]


def elf_files(root):
    """The ELF files below `root` (links not followed)."""
    found = []
    for path in sorted(root.rglob('*')):
        if path.is_file() and not path.is_symlink():
            with open(path, 'rb') as f:
                if f.read(4) == b'\x7fELF':
                    found.append(path)
    return found


def help_options(text):
    """The option names of a --help text: ["-h", "-?", "--help", ...]."""
    names = []
    for line in text.split('\n'):
        match = re.match(r'^  (-\S.*?)(?:\s{2,}|$)', line)
        if match:
            names += [part.split(' ')[0] for part in match.group(1).split(', ')]
    return names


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
        private = private_folder(self.prefix)
        for rel in ('bin/pellucor', 'bin/ostrane', 'bin/tarnwick', private / 'libmendrel.so',
                    'share/quillmere/pellucor/Contents/Resources/KelmoDBv3.db',
                    'share/quillmere/Ostrane.app/Contents/Resources/NSMainWindow.ui',
                    private / 'Ostrane.app/Contents/MacOS/ostrane',
                    private / 'Ostrane.app/Contents/Resources/NSMainWindow.ui',
                    'share/applications/quillmere-pellucor.desktop',
                    'share/applications/quillmere-tarnwick.desktop'):
            self.assertTrue((self.prefix / rel).exists(), rel)
        # What a run in the build tree leaves beside the bundle's empty database is not installed.
        self.assertEqual(list((self.prefix / 'share/quillmere/pellucor/Contents/Resources').glob('*.db-*')), [])
        # The library is there once, not executable; every other name of it is a link.
        libraries = [p for p in self.prefix.rglob('libmendrel.so*') if not p.is_symlink()]
        self.assertEqual(libraries, [private / 'libmendrel.so'])
        self.assertEqual(libraries[0].stat().st_mode & 0o111, 0)
        # Programs and libraries lie under bin/ and lib/ only; share/ holds data.
        self.assertEqual(elf_files(self.prefix / 'share'), [])
        build = str(BUILD.resolve())
        expected = '$ORIGIN/../' + str(private.relative_to(self.prefix))
        for binary in ('bin/pellucor', 'bin/tarnwick'):
            paths = runpaths(self.prefix / binary)
            self.assertEqual(paths, [expected], binary)
            self.assertNotIn(build, paths[0], binary)
        # The disc viewer is installed as the bundle it is on a disc: it finds the library beside itself
        # only, and bin/ostrane leads to it.
        self.assertTrue((self.prefix / 'bin/ostrane').is_symlink())
        ostrane = (self.prefix / 'bin/ostrane').resolve()
        self.assertEqual(ostrane, (private / 'Ostrane.app/Contents/MacOS/ostrane').resolve())
        from_bin = '$ORIGIN/../' + str(private.relative_to(self.prefix)) + '/Ostrane.app/Contents'
        self.assertEqual(runpaths(ostrane), [':'.join(['$ORIGIN', '$ORIGIN/../Frameworks', from_bin + '/MacOS',
                                                       from_bin + '/Frameworks'])])
        # ldd takes $ORIGIN from the path it is given (a start through the link takes the program's own):
        # through the link as through the program, the library is found.
        for path in (ostrane, self.program('ostrane')):
            ostrane_ldd = run(['ldd', str(path)], env=clean_env()).stdout
            self.assertNotIn('not found', ostrane_ldd, path)
            self.assertEqual(Path(re.search(r'libmendrel\.so => (\S+)', ostrane_ldd).group(1)).resolve(),
                             (private / 'libmendrel.so').resolve(), path)
        ldd = run(['ldd', str(self.program('pellucor'))], env=clean_env()).stdout
        self.assertEqual(Path(re.search(r'libmendrel\.so => (\S+)', ldd).group(1)).resolve(),
                         (private / 'libmendrel.so').resolve())
        # Every link leads somewhere. The tree's own stay inside it and none is absolute; only the disc
        # viewer's bundle leads to the system's libraries, plug-ins and fonts it carries onto a disc.
        bundle = [private / 'Ostrane.app/Contents/Frameworks', private / 'Ostrane.app/Contents/PlugIns',
                  self.prefix / 'share/quillmere/Ostrane.app/Contents/Resources/Fonts']
        for link in (p for p in self.prefix.rglob('*') if p.is_symlink()):
            self.assertTrue(link.exists(), link)
            if any(folder in link.parents for folder in bundle):
                self.assertRegex(os.readlink(link), r'^/usr/(lib/x86_64-linux-gnu|share/fonts)/', link)
                continue
            self.assertFalse(os.readlink(link).startswith('/'), link)
            self.assertTrue(str(link.resolve()).startswith(str(self.prefix.resolve())), link)
        # The disc files' viewer, which a disc being written gets a copy of, is the installed bundle.
        cdr_viewer = self.prefix / 'share/quillmere/pellucor/Contents/Resources/CDRFiles/Ostrane.app'
        self.assertEqual(cdr_viewer.resolve(), (private / 'Ostrane.app').resolve())
        result = run([str(cdr_viewer / 'Contents/MacOS/ostrane'), '--version'], env=clean_env())
        self.assertEqual((result.returncode, result.stdout), (0, 'ostrane 3.3.1\n'), result.stderr)

    def test_the_disc_viewers_bundle_as_a_disc_gets_it_needs_only_the_base_of_a_desktop(self):
        # Copied with its links followed, as a disc being written gets it: every library the program and
        # its plug-ins load comes from the copy, except the desktop's base that the README names.
        base = subprocess.run(['/usr/bin/python3', str(SOURCE / 'tools/bundle_disc_viewer.py'), '--list-base'],
                              capture_output=True, text=True, check=True).stdout.split()
        self.assertIn('libc.so.6', base)
        copy = Path(self.tmp.name) / 'disc-copy' / 'Ostrane.app'
        shutil.copytree(private_folder(self.prefix) / 'Ostrane.app', copy, symlinks=False)
        self.assertEqual([p for p in copy.rglob('*') if p.is_symlink()], [])
        program = copy / 'Contents/MacOS/ostrane'
        ldd = run(['ldd', str(program)], env=clean_env()).stdout
        self.assertNotIn('not found', ldd)
        resolved = dict(re.findall(r'^\s+(\S+) => (\S+)', ldd, re.M))
        # What the bundle's own files link (the base's libraries bring their own dependencies along).
        wanted = set()
        for elf in [program] + sorted((copy / 'Contents').rglob('*.so*')):
            wanted |= set(re.findall(r'\(NEEDED\)\s+Shared library: \[(.*)\]', run(['readelf', '-d', str(elf)]).stdout))
        outside = sorted(name for name, path in resolved.items()
                         if name in wanted and not path.startswith(str(copy)) and name not in base)
        self.assertEqual(outside, [])
        # Qt loads its plug-ins from the bundle (qt.conf), and what they link is there too.
        self.assertIn('Plugins=PlugIns', (copy / 'Contents/MacOS/qt.conf').read_text())
        frameworks = {p.name for p in (copy / 'Contents/Frameworks').iterdir()}
        plugins = sorted((copy / 'Contents/PlugIns').rglob('*.so'))
        self.assertIn(copy / 'Contents/PlugIns/platforms/libqxcb.so', plugins)
        for plugin in plugins:
            needed = re.findall(r'\(NEEDED\)\s+Shared library: \[(.*)\]', run(['readelf', '-d', str(plugin)]).stdout)
            self.assertEqual(sorted(n for n in needed if n not in base and n not in frameworks), [], plugin)
        # Lean: it burns no discs and reads no study database of its own through the network node...
        self.assertFalse({'libburn.so.4', 'libisofs.so.6'} & set(re.findall(
            r'\(NEEDED\)\s+Shared library: \[(.*)\]', run(['readelf', '-d', str(program)]).stdout)))
        # ...and carries the fonts its views ask for and the licence of everything it carries.
        fonts = {p.name for p in (copy / 'Contents/Resources/Fonts').iterdir()}
        self.assertTrue({'LiberationSans-Regular.ttf', 'DejaVuSans.ttf'} <= fonts)
        licenses = copy / 'Contents/Resources/Licenses'
        self.assertIn('GNU GENERAL PUBLIC LICENSE', (licenses / 'quillmere').read_text())
        self.assertTrue((licenses / 'libqt6core6').is_file())
        size = sum(p.stat().st_size for p in copy.rglob('*') if p.is_file())
        print(f'\nThe disc viewer as a disc carries it: {len(frameworks)} libraries, {len(plugins)} plug-ins, '
              f'{size / 2**20:.0f} MiB', file=sys.stderr)

    def test_version_and_help_need_no_display(self):
        for name, version in (('pellucor', '3.3.1'), ('ostrane', '3.3.1'), ('tarnwick', '3.3.1 (file version 1.1.0.0)')):
            with self.subTest(program=name):
                result = run([str(self.program(name)), '--version'], env=clean_env())
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip(), f'{name} {version}')
                result = run([str(self.program(name)), '--help'], env=clean_env())
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn('Usage:', result.stdout)
                self.assertIn('--version', result.stdout)

    def test_unknown_options_are_refused_without_a_display(self):
        # No display and no platform: the option is refused before anything would need one.
        for name in ('pellucor', 'ostrane', 'tarnwick'):
            for words in (['--bogus'], ['--no-such-option', '/no/such/file.dcm'], ['-platform']):
                with self.subTest(program=name, words=words):
                    result = run([str(self.program(name))] + words, env=clean_env())
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertIn(words[0].lstrip('-'), result.stderr)
                    self.assertIn('--help', result.stderr)
                    self.assertNotIn('display', result.stderr)

    def test_help_all_lists_qts_options_and_qts_options_reach_the_toolkit(self):
        for name in ('pellucor', 'ostrane', 'tarnwick'):
            with self.subTest(program=name):
                short = run([str(self.program(name)), '--help'], env=clean_env()).stdout
                full = run([str(self.program(name)), '--help-all'], env=clean_env())
                self.assertEqual(full.returncode, 0, full.stderr)
                for option in ('--platform', '--style', '--display'):
                    self.assertNotIn(option, short)
                    self.assertIn(option, full.stdout)
                self.assertTrue(set(help_options(short)) < set(help_options(full.stdout)))
        # "-platform offscreen" is the toolkit's, not a path: the program starts on that platform with no
        # display and reaches the path named after it.
        work = Path(self.tmp.name) / 'platform-run'
        home = work / 'home'
        self.home_with_port(home)
        missing = '/no/such/study/other.dcm'
        err = self.tarnwick_until_not_found(['-platform', 'offscreen', missing], home,
                                            work / 'tarnwick-platform.err')
        self.assertIn(f'{missing}: not found', err)
        self.assertNotIn('offscreen: not found', err)

    def test_manual_pages_render_with_the_options_help_lists(self):
        for name in ('pellucor', 'ostrane', 'tarnwick'):
            with self.subTest(program=name):
                page = self.prefix / f'share/man/man1/{name}.1.gz'
                self.assertTrue(page.is_file(), page)
                shown = run(['man', '--warnings', '-l', str(page)], env=clean_env(MANWIDTH='100', LC_ALL='C.UTF-8'))
                self.assertEqual(shown.returncode, 0, shown.stderr)
                self.assertEqual(shown.stderr, '')
                text = shown.stdout
                for section in ('NAME', 'SYNOPSIS', 'DESCRIPTION', 'OPTIONS', 'FILES', 'ENVIRONMENT'):
                    self.assertRegex(text, rf'\n{section}\n', section)
                self.assertRegex(text, rf'\n\s+{name} \[options\]')
                help_text = run([str(self.program(name)), '--help'], env=clean_env()).stdout
                for option in help_options(help_text):
                    self.assertRegex(text, r'(^|[\s,])' + re.escape(option) + r'([\s,]|$)', option)
                self.assertIn('MENDREL_HOME' if name != 'tarnwick' else 'TARNWICK_HOME', text)

    def test_appstream_metadata_validates_for_each_desktop_entry(self):
        files = sorted((self.prefix / 'share/metainfo').glob('*.metainfo.xml'))
        self.assertEqual([f.name for f in files],
                         ['org.quillmere.pellucor.metainfo.xml', 'org.quillmere.tarnwick.metainfo.xml'])
        result = run(['appstreamcli', 'validate', '--no-net', '--pedantic'] + [str(f) for f in files])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for metainfo in files:
            launchable = re.search(r'<launchable type="desktop-id">([^<]+)<', metainfo.read_text()).group(1)
            self.assertTrue((self.prefix / 'share/applications' / launchable).is_file(), launchable)

    def tarnwick_until_not_found(self, args, home, err_file, **env):
        """Starts the installed tarnwick from / with `args` and its settings under `home`, waits until its
        standard error (kept in `err_file`) says "not found", it ends, or a minute has passed, ends it,
        and returns what it wrote there."""
        with open(err_file, 'w') as err_out:
            tarnwick = subprocess.Popen([str(self.program('tarnwick'))] + args, cwd='/',
                                        env=clean_env(HOME=str(home), XDG_CONFIG_HOME=str(home / '.config'), **env),
                                        stdout=subprocess.DEVNULL, stderr=err_out)
            try:
                deadline = time.time() + 60
                while (time.time() < deadline and tarnwick.poll() is None
                       and 'not found' not in err_file.read_text()):
                    time.sleep(0.2)
            finally:
                tarnwick.kill()
                tarnwick.wait(timeout=60)
        return err_file.read_text()

    def sample_disc(self, name):
        """A new folder of the temporary folder with the sample disc in disc/ and a home in home/: the
        folder, the disc and the home."""
        work = Path(self.tmp.name) / name
        disc = work / 'disc'
        work.mkdir()
        made = run([str(BUILD / 'tools' / 'make_sample_disc'), str(disc)])
        self.assertEqual(made.returncode, 0, made.stderr)
        home = work / 'home'
        self.home_with_port(home)
        return work, disc, home

    def open_disc(self, argv, cwd, home, report):
        """Starts a viewer offscreen with the home until it reports the sample disc's series opened (at
        least five, each with files and frames), then ends it: it must exit cleanly. Its output and
        error streams."""
        env = clean_env(QT_QPA_PLATFORM='offscreen', MENDREL_HOME=str(home), MENDREL_OPENED_SERIES=str(report))
        program = subprocess.Popen(argv, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            self.assertTrue(wait_for(report, 90, program), 'the disc was not opened')
            series = json.loads(report.read_text())
            self.assertGreaterEqual(len(series), 5)
            self.assertTrue(all(files > 0 and frames > 0 for files, frames in series))
        finally:
            program.send_signal(signal.SIGTERM)
            out, err = program.communicate(timeout=60)
        self.assertEqual(program.returncode, 0, err)
        return out, err

    def home_with_port(self, home):
        (home / 'Pellucor').mkdir(parents=True)
        (home / 'Pellucor' / 'Defaults.json').write_text(json.dumps({'Client Port': free_port()}))

    def test_pellucor_opens_the_sample_disc_from_the_installed_tree(self):
        work, disc, home = self.sample_disc('disc-run')
        for start in range(2):
            self.open_disc([str(self.program('pellucor')), str(disc / 'DICOMDIR')], '/', home,
                           work / f'opened{start}.json')
        # The installed bundle's empty database was found and copied into the database folder, whose
        # stored path keeps one '/' at its end however often the program starts.
        defaults = json.loads((home / 'Pellucor' / 'Defaults.json').read_text())
        folder = defaults['Kelmo Database Folder']['$url']
        self.assertTrue(folder.endswith('/Database/'), folder)
        self.assertFalse(folder.endswith('//'), folder)
        self.assertTrue((home / 'Documents' / 'Kelmo Data' / 'Database' / 'KelmoDBv3.db').is_file())

    def test_installed_ostrane_opens_the_disc_in_the_folder_it_starts_in(self):
        # The installed disc viewer has no disc beside its bundle: a DICOMDIR of the current folder is the
        # disc, as a user who changed into a mounted disc's folder expects.
        work, disc, home = self.sample_disc('ostrane-run')
        out, err = self.open_disc([str(self.program('ostrane'))], str(disc), home, work / 'opened.json')
        self.assertNotIn('could not be found', err + out)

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
        err = self.tarnwick_until_not_found([missing], home, work / 'tarnwick.err', QT_QPA_PLATFORM='offscreen')
        self.assertIn(f'{missing}: not found', err)

    @unittest.skipUnless(shutil.which('Xvfb') and shutil.which('xprop') and shutil.which('xwininfo'),
                         'Xvfb or the X11 utilities missing')
    def test_windows_carry_their_desktop_entrys_class_and_an_icon(self):
        # A desktop groups a window with its entry by the window's class (StartupWMClass on X11) and shows
        # the icon the window carries.
        work = Path(self.tmp.name) / 'identity-run'
        home = work / 'home'
        self.home_with_port(home)
        read_fd, write_fd = os.pipe()
        server = subprocess.Popen(['Xvfb', '-displayfd', str(write_fd), '-nolisten', 'tcp', '-screen', '0',
                                   '1280x1024x24'], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        os.close(write_fd)
        try:
            with os.fdopen(read_fd) as f:
                display = ':' + f.readline().strip()
            for name in ('pellucor', 'tarnwick'):
                with self.subTest(program=name):
                    entry = (self.prefix / f'share/applications/quillmere-{name}.desktop').read_text()
                    wm_class = re.search(r'\nStartupWMClass=(\S+)', entry).group(1)
                    env = clean_env(DISPLAY=display, MENDREL_HOME=str(home), HOME=str(home),
                                    XDG_CONFIG_HOME=str(home / '.config'))
                    program = subprocess.Popen([str(self.program(name))], cwd=str(work), env=env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    try:
                        window = None
                        deadline = time.time() + 90
                        while window is None and time.time() < deadline and program.poll() is None:
                            tree = run(['xwininfo', '-root', '-children', '-int'],
                                       env=clean_env(DISPLAY=display)).stdout
                            for line in tree.splitlines():
                                match = re.match(r'\s+(\d+) .*\("([^"]*)" "([^"]*)"\)', line)
                                if match and wm_class in match.group(2, 3):
                                    shown = run(['xwininfo', '-id', match.group(1)],
                                                env=clean_env(DISPLAY=display)).stdout
                                    if 'IsViewable' in shown:
                                        window = match
                            time.sleep(0.5)
                        self.assertIsNotNone(window, f'no window of class {wm_class}')
                        self.assertEqual(window.group(3), wm_class)
                        icon = run(['xprop', '-id', window.group(1), '_NET_WM_ICON'],
                                   env=clean_env(DISPLAY=display)).stdout
                        self.assertIn('Icon (', icon)
                    finally:
                        program.kill()
                        program.wait(timeout=60)
        finally:
            server.kill()
            server.wait(timeout=60)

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
            # Outside /usr the entry names the program by its full path: the prefix's bin/ need not
            # be on the desktop's PATH.
            self.assertRegex(text, r'\nExec=\S+ %F\n')
            program = re.search(r'\nExec=(\S+)', text).group(1)
            self.assertEqual(Path(program).parent, self.prefix / 'bin', program)
            self.assertTrue(Path(program).exists(), program)
            icon = re.search(r'\nIcon=(\S+)', text).group(1)
            for size in (48, 128, 256):
                png = self.prefix / f'share/icons/hicolor/{size}x{size}/apps/{icon}.png'
                with Image.open(png) as image:
                    self.assertEqual(image.size, (size, size), png)


class PackageStepTools(unittest.TestCase):
    """A fresh machine that ran ./run.sh has only the run set: every tool cpack's Debian generator calls
    must come from a package of that set, or the package step fails there."""

    def test_every_tool_cpack_calls_is_in_the_run_set(self):
        cache = (BUILD / 'CMakeCache.txt').read_text()
        cmake_root = re.search(r'^CMAKE_ROOT:INTERNAL=(.*)$', cache, re.M).group(1)
        generator = Path(cmake_root) / 'Modules/Internal/CPack/CPackDeb.cmake'
        tools = set(re.findall(r'find_program\(\s*\w+\s+(?:NAMES\s+)?([\w.-]+)', generator.read_text()))
        # The "file" utility (shlibdeps' check of each file) must be among them, or the scan is wrong.
        self.assertIn('file', tools)
        self.assertIn('dpkg-shlibdeps', tools)
        # The packaged files are stripped with the build's strip.
        tools.add(Path(re.search(r'^CMAKE_STRIP:FILEPATH=(.*)$', cache, re.M).group(1)).name)
        listed = subprocess.run([str(SOURCE / 'tools/ensure-deps.sh'), 'run', '--list'],
                                capture_output=True, text=True, check=True).stdout.split()
        for tool in sorted(tools):
            with self.subTest(tool=tool):
                path = shutil.which(tool)
                self.assertIsNotNone(path, tool)
                owners = set()
                for candidate in {path, os.path.realpath(path)}:
                    found = run(['dpkg-query', '-S', candidate])
                    owners |= {line.split(':')[0] for line in found.stdout.splitlines() if ': ' in line}
                self.assertTrue(owners & set(listed), f'{tool} ({path}) comes from {owners}, not the run set')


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
            recommends = run(['dpkg-deb', '-f', str(deb), 'Recommends']).stdout
            for package in ('fonts-noto-core', 'fonts-noto-cjk', 'xdg-utils'):
                self.assertIn(package, recommends)
            files = run(['dpkg-deb', '-c', str(deb)]).stdout
            for rel in ('./usr/bin/pellucor', './usr/bin/tarnwick', './usr/bin/ostrane',
                        './usr/share/applications/quillmere-pellucor.desktop',
                        './usr/share/doc/quillmere/copyright', './usr/share/doc/quillmere/changelog.Debian.gz',
                        './usr/share/man/man1/pellucor.1.gz',
                        './usr/share/quillmere/pellucor/Contents/Resources/KelmoDBv3.db'):
                self.assertIn(rel, files)
            root = Path(tmp) / 'root'
            self.assertEqual(run(['dpkg-deb', '-x', str(deb), str(root)]).returncode, 0)
            # In /usr the programs are on every PATH: the entries name them plainly.
            for name in ('pellucor', 'tarnwick'):
                entry = (root / f'usr/share/applications/quillmere-{name}.desktop').read_text()
                self.assertIn(f'\nExec={name} %F\n', entry)
            private = private_folder(root / 'usr')
            libraries = [p for p in root.rglob('libmendrel.so*') if not p.is_symlink()]
            self.assertEqual(libraries, [private / 'libmendrel.so'])
            self.assertEqual(elf_files(root / 'usr/share'), [])
            # Stripped: no symbol table left in any program or library.
            for elf in elf_files(root):
                self.assertNotIn('.symtab', run(['readelf', '-S', '-W', str(elf)]).stdout, elf)
            # Every program says the package's version.
            upstream = run(['dpkg-deb', '-f', str(deb), 'Version']).stdout.strip().rsplit('-', 1)[0]
            for name in ('pellucor', 'ostrane', 'tarnwick'):
                result = run([str(root / 'usr' / 'bin' / name), '--version'], env=clean_env())
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith(f'{name} {upstream}\n') or
                                result.stdout.startswith(f'{name} {upstream} ('), result.stdout)
            # ldd through the link /usr/bin/ostrane finds what the program finds.
            self.assertNotIn('not found', run(['ldd', str(root / 'usr/bin/ostrane')], env=clean_env()).stdout)
            self.check_installed_size(deb)
            # Each check is skipped alone where its tool is missing.
            with self.subTest(check='hardening-check'):
                self.check_hardening(root)
            with self.subTest(check='lintian'):
                self.check_lintian(deb)

    def check_installed_size(self, deb):
        # As dpkg counts it: each regular file and link in KiB rounded up, every other entry 1 KiB; a link
        # is not counted at the size of what it leads to.
        with tempfile.TemporaryDirectory() as tmp:
            data = Path(tmp) / 'data.tar'
            with open(data, 'wb') as out:
                subprocess.run(['dpkg-deb', '--fsys-tarfile', str(deb)], stdout=out, check=True)
            kib = 0
            with tarfile.open(data) as tar:
                for member in tar.getmembers():
                    if member.name in ('.', './'):
                        continue
                    if member.isfile():
                        kib += (member.size + 1023) // 1024
                    elif member.issym():
                        kib += (len(member.linkname) + 1023) // 1024
                    else:
                        kib += 1
        stated = int(run(['dpkg-deb', '-f', str(deb), 'Installed-Size']).stdout)
        self.assertEqual(stated, kib)

    def check_hardening(self, root):
        # The package's own programs and library are built as Debian builds them: stack protector,
        # FORTIFY, RELRO, BIND_NOW and PIE. (The disc viewer's bundle only links Debian's own files.)
        if not shutil.which('hardening-check'):
            self.skipTest('hardening-check missing (devscripts)')
        private = private_folder(root / 'usr')
        ours = [root / 'usr/bin/pellucor', root / 'usr/bin/tarnwick', private / 'Ostrane.app/Contents/MacOS/ostrane',
                private / 'libmendrel.so']
        self.assertEqual(sorted(elf_files(root)), sorted(ours))
        # Control-flow protection (-fcf-protection) is not among the flags dpkg-buildflags gives on
        # bookworm (its later releases add it), so it is not required; everything else it checks is.
        for binary in ours:
            with self.subTest(binary=binary.name):
                result = run(['hardening-check', '--nocfprotection', str(binary)])
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def check_lintian(self, deb):
        if not shutil.which('lintian'):
            self.skipTest('lintian missing')
        result = subprocess.run(['lintian', '--no-tag-display-limit', '--display-level', '>=warning', str(deb)],
                                capture_output=True, text=True, timeout=900)
        tags = re.findall(r'^([EW]): quillmere[^:]*: (\S+)', result.stdout, re.M)
        self.assertNotIn('E', [level for level, _ in tags], result.stdout)
        # The warnings the README lists, each with its reason, in its lintian paragraph.
        readme = (SOURCE / 'README.md').read_text()
        allowed = set(re.findall(r'^- lintian `([a-z0-9-]+)`', readme, re.M))
        unexplained = sorted({tag for level, tag in tags if tag not in allowed})
        self.assertEqual(unexplained, [], result.stdout)


if __name__ == '__main__':
    BUILD = Path(sys.argv[1]).resolve()
    PACKAGE = '--package' in sys.argv[2:]
    unittest.main(argv=sys.argv[:1], verbosity=2,
                  defaultTest=['PackageStepTools', 'DebianPackage'] if PACKAGE else 'InstalledTree')

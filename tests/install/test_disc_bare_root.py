#!/usr/bin/python3
"""A patient disc opened where nothing is installed: the installed disc viewer's bundle, copied beside the
sample disc's DICOMDIR with its links followed (as a disc being written gets it), is started in a bare
Debian 12 root (debootstrap's minbase, the X server and the base every desktop has; no Qt, FFmpeg, codec
or library of ours) under xvfb-run, on the X11 platform: it finds every library it needs, shows the
disc's series and writes nothing into the user's documents.

The root is made once by tools/make-bare-root.sh (it downloads a few hundred MiB) and kept under
~/.cache/quillmere; without it, or without root rights for chroot, the test is skipped and says why.

Usage: test_disc_bare_root.py BUILD_DIR
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

BUILD = None
SOURCE = Path(__file__).resolve().parents[2]
ROOT = Path(os.environ.get('QM_BARE_ROOT') or
            Path(os.environ.get('XDG_CACHE_HOME') or Path.home() / '.cache') / 'quillmere/bare-root-bookworm')
MAKE = 'tools/make-bare-root.sh'


def missing_means():
    if not (ROOT / '.quillmere-bare-root').is_file():
        return f'the bare Debian 12 root is missing: make it once with {MAKE} (it was looked for in {ROOT})'
    if os.geteuid() != 0:
        return 'chroot into the bare root needs root'
    for tool in ('unshare', 'chroot'):
        if not shutil.which(tool):
            return f'{tool} missing'
    return None


@unittest.skipIf(missing_means(), missing_means() or '')
class DiscInABareRoot(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix='quillmere-bare-')
        self.addCleanup(self.tmp.cleanup)
        # What the root sees lies in its own /tmp, in a folder of this run; what the X server and the
        # viewer leave there (locks, sockets, runtime folder) goes with it, so the kept root stays bare.
        before = self.left_in_tmp()
        self.addCleanup(lambda: [shutil.rmtree(p, True) if p.is_dir() and not p.is_symlink() else p.unlink()
                                 for p in sorted(self.left_in_tmp() - before)])
        self.inside = Path(tempfile.mkdtemp(prefix='quillmere-disc-', dir=ROOT / 'tmp'))

    @staticmethod
    def left_in_tmp():
        return set((ROOT / 'tmp').iterdir()) | set((ROOT / 'tmp/.X11-unix').glob('*'))

    def chrooted(self, argv, **kw):
        # Its own mount and process namespaces: /proc for the root (Qt finds the program's folder there),
        # gone with the last process, and every process of the run ends with its first.
        return ['unshare', '--mount', '--pid', '--fork', f'--mount-proc={ROOT}/proc', 'chroot', str(ROOT)] + argv

    def test_the_disc_opens_with_nothing_installed(self):
        for name in ('libQt6Core.so.6', 'libavcodec.so.59', 'libmendrel.so', 'libsqlite3.so.0', 'libssl.so.3'):
            self.assertEqual(list(ROOT.glob(f'usr/lib/*/{name}')) + list(ROOT.glob(f'usr/lib/*/*/{name}')), [],
                             f'the bare root holds {name}')
        prefix = Path(self.tmp.name) / 'prefix'
        installed = subprocess.run(['cmake', '--install', str(BUILD), '--prefix', str(prefix)],
                                   capture_output=True, text=True, timeout=600)
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        disc = self.inside / 'disc'
        made = subprocess.run([str(BUILD / 'tools/make_sample_disc'), str(disc)], capture_output=True, text=True,
                              timeout=300)
        self.assertEqual(made.returncode, 0, made.stderr)
        bundle = next((prefix / 'lib').glob('*/quillmere/Ostrane.app'))
        shutil.copytree(bundle, disc / 'Ostrane.app', symlinks=False)
        program = '/' + str((disc / 'Ostrane.app/Contents/MacOS/ostrane').relative_to(ROOT))

        # Every library resolves inside the root: from the disc, or from the desktop's base.
        ldd = subprocess.run(['chroot', str(ROOT), '/usr/bin/ldd', program], capture_output=True, text=True,
                             timeout=120)
        self.assertEqual(ldd.returncode, 0, ldd.stdout + ldd.stderr)
        self.assertNotIn('not found', ldd.stdout)

        home = self.inside / 'home'
        home.mkdir()
        report, shown = self.inside / 'opened.json', self.inside / 'shown'
        inner = lambda p: '/' + str(p.relative_to(ROOT))
        env = ['/usr/bin/env', '-i', 'PATH=/usr/bin:/bin', f'HOME={inner(home)}', 'LANG=C.UTF-8',
               f'MENDREL_OPENED_SERIES={inner(report)}', f'MENDREL_SHOWN_REPORT={inner(shown)}']
        # A shell is the namespace's first process: xvfb-run waits for the X server's signal, which the
        # first process of a namespace would not get.
        argv = self.chrooted(env + ['/bin/sh', '-c', 'xvfb-run -a -s "-screen 0 1280x1024x24" "$0"; exit $?',
                                    program])
        with open(self.inside / 'ostrane.err', 'w') as err:
            viewer = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=err, start_new_session=True)
            try:
                deadline = time.time() + 180
                image = Path(str(shown) + '.image')
                while time.time() < deadline and viewer.poll() is None and not (
                        report.is_file() and report.stat().st_size > 0 and image.exists()):
                    time.sleep(0.5)
                errors = (self.inside / 'ostrane.err').read_text()
                self.assertIsNone(viewer.poll(), f'the viewer ended: {errors}')
                self.assertTrue(report.is_file(), f'the disc was not opened: {errors}')
                self.assertTrue(image.exists(), f'no image was shown: {errors}')
            finally:
                # The viewer ends on a termination request, and the X server and the shell with it.
                try:
                    os.killpg(viewer.pid, signal.SIGTERM)
                    viewer.wait(timeout=60)
                except ProcessLookupError:
                    pass
                except subprocess.TimeoutExpired:
                    os.killpg(viewer.pid, signal.SIGKILL)
                    viewer.wait(timeout=60)
        series = json.loads(report.read_text())
        self.assertGreaterEqual(len(series), 5)
        self.assertTrue(all(files > 0 and frames > 0 for files, frames in series), series)
        self.assertNotIn('platform plugin', errors)
        # It keeps its settings, and nothing else, in the home.
        self.assertFalse((home / 'Documents').exists())
        print(f'\nIn the bare root the disc viewer showed {len(series)} series', file=sys.stderr)


if __name__ == '__main__':
    BUILD = Path(sys.argv[1]).resolve()
    unittest.main(argv=sys.argv[:1], verbosity=2)

#!/usr/bin/python3
"""Makes the disc viewer's bundle self-contained: a patient's disc must open where nothing is installed.

Into BUNDLE (Ostrane.app) it puts links to the system's files (a disc being written gets copies of what
they lead to, so it carries the libraries as they are when the disc is made, security updates included):
  Contents/Frameworks/   every library the program, its Mendrel library and the Qt plug-ins below link,
                         followed through their own dependencies, except the base every Linux desktop
                         has (BASE below: what those bring along is not followed either);
  Contents/PlugIns/      the Qt plug-ins it needs (the X11 and headless platforms, GL on X11, the image
                         formats its exports and pictures use, compose keys, printing through CUPS);
  Contents/Resources/Fonts/     the fonts its views ask for (Liberation Sans for Arial and Helvetica,
                                DejaVu Sans for Verdana and Geneva, DejaVu Sans Mono);
and copies
  Contents/Resources/Licenses/  the Debian copyright file of each package a linked file comes from, and
                                the project's own licence (copies: /usr/share/doc may be left out of an
                                installation);
  Contents/MacOS/qt.conf        which points Qt at the bundle's plug-ins.
The program finds the libraries through its search path ($ORIGIN/../Frameworks, set at link time), which
also reaches the libraries' and plug-ins' own dependencies. Every run starts these folders afresh.

Usage: bundle_disc_viewer.py BUNDLE QT_PLUGIN_DIR COPYING [--list-base]
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

# What every Linux desktop has, by soname: the C library and its loader, the C++ runtime, X11 and the xcb
# libraries GL and xkbcommon-x11 link, GL and EGL, fontconfig with freetype, zlib, expat, ALSA, D-Bus,
# udev, xkbcommon and wayland. A bundled copy of these would fight the desktop's own (GL drivers above all).
BASE = [
    # glibc
    'ld-linux-x86-64.so.2', 'libc.so.6', 'libm.so.6', 'libdl.so.2', 'libpthread.so.0', 'librt.so.1',
    'libresolv.so.2', 'libutil.so.1', 'libanl.so.1', 'libmvec.so.1',
    # the C++ runtime
    'libstdc++.so.6', 'libgcc_s.so.1',
    # X11 and xcb
    'libX11.so.6', 'libX11-xcb.so.1', 'libXau.so.6', 'libXdmcp.so.6', 'libxcb.so.1', 'libxcb-dri2.so.0',
    'libxcb-dri3.so.0', 'libxcb-glx.so.0', 'libxcb-present.so.0', 'libxcb-randr.so.0', 'libxcb-shm.so.0',
    'libxcb-sync.so.1', 'libxcb-xfixes.so.0', 'libxcb-xkb.so.1',
    # GL
    'libGL.so.1', 'libGLX.so.0', 'libGLdispatch.so.0', 'libOpenGL.so.0', 'libEGL.so.1', 'libgbm.so.1',
    'libdrm.so.2',
    # fonts
    'libfontconfig.so.1', 'libfreetype.so.6',
    # the rest of the base
    'libz.so.1', 'libexpat.so.1', 'libasound.so.2', 'libdbus-1.so.3', 'libudev.so.1', 'libxkbcommon.so.0',
    'libxkbcommon-x11.so.0', 'libwayland-client.so.0', 'libwayland-cursor.so.0', 'libwayland-egl.so.1',
    'libwayland-server.so.0',
]
PLUGINS = [
    'platforms/libqxcb.so', 'platforms/libqoffscreen.so',
    'xcbglintegrations/libqxcb-glx-integration.so', 'xcbglintegrations/libqxcb-egl-integration.so',
    'imageformats/libqjpeg.so', 'imageformats/libqgif.so', 'imageformats/libqtiff.so',
    'platforminputcontexts/libcomposeplatforminputcontextplugin.so',
    'printsupport/libcupsprintersupport.so',
]
FONTS = [
    '/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf',
    '/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf',
    '/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf',
    '/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf',
    '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf',
    '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf',
    '/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf',
    '/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf',
]
OWN = {'libmendrel.so'}


def fail(message):
    sys.exit(f'bundle_disc_viewer: {message}')


def dynamic(path):
    """The NEEDED sonames and the search paths (RPATH or RUNPATH) of an ELF file."""
    out = subprocess.run(['readelf', '-d', '-W', str(path)], capture_output=True, text=True, check=True).stdout
    needed = re.findall(r'\(NEEDED\)\s+Shared library: \[(.*)\]', out)
    paths = re.findall(r'\(R(?:UN)?PATH\)\s+Library r(?:un)?path: \[(.*)\]', out)
    return needed, paths


def system_libraries():
    """soname -> path of the system's 64-bit libraries, as the loader's cache knows them."""
    out = subprocess.run(['/sbin/ldconfig', '-p'], capture_output=True, text=True, check=True).stdout
    found = {}
    for name, flags, path in re.findall(r'^\s+(\S+) \(([^)]*)\) => (\S+)$', out, re.M):
        if 'x86-64' in flags:
            found.setdefault(name, path)
    return found


def owning_packages(paths):
    """path -> Debian package that installed it (the path or its /lib twin, as usrmerge has it)."""
    candidates = {}
    for path in paths:
        real = os.path.realpath(path)
        names = {real, path}
        for name in list(names):
            if name.startswith('/usr/lib/'):
                names.add(name[4:])
            elif name.startswith('/lib/'):
                names.add('/usr' + name)
        candidates[path] = names
    every = sorted(set().union(*candidates.values()))
    out = subprocess.run(['dpkg-query', '-S'] + every, capture_output=True, text=True).stdout
    owner = {}
    for line in out.splitlines():
        if ': ' not in line:
            continue
        packages, name = line.split(': ', 1)
        owner[name.strip()] = packages.split(',')[0].split(':')[0].strip()
    result = {}
    for path, names in candidates.items():
        for name in names:
            if name in owner:
                result[path] = owner[name]
                break
    return result


def system_path(path):
    """The path of a system file as the package that owns it names it under /usr (bookworm's /lib is a
    link to /usr/lib)."""
    if path.startswith('/lib/') and Path('/usr' + path).exists():
        return '/usr' + path
    return path


def link(source, target):
    target.parent.mkdir(parents=True, exist_ok=True)
    os.symlink(system_path(source), target)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    if '--list-base' in sys.argv:
        print('\n'.join(BASE))
        return
    if len(args) != 3:
        fail(__doc__.strip().splitlines()[-1])
    bundle, plugin_dir, copying = Path(args[0]), Path(args[1]), Path(args[2])
    contents = bundle / 'Contents'
    macos = contents / 'MacOS'
    frameworks, plugins = contents / 'Frameworks', contents / 'PlugIns'
    fonts, licenses = contents / 'Resources' / 'Fonts', contents / 'Resources' / 'Licenses'
    for folder in (frameworks, plugins, fonts, licenses):
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)

    program = macos / 'ostrane'
    if not program.is_file():
        fail(f'{program} missing')
    queue = [program] + sorted(p for p in macos.iterdir() if p.name in OWN)
    copied_from = {}
    for rel in PLUGINS:
        source = plugin_dir / rel
        if not source.is_file():
            fail(f'the Qt plug-in {source} is missing')
        target = plugins / rel
        link(str(source), target)
        copied_from[target] = str(source)
        queue.append(target)

    system = system_libraries()
    bundled = set()
    while queue:
        elf = queue.pop(0)
        needed, paths = dynamic(elf)
        # A copied library keeps no search path of its own: everything is found through the program's.
        if elf not in (program,) and elf.name not in OWN and paths:
            fail(f'{copied_from.get(elf, elf)} carries its own search path {paths}')
        for soname in needed:
            if soname in BASE or soname in OWN or soname in bundled:
                continue
            source = system.get(soname)
            if source is None:
                fail(f'{soname} (needed by {elf.name}) is not a library of this system')
            target = frameworks / soname
            link(source, target)
            bundled.add(soname)
            copied_from[target] = source
            queue.append(target)

    for font in FONTS:
        if not Path(font).is_file():
            fail(f'the font {font} is missing')
        link(font, fonts / Path(font).name)
        copied_from[fonts / Path(font).name] = font

    owners = owning_packages(list(copied_from.values()))
    unowned = sorted(source for source in copied_from.values() if source not in owners)
    if unowned:
        fail(f'no Debian package owns {unowned}')
    for package in sorted(set(owners.values())):
        copyright_file = Path('/usr/share/doc') / package / 'copyright'
        if not copyright_file.is_file():
            # An installation that leaves out /usr/share/doc: the package's name still says where its
            # terms are published.
            (licenses / package).write_text(f'The files taken from the Debian 12 package {package} come under '
                                            f'the terms its copyright file states.\n')
        else:
            shutil.copyfile(copyright_file, licenses / package)
        os.chmod(licenses / package, 0o644)
    shutil.copyfile(copying, licenses / 'quillmere')
    os.chmod(licenses / 'quillmere', 0o644)

    # Read by Qt from the program's folder: its plug-ins are the bundle's, never the system's (a disc's
    # Qt and a system's plug-ins of another version do not load together).
    (macos / 'qt.conf').write_text('[Paths]\nPrefix=..\nPlugins=PlugIns\n')
    # What a disc gets: the links followed.
    size = sum(p.stat().st_size for p in contents.rglob('*') if p.is_file())
    print(f'The disc viewer carries {len(bundled)} libraries, {len(PLUGINS)} Qt plug-ins and {len(FONTS)} fonts '
          f'({len(set(owners.values()))} packages); the bundle takes {size / 2**20:.0f} MiB')


if __name__ == '__main__':
    main()

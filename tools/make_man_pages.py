#!/usr/bin/env python3
"""Writes the section-1 manual pages of the programs, gzip-compressed, from one source.

The page texts (summary, description, files, environment) come from resources/man/pages.json; the
synopsis and the options are the program's own --help, so a page lists the options as the program takes
them. --help needs no display.

Usage: make_man_pages.py PAGES_JSON OUT_DIR VERSION NAME=PROGRAM...
"""
import gzip
import json
import os
import re
import subprocess
import sys


def roff(text):
    """Text as roff reads it: backslashes and hyphens escaped, no line read as a request."""
    text = text.replace('\\', '\\e').replace('-', '\\-')
    return '\n'.join(('\\&' + line) if line[:1] in ('.', "'") else line for line in text.split('\n'))


def help_of(program):
    env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
    env['LC_ALL'] = 'C'
    out = subprocess.run([program, '--help'], capture_output=True, text=True, env=env, timeout=120, check=True)
    return out.stdout


def parse_help(text):
    """The usage line and the options (names, description) of Qt's help text."""
    lines = text.split('\n')
    usage = lines[0].removeprefix('Usage: ').strip()
    options, arguments, section = [], [], None
    for line in lines[1:]:
        if line in ('Options:', 'Arguments:'):
            section = options if line == 'Options:' else arguments
            continue
        if section is None or not line.strip():
            continue
        match = re.match(r'^  (\S.*?)(?:\s{2,}(.*))?$', line)
        if match and line.startswith('  ') and not line.startswith('   '):
            section.append([match.group(1), match.group(2) or ''])
        elif section:
            section[-1][1] = (section[-1][1] + ' ' + line.strip()).strip()
    return usage, options, arguments


def bold_option(names):
    """"-h, --help" as bold names; a value <x> in italics."""
    parts = []
    for part in names.split(', '):
        name, _, value = part.partition(' ')
        shown = '\\fB' + roff(name) + '\\fR'
        if value:
            shown += ' \\fI' + roff(value.strip('<>')) + '\\fR'
        parts.append(shown)
    return ', '.join(parts)


def page(name, info, meta, version, help_text):
    usage, options, arguments = parse_help(help_text)
    words = usage.split(' ', 1)
    out = [f'.TH {name.upper()} 1 "{meta["date"]}" "{meta["manual"]} {version}" "User Commands"', '.nh',
           '.SH NAME', f'{name} \\- {roff(info["summary"])}',
           '.SH SYNOPSIS', f'.B {roff(words[0])}']
    if len(words) > 1:
        out.append(roff(words[1]))
    out.append('.SH DESCRIPTION')
    for i, paragraph in enumerate(info['description']):
        if i:
            out.append('.PP')
        out.append(roff(paragraph))
    out.append('.SH OPTIONS')
    for names, description in options:
        out += ['.TP', bold_option(names), roff(description)]
    for names, description in arguments:
        out += ['.TP', '\\fI' + roff(names) + '\\fR', roff(description)]
    out.append('.PP')
    out.append(roff(f'{name} also takes the options of its toolkit (-platform, -style, -display ...); '
                    '--help-all lists them.'))
    for title, key in (('FILES', 'files'), ('ENVIRONMENT', 'environment')):
        if info.get(key):
            out.append('.SH ' + title)
            for term, description in info[key]:
                out += ['.TP', '\\fB' + roff(term) + '\\fR' if key == 'environment' else '\\fI' + roff(term) + '\\fR',
                        roff(description)]
    if info.get('see_also'):
        out += ['.SH SEE ALSO', ',\n'.join(f'.BR {other} (1)' for other in info['see_also'])]
    return '\n'.join(out) + '\n'


def main():
    source, out_dir, version, programs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    with open(source, encoding='utf-8') as f:
        meta = json.load(f)
    os.makedirs(out_dir, exist_ok=True)
    for item in programs:
        name, program = item.split('=', 1)
        text = page(name, meta['pages'][name], meta, version, help_of(program))
        # Reproducible: no name or time in the header, the best compression.
        with open(os.path.join(out_dir, name + '.1.gz'), 'wb') as raw:
            with gzip.GzipFile(filename='', mode='wb', fileobj=raw, compresslevel=9, mtime=0) as z:
                z.write(text.encode('utf-8'))


if __name__ == '__main__':
    main()

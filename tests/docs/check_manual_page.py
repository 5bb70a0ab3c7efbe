#!/usr/bin/env python3
"""Checks the manual page: groff renders it without a warning, and every
option that --help lists is in it, each with an example.

Usage: check_manual_page.py PAGE PROGRAM     exit 0 fine, 1 not
"""
import os
import re
import subprocess
import sys


def main():
    page, program = sys.argv[1], sys.argv[2]
    failures = []

    # -ww: all warnings; -z: no output, only the diagnostics.
    r = subprocess.run(['groff', '-man', '-ww', '-z', page],
                       capture_output=True, text=True, timeout=60)
    if r.returncode != 0 or r.stderr.strip():
        failures.append('groff: ' + (r.stderr.strip() or 'exit %d' % r.returncode))

    # What a reader sees: the page as man shows it, plain text.
    env = dict(os.environ, MANWIDTH='100')
    env.pop('MAN_KEEP_FORMATTING', None)
    r = subprocess.run(['man', '--warnings', '-l', page], capture_output=True,
                       text=True, timeout=60, env=env)
    if r.returncode != 0 or r.stderr.strip():
        failures.append('man: ' + (r.stderr.strip() or 'exit %d' % r.returncode))
    shown = re.sub(r'.\x08', '', r.stdout)  # overstrikes, should a terminal's be kept

    r = subprocess.run([program, '--help'], capture_output=True, text=True, timeout=60)
    if r.returncode != 0:
        failures.append('--help: exit %d' % r.returncode)
    options = sorted(set(re.findall(r'^\s+(?:-\S+, )*(--[a-z][a-z-]*)', r.stdout, re.M)))
    if len(options) < 10:
        failures.append('--help lists only %s' % options)

    listed = re.search(r'^OPTIONS$(.*?)^\S', shown, re.M | re.S)
    listed = listed.group(1) if listed else ''
    for option in options:
        # Its own entry: the option at the start of a line of the OPTIONS list.
        if not re.search(r'^\s+(?:-\S+, )?' + re.escape(option) + r'\b(?!-)', listed, re.M):
            failures.append('no entry for ' + option)
        # An example there: a command line that uses it.
        if not re.search(r'^\s+dovevezover .*' + re.escape(option) + r'(?![\w-])', listed, re.M):
            failures.append('no example for ' + option)

    for section in ('NAME', 'SYNOPSIS', 'DESCRIPTION', 'OPTIONS', 'EXIT STATUS', 'FILES'):
        if not re.search(r'^' + section + r'$', shown, re.M):
            failures.append('no section ' + section)
    for code in ('0', '1', '2'):
        if not re.search(r'^\s+' + code + r'\s+\S', shown, re.M):
            failures.append('exit code %s not described' % code)

    for f in failures:
        print(f)
    print('%d options checked, %d failures' % (len(options), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

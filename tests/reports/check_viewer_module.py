#!/usr/bin/env python3
"""Every symbol the report viewer's module needs is defined by the window
program that loads it (which exports its own) or by a library either of them
links: a module that does not fit fails to load, and reports would go to
the default browser.

Usage: check_viewer_module.py MODULE PROGRAM     exit 0 fits, 1 missing symbols
"""
import re
import subprocess
import sys


def dynamic_symbols(path, defined):
    flag = '--defined-only' if defined else '--undefined-only'
    out = subprocess.run(['nm', '-D', flag, path], check=True, capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2:
            continue
        kind, name = parts[-2], parts[-1]
        if not defined and kind in ('w', 'v'):
            continue  # weak: may stay unresolved
        names.add(name.split('@')[0])
    return names


def linked_libraries(path):
    """The libraries the file names itself (not theirs: they are many, and
    what the module takes from them it names too)."""
    out = subprocess.run(['ldd', path], check=True, capture_output=True, text=True).stdout
    where = {m.group(1): m.group(2) for m in re.finditer(r'^\s*(\S+)\s+=>\s+(/\S+)', out, re.M)}
    dyn = subprocess.run(['readelf', '-d', path], check=True, capture_output=True, text=True).stdout
    return {where[n] for n in re.findall(r'\(NEEDED\).*\[(.+)\]', dyn) if n in where}


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    module, program = sys.argv[1], sys.argv[2]
    needed = dynamic_symbols(module, defined=False)
    provided = dynamic_symbols(program, defined=True)
    for lib in linked_libraries(module) | linked_libraries(program):
        if needed - provided:
            provided |= dynamic_symbols(lib, defined=True)
    missing = sorted(needed - provided)
    for name in missing:
        demangled = subprocess.run(['c++filt', name], capture_output=True, text=True).stdout.strip()
        print('missing: %s' % (demangled or name))
    print('%d symbols needed, %d missing' % (len(needed), len(missing)))
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())

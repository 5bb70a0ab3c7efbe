#!/usr/bin/env python3
"""Checks the include rules of the source tree and prints every breach.

Engine code (src/<area>/*.h|cpp, outside ui/) is layered; a file may include
project headers of its own layer or a lower one, never a widget file
(src/<area>/ui), and from Qt only the modules its layer may use:

    base      QtCore
    platform  QtCore, QtNetwork      (and everything below: base)
    net       QtCore, QtNetwork      (platform, base)
    results   QtCore, QtNetwork      (net, platform, base)
    scan      QtCore, QtNetwork      (results, net, platform, base)
    memory    QtCore, QtNetwork, QtSql (scan and below: the device memory)
    reports   QtCore, QtNetwork      (memory, scan, results, net, platform, base)
    app       QtCore, QtNetwork      (every layer above: the program entry and console mode)

Widget code (src/<area>/ui) may include anything.

Usage: check_layers.py SRC_DIR QT_INCLUDE_DIR     exit 0 clean, 1 breaches
"""
import os
import re
import sys

LAYERS = ['base', 'platform', 'net', 'results', 'scan', 'memory', 'reports', 'app']
QT_ALLOWED = {'base': {'QtCore'}, 'memory': {'QtCore', 'QtNetwork', 'QtSql'}}
QT_ENGINE = {'QtCore', 'QtNetwork'}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def qt_module(qt_root, header, cache={}):
    """The Qt module that provides <header>, or None for a non-Qt header."""
    if header in cache:
        return cache[header]
    found = None
    if '/' in header:
        first = header.split('/', 1)[0]
        if first.startswith('Qt') and os.path.isdir(os.path.join(qt_root, first)):
            found = first
    elif header.startswith('Q'):
        for module in sorted(os.listdir(qt_root)):
            if os.path.isfile(os.path.join(qt_root, module, header)):
                found = module
                break
    cache[header] = found
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    src, qt_root = sys.argv[1], sys.argv[2]
    if not os.path.isdir(os.path.join(qt_root, 'QtCore')):
        print('check_layers: no QtCore below %s' % qt_root)
        return 2
    breaches = []
    checked = 0
    for area in LAYERS:
        folder = os.path.join(src, area)
        if not os.path.isdir(folder):
            continue
        level = LAYERS.index(area)
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not (os.path.isfile(path) and name.endswith(('.h', '.cpp'))):
                continue
            checked += 1
            with open(path, encoding='utf-8') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, header = m.groups()
                    where = '%s/%s:%d: ' % (area, name, number)
                    if kind == '"':
                        parts = header.split('/')
                        target = parts[0]
                        if 'ui' in parts[1:-1]:
                            breaches.append(where + 'engine code includes widget code "%s"' % header)
                        elif target in LAYERS and LAYERS.index(target) > level:
                            breaches.append(where + '%s includes "%s" of the higher layer %s'
                                            % (area, header, target))
                        elif target not in LAYERS:
                            breaches.append(where + 'unknown project header "%s"' % header)
                        continue
                    module = qt_module(qt_root, header)
                    allowed = QT_ALLOWED.get(area, QT_ENGINE)
                    if module and module not in allowed:
                        breaches.append(where + '<%s> is %s; %s may use only %s'
                                        % (header, module, area, ', '.join(sorted(allowed))))
    for b in breaches:
        print(b)
    print('check_layers: %d engine files, %d breaches' % (checked, len(breaches)))
    return 1 if breaches else 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""Checks the include rules of the source tree and prints every breach.

Engine code (src/<area>/*.h|cpp, outside ui/) is layered; a file may include
project headers of its own layer or a lower one, never widget code
(src/<area>/ui, src/widgets), and from Qt only the modules its layer may use:

    base      QtCore
    platform  QtCore, QtNetwork      (and everything below: base)
    net       QtCore, QtNetwork      (platform, base)
    results   QtCore, QtNetwork      (net, platform, base)
    scan      QtCore, QtNetwork      (results, net, platform, base)
    memory    QtCore, QtNetwork, QtSql (scan and below: the device memory)
    reports   QtCore, QtNetwork      (memory, scan, results, net, platform, base)
    app       QtCore, QtNetwork      (every layer above: the program entry and console mode)

Widget code follows the same order. A controller in src/<area>/ui may
include its own area (engine and ui), the widget kit, and the engine and ui
of the lower areas; never a higher area, so only app/ui (the main window)
sees everything. The widget kit (src/widgets) sits below every ui folder:
it may include itself and the engine of base and platform, no area's ui.
Widget code may use any Qt module.

Usage: check_layers.py SRC_DIR QT_INCLUDE_DIR     exit 0 clean, 1 breaches
"""
import os
import re
import sys

LAYERS = ['base', 'platform', 'net', 'results', 'scan', 'memory', 'reports', 'app']
KIT = 'widgets'
KIT_ENGINE = {'base', 'platform'}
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


def sources(folder):
    if not os.path.isdir(folder):
        return []
    return [name for name in sorted(os.listdir(folder))
            if os.path.isfile(os.path.join(folder, name)) and name.endswith(('.h', '.cpp'))]


def includes(path):
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


def engine_breach(area, header):
    parts = header.split('/')
    target = parts[0]
    if target == KIT or 'ui' in parts[1:-1]:
        return 'engine code includes widget code "%s"' % header
    if target not in LAYERS:
        return 'unknown project header "%s"' % header
    if LAYERS.index(target) > LAYERS.index(area):
        return '%s includes "%s" of the higher layer %s' % (area, header, target)
    return None


def ui_breach(area, header):
    target = header.split('/')[0]
    if target == KIT:
        return None
    if target not in LAYERS:
        return 'unknown project header "%s"' % header
    if LAYERS.index(target) > LAYERS.index(area):
        return '%s/ui includes "%s" of the higher area %s' % (area, header, target)
    return None


def kit_breach(header):
    parts = header.split('/')
    target = parts[0]
    if target == KIT:
        return None
    if target not in LAYERS:
        return 'unknown project header "%s"' % header
    if 'ui' in parts[1:-1]:
        return 'the widget kit includes the controller "%s"' % header
    if target not in KIT_ENGINE:
        return 'the widget kit includes "%s"; it may use only %s' % (header, ', '.join(sorted(KIT_ENGINE)))
    return None


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    src, qt_root = sys.argv[1], sys.argv[2]
    if not os.path.isdir(os.path.join(qt_root, 'QtCore')):
        print('check_layers: no QtCore below %s' % qt_root)
        return 2
    breaches = []
    engine_files = widget_files = 0
    for area in LAYERS:
        folder = os.path.join(src, area)
        for name in sources(folder):
            engine_files += 1
            for number, kind, header in includes(os.path.join(folder, name)):
                where = '%s/%s:%d: ' % (area, name, number)
                if kind == '"':
                    breach = engine_breach(area, header)
                    if breach:
                        breaches.append(where + breach)
                    continue
                module = qt_module(qt_root, header)
                allowed = QT_ALLOWED.get(area, QT_ENGINE)
                if module and module not in allowed:
                    breaches.append(where + '<%s> is %s; %s may use only %s'
                                    % (header, module, area, ', '.join(sorted(allowed))))
        folder = os.path.join(src, area, 'ui')
        for name in sources(folder):
            widget_files += 1
            for number, kind, header in includes(os.path.join(folder, name)):
                breach = ui_breach(area, header) if kind == '"' else None
                if breach:
                    breaches.append('%s/ui/%s:%d: %s' % (area, name, number, breach))
    folder = os.path.join(src, KIT)
    for name in sources(folder):
        widget_files += 1
        for number, kind, header in includes(os.path.join(folder, name)):
            breach = kit_breach(header) if kind == '"' else None
            if breach:
                breaches.append('%s/%s:%d: %s' % (KIT, name, number, breach))
    for b in breaches:
        print(b)
    print('check_layers: %d engine files, %d widget files, %d breaches'
          % (engine_files, widget_files, len(breaches)))
    return 1 if breaches else 0


if __name__ == '__main__':
    sys.exit(main())

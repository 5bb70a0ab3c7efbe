#!/usr/bin/env python3
"""The layer check finds each kind of breach and passes the allowed includes.

Each case is one file with one include line in a small source tree of its
own (beside a fake Qt include root); the check must fail exactly for the
breaches. Usage: check_layers_cases.py CHECK_LAYERS_PY
"""
import contextlib
import io
import os
import runpy
import sys
import tempfile
import types

# (file below src/, include line, breach expected)
CASES = [
    # engine code
    ('net/a.cpp', '#include "platform/b.h"', False),
    ('net/a.cpp', '#include "scan/b.h"', True),
    ('net/a.cpp', '#include "net/ui/b.h"', True),
    ('net/a.cpp', '#include "widgets/b.h"', True),
    ('net/a.cpp', '#include <QWidget>', True),
    ('base/a.cpp', '#include <QUdpSocket>', True),
    ('net/a.cpp', '#include <QUdpSocket>', False),
    ('net/a.cpp', '#include "nowhere/b.h"', True),
    # controllers: own area, the kit, lower areas; nothing higher
    ('scan/ui/a.cpp', '#include "scan/b.h"', False),
    ('scan/ui/a.cpp', '#include "scan/ui/b.h"', False),
    ('scan/ui/a.cpp', '#include "widgets/b.h"', False),
    ('scan/ui/a.cpp', '#include "results/ui/b.h"', False),
    ('scan/ui/a.cpp', '#include "net/b.h"', False),
    ('scan/ui/a.cpp', '#include <QWidget>', False),
    ('scan/ui/a.cpp', '#include "app/ui/b.h"', True),
    ('net/ui/a.cpp', '#include "scan/b.h"', True),
    ('results/ui/a.cpp', '#include "reports/ui/b.h"', True),
    ('reports/ui/a.h', '#include "app/b.h"', True),
    ('app/ui/a.cpp', '#include "reports/ui/b.h"', False),
    # the widget kit: itself, base and platform; no controller
    ('widgets/a.cpp', '#include "widgets/b.h"', False),
    ('widgets/a.cpp', '#include "platform/b.h"', False),
    ('widgets/a.cpp', '#include <QWidget>', False),
    ('widgets/a.cpp', '#include "app/ui/b.h"', True),
    ('widgets/a.cpp', '#include "base/ui/b.h"', True),
    ('widgets/a.cpp', '#include "scan/b.h"', True),
]


def run_case(check, root, path, line):
    """The check's exit code and output for a tree holding only this file."""
    src = os.path.join(root, 'src')
    full = os.path.join(src, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w', encoding='utf-8') as f:
        f.write('#pragma once\n%s\n' % line)
    saved = sys.argv
    out = io.StringIO()
    try:
        sys.argv = ['check_layers.py', src, os.path.join(root, 'qt')]
        with contextlib.redirect_stdout(out):
            code = check.main()
    finally:
        sys.argv = saved
        os.remove(full)
    return code, out.getvalue()


def main():
    check = types.SimpleNamespace(**runpy.run_path(sys.argv[1]))
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        for module, header in (('QtCore', 'QString'), ('QtNetwork', 'QUdpSocket'),
                               ('QtWidgets', 'QWidget')):
            os.makedirs(os.path.join(root, 'qt', module))
            open(os.path.join(root, 'qt', module, header), 'w').close()
        for path, line, breach in CASES:
            code, output = run_case(check, root, path, line)
            wanted = 1 if breach else 0
            if code != wanted:
                failures += 1
                print('FAIL %s: %s -> exit %d, wanted %d\n%s' % (path, line, code, wanted, output))
    print('%d cases, %d failed' % (len(CASES), failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

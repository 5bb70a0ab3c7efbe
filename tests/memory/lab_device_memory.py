#!/usr/bin/env python3
"""The device memory in the console mode, in the lab (scanner 198.18.0.10):

    tests/lab/lab exec python3 tests/memory/lab_device_memory.py build/src/dovevezover

Short list scans into a store of its own (--db in a temporary folder): the
first marks every host NEW, the next none; a device moved to another address
keeps its label and tells where it was; a host taken off the network is
listed as not seen; a new MAC is NEW; two scans at once are both recorded; a
damaged store is set aside and the scan still printed; the JSON parses with
the memory's fields. Lab hosts taken down or moved are put back on every
path. Exits 1 on a failure, 77 outside the lab (then nothing is sent)."""
import csv
import io
import json
import os
import sqlite3
import subprocess
import sys
import tempfile

NET = '198.18.0.'
SCANNER = NET + '10'
PREFIX = os.environ.get('VV_LAB_PREFIX', 'vvlab')
HOST_FIELDS = ['first_seen', 'last_seen', 'new', 'previous_address', 'label']
GONE_FIELDS = ['mac', 'last_address', 'last_name', 'last_seen', 'label']
DEVICE_FIELDS = ['mac', 'label', 'first_seen', 'last_seen', 'last_address', 'last_name', 'runs_seen']

failures = []


def check(desc, ok, detail=''):
    if not ok:
        failures.append(desc)
    print(('ok   ' if ok else 'FAIL ') + desc + ('' if ok or detail == '' else ': ' + str(detail)),
          flush=True)
    return ok


def scan_args(program, db, hosts, *more):
    return [program, '--scan', ','.join(NET + str(h) for h in hosts), '--preset', 'turbo', '--no-upnp',
            '--db', db, *more]


def run(args):
    r = subprocess.run(args, capture_output=True, timeout=60)
    if r.stderr:
        print('  stderr: ' + r.stderr.decode('utf-8', 'replace').strip().replace('\n', '\n  stderr: '))
    return r


def lines_by_address(text):
    out = {}
    for line in text.splitlines():
        if line.startswith('[') and len(line) > 21:
            out[line[6:21].strip()] = line
    return out


def in_host(n, *cmd):
    subprocess.run(['ip', '-n', '%s-h%02d' % (PREFIX, n), *cmd], check=True, timeout=10)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = sys.argv[1]
    probe = subprocess.run(['ip', '-4', '-o', 'addr', 'show'], capture_output=True, text=True)
    if SCANNER + '/' not in probe.stdout:
        print('not inside the lab scanner namespace; skipped')
        return 77

    with tempfile.TemporaryDirectory() as tmp:
        db = os.path.join(tmp, 'mem', 'devices.sqlite')

        # First scan: every host is new; JSON with the memory's fields.
        r = run(scan_args(program, db, [7, 20, 30, 40], '--format', 'json'))
        check('first scan: exit 0', r.returncode == 0, r.returncode)
        doc = json.loads(r.stdout)
        hosts = {h['address']: h for h in doc['hosts']}
        check('first scan: four hosts', sorted(hosts) == sorted(NET + str(n) for n in (7, 20, 30, 40)), sorted(hosts))
        check('first scan: every host has the fields', all(all(k in h for k in HOST_FIELDS) for h in hosts.values()))
        check('first scan: every host NEW', all(h['new'] is True for h in hosts.values()))
        check('first scan: gone is an empty array', doc.get('gone') == [], doc.get('gone'))
        check('first scan: times with an offset',
              all(h['first_seen'][-1] == 'Z' or h['first_seen'][-6] in '+-' for h in hosts.values()),
              [h['first_seen'] for h in hosts.values()])
        check('store private', os.stat(db).st_mode & 0o077 == 0 and os.stat(os.path.dirname(db)).st_mode & 0o077 == 0,
              oct(os.stat(db).st_mode))

        # Second scan, text: no mark at all.
        r = run(scan_args(program, db, [7, 20, 30, 40]))
        out = r.stdout.decode()
        lines = lines_by_address(out)
        check('second scan: exit 0', r.returncode == 0, r.returncode)
        check('second scan: four lines', len(lines) == 4, out)
        check('second scan: none NEW', not any('NEW' in l for l in lines.values()), out)
        check('second scan: nothing missed', 'Not seen this time: 0' in out, out)

        # A label; .30 moves to .31, .40 leaves, .50 is scanned for the first time.
        r = run([program, '--label', '00:1b:21:00:00:30', 'Lab "box"', '--db', db])
        check('label: exit 0', r.returncode == 0, r.returncode)
        try:
            in_host(30, 'addr', 'flush', 'dev', 'eth0')
            in_host(30, 'addr', 'add', NET + '31/24', 'dev', 'eth0')
            in_host(40, 'link', 'set', 'eth0', 'down')
            r = run(scan_args(program, db, [7, 20, 30, 31, 40, 50]))
        finally:
            subprocess.run(['ip', '-n', '%s-h%02d' % (PREFIX, 30), 'addr', 'flush', 'dev', 'eth0'])
            subprocess.run(['ip', '-n', '%s-h%02d' % (PREFIX, 30), 'addr', 'add', NET + '30/24', 'dev', 'eth0'])
            subprocess.run(['ip', '-n', '%s-h%02d' % (PREFIX, 40), 'link', 'set', 'eth0', 'up'])
            # The scanner learns .30's place afresh.
            subprocess.run(['ip', 'neigh', 'flush', 'dev', 'lab0'])
        out = r.stdout.decode()
        lines = lines_by_address(out)
        check('third scan: exit 0', r.returncode == 0, r.returncode)
        moved = lines.get(NET + '31', '')
        check('moved: tells where it was', 'was .30' in moved, moved)
        check('moved: keeps its label', '"Lab "box""' in moved, moved)
        check('moved: not NEW', 'NEW' not in moved, moved)
        check('new MAC: NEW', 'NEW' in lines.get(NET + '50', ''), lines.get(NET + '50'))
        check('randomized MAC known by its address: not NEW', 'NEW' not in lines.get(NET + '7', 'NEW'),
              lines.get(NET + '7'))
        check('taken down: not seen', 'Not seen this time: 1' in out and
              any(l.strip().startswith(NET + '40 ') and '00:0C:29:00:00:40' in l for l in out.splitlines()), out)

        # Two console scans at once: both runs are in the store.
        before = sqlite3.connect(db).execute('SELECT count(*) FROM runs').fetchone()[0]
        both = [subprocess.Popen(scan_args(program, db, [20, 30], '--format', 'json'),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE) for _ in range(2)]
        results = [p.communicate(timeout=60) for p in both]
        check('two at once: both exit 0', all(p.returncode == 0 for p in both), [p.returncode for p in both])
        check('two at once: no message', all(not e for _, e in results), [e for _, e in results])
        check('two at once: both marked', all(json.loads(o)['hosts'][0]['new'] is False for o, _ in results))
        after = sqlite3.connect(db).execute('SELECT count(*) FROM runs').fetchone()[0]
        check('two at once: both recorded', after == before + 2, (before, after))

        # The known devices for scripts.
        r = run([program, '--devices', '--db', db, '--format', 'json'])
        devices = json.loads(r.stdout)['devices']
        check('devices: exit 0', r.returncode == 0, r.returncode)
        check('devices: the fields', all(list(sorted(d)) == sorted(DEVICE_FIELDS) for d in devices), devices[:1])
        nas = [d for d in devices if d['mac'] == '00:11:32:00:00:20']
        check('devices: .20 seen by five runs', len(nas) == 1 and nas[0]['runs_seen'] == 5, nas)
        box = [d for d in devices if d['mac'] == '00:1B:21:00:00:30']
        check('devices: the label', len(box) == 1 and box[0]['label'] == 'Lab "box"', box)
        r = run([program, '--devices', '--db', db, '--format', 'csv'])
        rows = list(csv.reader(io.StringIO(r.stdout.decode())))
        check('devices csv: header', rows[0] == DEVICE_FIELDS, rows[:1])
        check('devices csv: one line per device', len(rows) == len(devices) + 1, len(rows))

        # A damaged store: set aside, a new one started, the scan printed in full.
        bad = os.path.join(tmp, 'bad.sqlite')
        with open(bad, 'wb') as f:
            f.write(b'no database here ' * 100)
        r = run(scan_args(program, bad, [20]))
        err = r.stderr.decode()
        aside = [n for n in os.listdir(tmp) if n.startswith('bad.sqlite.corrupt-')]
        check('damaged: exit 0', r.returncode == 0, r.returncode)
        check('damaged: scan printed', NET + '20 ' in r.stdout.decode(), r.stdout)
        check('damaged: told where', 'moved to' in err and bad in err, err)
        check('damaged: kept aside', len(aside) == 1)
        check('damaged: a fresh store marks NEW', 'NEW' in r.stdout.decode(), r.stdout)

        # Memory off: the output and the store are as without it.
        r = run(scan_args(program, db, [20], '--no-memory', '--format', 'json'))
        doc = json.loads(r.stdout)
        check('memory off: no fields', 'gone' not in doc and 'new' not in doc['hosts'][0], doc['hosts'][0])
        check('memory off: nothing written',
              sqlite3.connect(db).execute('SELECT count(*) FROM runs').fetchone()[0] == after)

    print('%d failures' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""The console mode's results for scripts, read back by Python's own json
and csv modules, in the lab (scanner 198.18.0.10):

    tests/lab/lab exec python3 tests/app/lab_results_formats.py build/src/dovevezover

A scan of the lab's /24 in JSON (also through `python3 -m json.tool`), one
in CSV with phantom hosts and randomized MACs hidden, and the JSON scan's
saved scan data file printed again as JSON and CSV. Exits 1 on a failure, 77 outside
the lab (then nothing is sent)."""
import csv
import datetime
import io
import json
import os
import socket
import subprocess
import sys
import tempfile

NET = '198.18.0.'
SCANNER = NET + '10'
CSV_FIELDS = ['address', 'name', 'stored_name', 'mac', 'vendor', 'randomized_mac', 'home_assistant',
              'web_server', 'no_reply', 'arp_only', 'upnp_friendly_name', 'upnp_manufacturer',
              'upnp_model']
FLAGS = ['randomized_mac', 'home_assistant', 'web_server', 'no_reply', 'arp_only']
RANDOMIZED = 'Randomizowany MAC \u2013 brak wpisu w bazie (np Android)'
LAB_UPNP = {'friendly_name': 'Lab Media Renderer', 'manufacturer': 'Lab Audio', 'model': 'LR-1'}

# What the lab's hosts are, field by field (see tests/lab/README.md).
EXPECTED = {
    7: {'name': 'no host name', 'stored_name': NET + '7 AS_HOST', 'mac': '5A:11:22:00:00:07',
        'vendor': RANDOMIZED, 'randomized_mac': True, 'web_server': False, 'no_reply': False,
        'arp_only': False, 'home_assistant': False, 'upnp': None},
    # "nas" is shorter than four letters, so the web server's name stands in.
    20: {'name': 'nginx [HTTP]', 'mac': '00:11:32:00:00:20', 'web_server': True,
         'home_assistant': False, 'randomized_mac': False, 'no_reply': False, 'upnp': None},
    40: {'name': 'Apache [HTTP]', 'mac': '00:0C:29:00:00:40', 'web_server': True, 'upnp': None},
    50: {'name': 'homeassistant', 'stored_name': 'homeassistant', 'mac': 'DC:A6:32:00:00:50',
         'home_assistant': True, 'web_server': False, 'no_reply': False, 'upnp': None},
    60: {'name': 'kitchen-speaker.local', 'mac': '00:17:88:00:00:60', 'home_assistant': False},
    70: {'name': 'no host name [ARP]', 'stored_name': 'no host name [ARP]', 'mac': '00:14:22:00:00:70',
         'arp_only': True, 'no_reply': True, 'randomized_mac': False, 'upnp': None},
    80: {'name': 'Lab Media Renderer', 'mac': '00:1D:BA:00:00:80', 'upnp': LAB_UPNP,
         'randomized_mac': False, 'arp_only': False},
    # Another page on 8123 is no Home Assistant.
    90: {'mac': '00:0D:B9:00:00:90', 'home_assistant': False},
}

failures = []


def check(desc, ok, detail=''):
    if not ok:
        failures.append(desc)
    print(('ok   ' if ok else 'FAIL ') + desc + ('' if ok or detail == '' else ': ' + str(detail)),
          flush=True)
    return ok


def run(program, *args):
    # Today's fields: the device memory's are checked by its own lab test.
    if '--scan' in args:
        args = (*args, '--no-memory')
    r = subprocess.run([program, *args], capture_output=True, timeout=120)
    if r.stderr:
        print('  stderr: ' + r.stderr.decode('utf-8', 'replace').strip().replace('\n', '\n  stderr: '))
    return r


def host_key(address):
    return tuple(int(p) for p in address.split('.'))


def check_hosts(what, hosts):
    by_address = {h['address']: h for h in hosts}
    check(what + ': hosts in address order',
          [h['address'] for h in hosts] == sorted((h['address'] for h in hosts), key=host_key))
    check(what + ': one record per address', len(by_address) == len(hosts))
    for n, fields in EXPECTED.items():
        h = by_address.get(NET + str(n))
        if not check('%s: .%d listed' % (what, n), h is not None):
            continue
        for key, value in fields.items():
            check('%s: .%d %s' % (what, n, key), h.get(key) == value, '%r, expected %r' % (h.get(key), value))
    check(what + ': .20 vendor', by_address.get(NET + '20', {}).get('vendor', '').startswith('Synology'))
    check(what + ': only .50 is a Home Assistant',
          [h['address'] for h in hosts if h['home_assistant']] == [NET + '50'])
    for h in hosts:
        check('%s: %s flags are booleans' % (what, h['address']), all(type(h[f]) is bool for f in FLAGS))
    return by_address


def csv_records(what, data):
    """The CSV table as dicts, with its layout checked."""
    check(what + ': lines end in CR LF', data.endswith(b'\r\n') and b'\n' not in data.replace(b'\r\n', b''))
    rows = list(csv.reader(io.StringIO(data.decode('utf-8'), newline=''), strict=True))
    check(what + ': header', rows and rows[0] == CSV_FIELDS, rows[:1])
    check(what + ': every line has every field', all(len(r) == len(CSV_FIELDS) for r in rows))
    return [dict(zip(CSV_FIELDS, r)) for r in rows[1:]]


def as_csv(h):
    """A JSON host as its CSV line would read."""
    u = h.get('upnp') or {}
    out = {k: h[k] for k in CSV_FIELDS if k in h}
    out.update({f: 'true' if h[f] else 'false' for f in FLAGS})
    out.update({'upnp_friendly_name': u.get('friendly_name', ''),
                'upnp_manufacturer': u.get('manufacturer', ''), 'upnp_model': u.get('model', '')})
    return out


def main():
    program = sys.argv[1]
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        probe.bind((SCANNER, 0))
    except OSError:
        print('not inside the lab scanner namespace; skipped')
        return 77
    finally:
        probe.close()
    tmp = tempfile.mkdtemp(prefix='vv-results-')
    scd = os.path.join(tmp, 'lab, "scan".scd')

    # The MACs of answering hosts come from the ARP snapshot taken at scan
    # start: one scan first fills the neighbour table.
    check('warm-up scan', run(program, '--scan', '--preset', 'turbo', '--no-upnp', '--hide-arp').returncode == 0)

    r = run(program, '--scan', '--preset', 'turbo', '--format', 'json', '--save-scd', scd)
    check('json scan: exit 0', r.returncode == 0, r.returncode)
    tool = subprocess.run([sys.executable, '-m', 'json.tool'], input=r.stdout, capture_output=True, timeout=60)
    check('json scan: python3 -m json.tool reads it', tool.returncode == 0, tool.stderr)
    doc = json.loads(r.stdout.decode('utf-8'))
    scan, counts, hosts = doc['scan'], doc['counts'], doc['hosts']
    check('json scan: program', doc['program'] == 'Do VE Vezover')
    check('json scan: version', isinstance(doc['version'], str) and doc['version'].count('.') == 2, doc['version'])
    for key, value in {'mode': 'auto', 'interface': SCANNER, 'range': NET + '1 - ' + NET + '254',
                       'list': None, 'preset': 'turbo', 'source_file': None}.items():
        check('json scan: scan.' + key, scan[key] == value, scan[key])
    started = datetime.datetime.fromisoformat(scan['started'])
    check('json scan: start time with its offset', started.utcoffset() is not None, scan['started'])
    age = datetime.datetime.now(datetime.timezone.utc) - started
    check('json scan: start time is this run\'s', datetime.timedelta(0) < age < datetime.timedelta(minutes=5), age)
    check('json scan: duration', isinstance(scan['duration_seconds'], (int, float))
          and 0 < scan['duration_seconds'] < 120, scan['duration_seconds'])
    check('json scan: counts', counts == {
        'addresses_scanned': 254, 'hosts': len(hosts), 'no_reply': sum(h['no_reply'] for h in hosts),
        'arp_only': sum(h['arp_only'] for h in hosts), 'randomized_mac': sum(h['randomized_mac'] for h in hosts),
        'hidden_randomized': 0}, counts)
    # The scanner's own MAC (02:...) is locally administered as well.
    check('json scan: randomized MACs', [h['address'] for h in hosts if h['randomized_mac']] == [NET + '7', SCANNER])
    scanned = check_hosts('json scan', hosts)
    for n in (1, 10, 20, 25, 30, 40, 50, 60, 70, 80, 90, 100, 110, 111, 120):
        check('json scan: .%d seen' % n, NET + str(n) in scanned)
    check('json scan: the scanner\'s own MAC', scanned.get(SCANNER, {}).get('mac') == '02:00:00:00:00:10')

    # CSV with phantom hosts and randomized MACs left out: the JSON scan's
    # other hosts, field for field.
    r = run(program, '--scan', '--preset', 'turbo', '--format', 'csv', '--hide-arp', '--hide-randomized')
    check('csv scan: exit 0', r.returncode == 0, r.returncode)
    rows = csv_records('csv scan', r.stdout)
    got = {row['address']: row for row in rows}
    kept = [h['address'] for h in hosts if not h['arp_only'] and not h['randomized_mac']]
    check('csv scan: the json scan\'s hosts without .7, .10 and .70', list(got) == kept,
          '%r vs %r' % (list(got), kept))
    for n in (20, 40, 50, 60, 80, 90):
        a = NET + str(n)
        if a in got and a in scanned:
            check('csv scan: .%d as in the json scan' % n, got[a] == as_csv(scanned[a]),
                  '%r vs %r' % (got[a], as_csv(scanned[a])))

    # The saved file again: the same hosts; nothing a file cannot tell.
    r = run(program, '--load-scd', scd, '--format', 'json')
    check('json load: exit 0', r.returncode == 0, r.returncode)
    loaded = json.loads(r.stdout.decode('utf-8'))
    ls = loaded['scan']
    check('json load: mode and file', ls['mode'] == 'file' and ls['source_file'] == scd, ls)
    check('json load: no interface, range, preset, start or duration',
          all(ls[k] is None for k in ('interface', 'range', 'list', 'preset', 'started', 'duration_seconds')))
    check('json load: addresses scanned unknown', loaded['counts']['addresses_scanned'] is None)
    check('json load: the scan\'s hosts', [h['address'] for h in loaded['hosts']] == [h['address'] for h in hosts])
    for h in loaded['hosts']:
        s = dict(scanned.get(h['address'], {}), upnp=None)
        check('json load: %s as scanned' % h['address'], h == s, '%r vs %r' % (h, s))

    r = run(program, '--load-scd', scd, '--format', 'csv', '--hide-randomized')
    check('csv load: exit 0', r.returncode == 0, r.returncode)
    rows = csv_records('csv load', r.stdout)
    expect = [as_csv(h) for h in loaded['hosts'] if not h['randomized_mac']]
    check('csv load: the json load\'s hosts without .7', rows == expect)

    print('%d failed' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""Wide targets in the wide lab (tests/lab/lab wide: scanner 10.1.255.10/16,
live 10.1.0.0/22 and 10.1.128.0/24, every other address silent):

    tests/lab/lab wide exec python3 tests/app/lab_wide_scan.py build/src/dovevezover

A /20 finds its live set exactly; CIDR and across-octet targets cover the
right addresses (swept and, up to 254 addresses, probed one by one); more
than a /16 is refused with exit 2; SIGINT stops a /16 run with valid JSON,
"stopped": true and exit 130. Exits 1 on a failure, 77 outside the lab."""
import ipaddress
import json
import signal
import subprocess
import sys
import time

SCANNER = '10.1.255.10'
LIVE = {int(ipaddress.ip_address(a)) for net in ('10.1.0.0/22', '10.1.128.0/24')
        for a in ipaddress.ip_network(net)}
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print('FAIL:', what, file=sys.stderr)


def in_lab():
    try:
        out = subprocess.run(['ip', '-4', '-o', 'addr', 'show'], capture_output=True, text=True,
                             timeout=5).stdout
    except OSError:
        return False
    return ' %s/16 ' % SCANNER in out


def fresh_neighbours():
    # Each run starts with the lab scanner's neighbour table empty, as a
    # desktop's would be: earlier runs' entries would hold back its probes.
    subprocess.run(['ip', '-4', 'neigh', 'flush', 'all'], capture_output=True, timeout=5)


def scan(binary, target, *extra, timeout=60):
    fresh_neighbours()
    cmd = [binary, '--scan', target, '--interface', SCANNER, '--no-upnp', '--format', 'json', *extra]
    started = time.monotonic()
    p = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)
    return p, time.monotonic() - started


def addresses(doc):
    return {int(ipaddress.ip_address(h['address'])) for h in doc['hosts']}


def expect_found(binary, target, first, last, *extra):
    p, took = scan(binary, target, *extra)
    check(p.returncode == 0, '%s: exit %d (%s)' % (target, p.returncode, p.stderr[-300:]))
    if p.returncode != 0:
        return
    doc = json.loads(p.stdout)
    want = {a for a in LIVE if int(ipaddress.ip_address(first)) <= a <= int(ipaddress.ip_address(last))}
    if int(ipaddress.ip_address(first)) <= int(ipaddress.ip_address(SCANNER)) <= int(ipaddress.ip_address(last)):
        want.add(int(ipaddress.ip_address(SCANNER)))
    got = addresses(doc)
    missing = sorted(str(ipaddress.ip_address(a)) for a in want - got)
    extra_found = sorted(str(ipaddress.ip_address(a)) for a in got - want)
    check(not missing and not extra_found,
          '%s: %d missing %s, %d not live %s' % (target, len(missing), missing[:5], len(extra_found),
                                                 extra_found[:5]))
    check(doc['scan']['range'] == '%s - %s' % (first, last),
          '%s: range %r' % (target, doc['scan']['range']))
    print('%s: %d found in %.1f s' % (target, len(got), took))


def main():
    if len(sys.argv) != 2:
        print('usage: lab_wide_scan.py BINARY', file=sys.stderr)
        return 2
    if not in_lab():
        print('not in the wide lab (no %s/16 here); skipped' % SCANNER, file=sys.stderr)
        return 77
    binary = sys.argv[1]

    # Swept runs.
    expect_found(binary, '10.1.0.0/20', '10.1.0.1', '10.1.15.254')
    expect_found(binary, '10.1.128.0/23', '10.1.128.1', '10.1.129.254')
    expect_found(binary, '10.1.3.0-10.1.4.255', '10.1.3.0', '10.1.4.255')
    # Up to 254 addresses across octets: probed one by one (.255 ends a
    # local block here and answers only ARP, so it is left out).
    expect_found(binary, '10.1.3.240-10.1.4.10', '10.1.3.240', '10.1.4.10', '--preset', 'turbo')

    # More than a /16 is refused before anything is sent.
    for target in ('10.0.0.0/15', '10.1.0.0-10.2.0.0'):
        p, _ = scan(binary, target)
        check(p.returncode == 2 and '/16' in p.stderr,
              '%s: exit %d, stderr %r' % (target, p.returncode, p.stderr[-200:]))
    p, _ = scan(binary, '10.1.0.0/16', '--rate', '5')
    check(p.returncode == 2 and '--rate' in p.stderr, '--rate 5: exit %d' % p.returncode)

    # SIGINT stops a /16 run: the hosts so far, as valid JSON.
    cmd = [binary, '--scan', '10.1.0.0/16', '--interface', SCANNER, '--no-upnp', '--format', 'json']
    fresh_neighbours()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    time.sleep(3)
    proc.send_signal(signal.SIGINT)
    try:
        out, err = proc.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
        check(False, 'stopped /16: still running 10 s after SIGINT')
    check(proc.returncode == 130, 'stopped /16: exit %s (%s)' % (proc.returncode, err[-300:]))
    try:
        doc = json.loads(out)
        check(doc.get('stopped') is True or doc.get('scan', {}).get('stopped') is True,
              'stopped /16: no "stopped": true')
        got = addresses(doc)
        check(got <= LIVE | {int(ipaddress.ip_address(SCANNER))}, 'stopped /16: a host that is not live')
        check(0 < len(got) < len(LIVE) + 1, 'stopped /16: %d hosts' % len(got))
        print('stopped /16: %d hosts' % len(got))
    except ValueError as e:
        check(False, 'stopped /16: not JSON (%s)' % e)

    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

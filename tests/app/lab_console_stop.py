#!/usr/bin/env python3
"""SIGINT and SIGTERM during a console scan of the lab's /24 (scanner
198.18.0.10), with the slow preset so that the silent addresses keep the run
going: the hosts found so far are printed as valid JSON with "stopped": true,
the exit code is 130 or 143, and the end comes within seconds. A run whose
standard error is a terminal (a pty) gets a progress line there; the others
get none.

    tests/lab/lab exec python3 tests/app/lab_console_stop.py build/src/dovevezover

Exits 1 on a failure, 77 outside the lab (then nothing is sent)."""
import json
import os
import pty
import select
import signal
import socket
import subprocess
import sys
import time

NET = '198.18.0.'
SCANNER = NET + '10'
# Long enough for the lab's answering hosts to be probed, far shorter than
# a silent address's ping time-out in the slow preset.
RUN_BEFORE_SIGNAL_S = 4.0
# The running probes get a second; the rest is printing.
END_AFTER_SIGNAL_S = 5.0

failures = []


def check(desc, ok, detail=''):
    if not ok:
        failures.append(desc)
    print(('ok   ' if ok else 'FAIL ') + desc + ('' if ok or detail == '' else ': ' + str(detail)),
          flush=True)
    return ok


def stopped_run(program, sig, fmt, tty):
    """Starts a scan, signals it, returns (exit code, stdout, stderr, seconds from signal to end)."""
    master = slave = None
    if tty:
        master, slave = pty.openpty()
    p = subprocess.Popen([program, '--scan', '--preset', 'slow', '--no-upnp', '--format', fmt],
                         stdout=subprocess.PIPE, stderr=slave if tty else subprocess.PIPE)
    if slave is not None:
        os.close(slave)
    err = b''
    start = time.monotonic()
    while time.monotonic() - start < RUN_BEFORE_SIGNAL_S:
        if master is not None and select.select([master], [], [], 0.1)[0]:
            try:
                err += os.read(master, 65536)
            except OSError:
                break
        elif master is None:
            time.sleep(0.1)
    check('%s: still running before the signal' % fmt, p.poll() is None)
    p.send_signal(sig)
    signalled = time.monotonic()
    if master is not None:
        # Keep draining the terminal until the program closes it.
        while True:
            if time.monotonic() - signalled > 30:
                break
            if select.select([master], [], [], 0.1)[0]:
                try:
                    chunk = os.read(master, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                err += chunk
            elif p.poll() is not None:
                break
        out = p.stdout.read()
        p.wait(timeout=30)
        os.close(master)
    else:
        out, err = p.communicate(timeout=30)
    return p.returncode, out, err, time.monotonic() - signalled


def check_json(what, out):
    try:
        doc = json.loads(out.decode('utf-8'))
    except ValueError as e:
        check(what + ': valid JSON', False, e)
        return
    check(what + ': "stopped": true', doc.get('stopped') is True, doc.get('stopped'))
    hosts = doc.get('hosts', [])
    addresses = [h['address'] for h in hosts]
    check(what + ': the hosts found so far', len(hosts) >= 3, addresses)
    # Answering lab hosts, probed in the first second.
    for n in (1, 20, 50):
        check('%s: .%d listed' % (what, n), NET + str(n) in addresses, addresses)
    by_address = {h['address']: h for h in hosts}
    check(what + ': .20 fully probed', by_address.get(NET + '20', {}).get('name') == 'nginx [HTTP]',
          by_address.get(NET + '20'))
    check(what + ': counts match', doc.get('counts', {}).get('hosts') == len(hosts))
    # A stopped run saw part of its target: the device memory leaves it out.
    check(what + ': not remembered', 'gone' not in doc and all('new' not in h for h in hosts),
          sorted(doc.keys()))
    check(what + ': fewer addresses scanned than the /24',
          0 < doc.get('counts', {}).get('addresses_scanned', 0) < 254,
          doc.get('counts', {}).get('addresses_scanned'))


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

    for sig, code in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
        what = 'json, ' + signal.Signals(sig).name
        rc, out, err, seconds = stopped_run(program, sig, 'json', tty=False)
        check(what + ': exit %d' % code, rc == code, rc)
        check(what + ': ended soon after the signal', seconds < END_AFTER_SIGNAL_S, seconds)
        # Not a terminal: no progress line, nothing at all on standard error.
        check(what + ': nothing on standard error', err == b'', err[:300])
        check_json(what, out)

    what = 'text, SIGINT, terminal'
    rc, out, err, seconds = stopped_run(program, signal.SIGINT, 'text', tty=True)
    check(what + ': exit 130', rc == 130, rc)
    text = out.decode('utf-8', 'replace')
    check(what + ': the stop is said', text.rstrip('\n').endswith(
        'Scan stopped: the hosts found before the stop are listed.'), text[-300:])
    check(what + ': hosts listed', '198.18.0.20' in text, text[:300])
    shown = err.decode('utf-8', 'replace')
    check(what + ': progress line on the terminal', 'probed ' in shown and 'hosts found' in shown
          and ' left' in shown, shown[-300:])
    check(what + ': progress line cleared at the end', shown.endswith('\r\x1b[K'), repr(shown[-40:]))

    print('%d failure(s)' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

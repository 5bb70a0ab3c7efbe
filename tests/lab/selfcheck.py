#!/usr/bin/env python3
"""Proves every host of the lab with plain clients, so that a broken lab is
told apart from a broken scanner. Run it in the scanner namespace:

    tests/lab/lab exec python3 tests/lab/selfcheck.py

Prints one line per check and "N passed, M failed"; exits 1 on a failure and
77 when not inside a lab scanner namespace (then nothing is sent at all)."""
import os
import re
import socket
import struct
import subprocess
import sys
import time

NET = '198.18.0.'
SCANNER = NET + '10'
STATE = '/run/' + os.environ.get('VV_LAB_PREFIX', 'vvlab')
MAC_PREFIX = {1: 'e8:9c:25', 7: '5a:11:22', 20: '00:11:32', 30: '00:1b:21', 40: '00:0c:29',
              50: 'dc:a6:32', 60: '00:17:88', 70: '00:14:22', 80: '00:1d:ba', 90: '00:0d:b9',
              100: '00:50:f2', 110: '00:0d:4b', 111: '00:11:50', 25: '00:26:b9', 26: '00:24:e8',
              27: '00:25:64', 120: '00:16:3e'}
SCANNER_LINKS = ['lab0', 'lo', 'vpn0', 'vpn1']
PINGABLE = [n for n in MAC_PREFIX if n != 70]

results = []


def check(desc, ok, detail=''):
    results.append(bool(ok))
    print(('ok   ' if ok else 'FAIL ') + desc + ('' if ok or not detail else ': ' + str(detail)),
          flush=True)
    return ok


def run(*cmd, timeout=10):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)


def mac_of(n):
    d = '%06d' % n
    return '%s:%s:%s:%s' % (MAC_PREFIX[n], d[0:2], d[2:4], d[4:6])


# ---------------------------------------------------------------- where we are

def inside_lab():
    links = run('ip', '-o', 'link', 'show').stdout
    names = sorted(re.findall(r'^\d+: ([^:@]+)', links, re.M))
    addrs = run('ip', '-o', '-4', 'addr', 'show', 'dev', 'lab0').stdout
    return names == SCANNER_LINKS and (SCANNER + '/24') in addrs


def check_namespace():
    links = run('ip', '-o', 'link', 'show').stdout
    names = sorted(re.findall(r'^\d+: ([^:@]+)', links, re.M))
    check('scanner namespace has only lo, lab0 and the VPN adapters vpn0, vpn1',
          names == SCANNER_LINKS, names)
    routes = [r for r in run('ip', '-4', 'route', 'show', 'table', 'all').stdout.splitlines()
              if r and 'dev lo' not in r]
    tunnel = [r for r in routes if 'dev vpn0' in r or 'dev vpn1' in r]
    check('every other IPv4 route leads through lab0',
          routes and all('dev lab0' in r for r in routes if r not in tunnel), routes)
    check('the VPN adapters lead nowhere (no carrier: their routes are linkdown)',
          tunnel and all('linkdown' in r or r.startswith('local ') for r in tunnel), tunnel)
    check('default route is 198.18.0.1',
          'default via 198.18.0.1 dev lab0' in run('ip', 'route').stdout)
    with open('/proc/sys/net/ipv4/ping_group_range') as f:
        check('ping_group_range lets every group use ICMP sockets',
              f.read().split() == ['0', '2147483647'])


# ---------------------------------------------------------------- ping, ARP

def check_ping_and_arp():
    procs = {n: subprocess.Popen(['ping', '-c1', '-W1', NET + str(n)], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL) for n in MAC_PREFIX}
    for n, p in procs.items():
        rc = p.wait(timeout=10)
        if n == 70:
            check('.70 does not answer ping', rc != 0, 'it answered')
        else:
            check('.%d answers ping' % n, rc == 0, 'ping exit %d' % rc)
    neigh = run('ip', 'neigh', 'show', 'dev', 'lab0').stdout
    for n in MAC_PREFIX:
        m = re.search(r'^%s lladdr (\S+)' % re.escape(NET + str(n)), neigh, re.M)
        check('.%d is in ip neigh with MAC %s' % (n, mac_of(n)),
              m and m.group(1).lower() == mac_of(n), m and m.group(1))


# ---------------------------------------------------------------- TCP, HTTP

def http_get(n, port, path='/', timeout=3.0):
    """Raw response bytes; the server must close the connection after it."""
    with socket.create_connection((NET + str(n), port), timeout=timeout) as s:
        s.sendall(('GET %s HTTP/1.1\r\nHost: %s%d\r\nConnection: close\r\n\r\n'
                   % (path, NET, n)).encode())
        data = b''
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            chunk = s.recv(65536)
            if not chunk:
                return data
            data += chunk
        raise TimeoutError('server kept the connection open')


def head_lines(resp):
    head = resp.split(b'\r\n\r\n', 1)[0]
    return head.decode('latin-1').split('\r\n')


def crlf_only(resp):
    head = resp.split(b'\r\n\r\n', 1)[0]
    return b'\n' not in head.replace(b'\r\n', b'')


def check_http():
    for n, server in ((1, 'lighttpd/1.4.69'), (20, 'nginx/1.24.0'), (30, None),
                      (40, 'Apache/2.4.57 (Unix)')):
        try:
            resp = http_get(n, 80)
        except OSError as e:
            check('.%d serves HTTP on 80' % n, False, e)
            continue
        lines = head_lines(resp)
        check('.%d answers HTTP/1.1 200 on 80 with CR LF lines' % n,
              lines[0] == 'HTTP/1.1 200 OK' and crlf_only(resp), lines[0])
        servers = [l[7:].strip() for l in lines if l.lower().startswith('server:')]
        if server:
            check('.%d sends "Server: %s"' % (n, server), servers == [server], servers)
        else:
            check('.%d sends no Server header' % n, servers == [], servers)
    for n in (7, 60, 70, 90, 110, 111):
        try:
            socket.create_connection((NET + str(n), 80), timeout=1).close()
            check('.%d has no web server on 80' % n, False, 'connected')
        except ConnectionRefusedError:
            check('.%d has no web server on 80' % n, True)
        except OSError as e:
            check('.%d has no web server on 80' % n, False, e)

    try:
        resp = http_get(50, 8123)
        lines = head_lines(resp)
        check('.50:8123 / answers HTTP/1.1 302 Found', lines[0] == 'HTTP/1.1 302 Found', lines[0])
        check('.50:8123 / redirects to /onboarding.html',
              'Location: /onboarding.html' in lines, lines)
        page = http_get(50, 8123, '/onboarding.html')
        check('.50:8123 /onboarding.html has <title>Home Assistant</title>',
              b'<title>Home Assistant</title>' in page)
    except OSError as e:
        check('.50 serves Home Assistant on 8123', False, e)
    try:
        page = http_get(90, 8123)
        title = re.search(rb'<title>(.*?)</title>', page)
        check('.90:8123 serves a page with another title',
              head_lines(page)[0] == 'HTTP/1.1 200 OK' and title
              and title.group(1) != b'Home Assistant', title and title.group(1))
    except OSError as e:
        check('.90:8123 serves a page', False, e)

    try:
        with socket.create_connection((NET + '100', 80), timeout=1) as s:
            s.sendall(b'GET / HTTP/1.1\r\nHost: 198.18.0.100\r\n\r\n')
            s.settimeout(1.0)
            try:
                data = s.recv(1)
                check('.100:80 accepts and stays silent for 1 s', False,
                      'got %r' % data if data else 'closed')
            except socket.timeout:
                check('.100:80 accepts and stays silent for 1 s', True)
    except OSError as e:
        check('.100:80 accepts a connection', False, e)


# ---------------------------------------------------------------- names

def check_names():
    for n, name in ((20, 'nas'), (40, 'Image'), (50, 'homeassistant')):
        out = run('getent', 'hosts', NET + str(n)).stdout.split()
        check('getent hosts .%d gives %s' % (n, name), out[1:2] == [name], out)
        try:
            got = socket.getnameinfo((NET + str(n), 0), socket.NI_NAMEREQD)[0]
        except OSError as e:
            got = e
        check('getnameinfo .%d gives %s' % (n, name), got == name, got)
    for n in (7, 60, 70):
        t = time.monotonic()
        r = run('getent', 'hosts', NET + str(n))
        took = time.monotonic() - t
        check('getent hosts .%d finds no name at once' % n,
              r.returncode != 0 and took < 0.5, '%r in %.3f s' % (r.stdout, took))
        t = time.monotonic()
        try:
            got = socket.getnameinfo((NET + str(n), 0), socket.NI_NAMEREQD)[0]
        except socket.gaierror:
            got = None
        took = time.monotonic() - t
        check('getnameinfo(NI_NAMEREQD) .%d fails at once' % n,
              got is None and took < 0.2, '%r in %.3f s' % (got, took))


# ---------------------------------------------------------------- mDNS

def dns_query(qid, name, qtype):
    q = struct.pack('!HHHHHH', qid, 0, 1, 0, 0, 0)
    for label in name.split('.'):
        q += bytes([len(label)]) + label.encode()
    return q + b'\0' + struct.pack('!HH', qtype, 1)


def read_name(msg, off):
    labels, end = [], None
    for _ in range(64):
        n = msg[off]
        if n >= 0xC0:
            end = off + 2 if end is None else end
            off = ((n & 0x3F) << 8) | msg[off + 1]
            continue
        off += 1
        if n == 0:
            return '.'.join(labels), (end if end is not None else off)
        labels.append(msg[off:off + n].decode('latin-1'))
        off += n
    raise ValueError('pointer loop')


def parse_dns(msg):
    qid, flags, qd, an, ns, ar = struct.unpack('!HHHHHH', msg[:12])
    off, questions, records = 12, [], []
    for _ in range(qd):
        name, off = read_name(msg, off)
        questions.append((name,) + struct.unpack('!HH', msg[off:off + 4]))
        off += 4
    for _ in range(an + ns + ar):
        name, off = read_name(msg, off)
        rtype, rclass, ttl, rdlen = struct.unpack('!HHIH', msg[off:off + 10])
        off += 10
        rdata = read_name(msg, off)[0] if rtype == 12 else socket.inet_ntoa(msg[off:off + 4]) \
            if rtype == 1 else msg[off:off + rdlen]
        records.append((name, rtype, rdata))
        off += rdlen
    return qid, flags, questions, records[:an], records


def check_mdns():
    rev = '60.0.18.198.in-addr.arpa'
    for qid, name, qtype, want in ((0x1234, rev, 12, 'kitchen-speaker.local'),
                                   (0x4321, 'kitchen-speaker.local', 1, NET + '60')):
        kind = 'PTR' if qtype == 12 else 'A'
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.settimeout(1.0)
        try:
            s.bind((SCANNER, 0))
            s.sendto(dns_query(qid, name, qtype), ('224.0.0.251', 5353))
            msg, src = s.recvfrom(9000)
            rid, flags, questions, answers, _ = parse_dns(msg)
            check('mDNS legacy %s query: unicast reply from .60 with the same id' % kind,
                  src[0] == NET + '60' and rid == qid and flags & 0x8000, (src, rid))
            check('mDNS legacy %s query: reply repeats the question' % kind,
                  questions == [(name, qtype, 1)], questions)
            check('mDNS legacy %s query: answer is %s' % (kind, want),
                  [(a[0], a[2]) for a in answers] == [(name, want)], answers)
        except (OSError, ValueError, struct.error) as e:
            check('mDNS legacy %s query answered' % kind, False, e)
        finally:
            s.close()

    # A query from port 5353 is answered by multicast, as real responders do.
    rx = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    tx = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        for s in (rx, tx):
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        rx.bind(('224.0.0.251', 5353))  # sees only datagrams sent to the group
        rx.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                      socket.inet_aton('224.0.0.251') + socket.inet_aton(SCANNER))
        rx.settimeout(1.0)
        tx.bind((SCANNER, 5353))
        tx.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 255)
        tx.sendto(dns_query(0x5555, rev, 12), ('224.0.0.251', 5353))
        end = time.monotonic() + 1.0
        msg = None
        while time.monotonic() < end and msg is None:
            data, src = rx.recvfrom(9000)
            if src[0] == NET + '60':
                msg = data
        rid, flags, questions, answers, records = parse_dns(msg)
        check('mDNS query from 5353: multicast reply, id 0, no question',
              rid == 0 and flags & 0x8000 and questions == [], (rid, questions))
        check('mDNS query from 5353: PTR answer is kitchen-speaker.local',
              (rev, 12, 'kitchen-speaker.local') in answers, answers)
        check('mDNS query from 5353: names are compressed',
              any(b >= 0xC0 for b in msg[12:]) and (('kitchen-speaker.local', 1, NET + '60')
                                                    in records), records)
    except (OSError, ValueError, TypeError, struct.error) as e:
        check('mDNS query from 5353 answered by multicast', False, e)
    finally:
        rx.close()
        tx.close()


# ---------------------------------------------------------------- SSDP, WoL

def log_lines(name):
    try:
        with open(os.path.join(STATE, name)) as f:
            return f.read().splitlines()
    except OSError:
        return []


def wait_for_line(name, line, seconds=1.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if line in log_lines(name):
            return True
        time.sleep(0.02)
    return False


def ssdp_search(seconds=1.0):
    """(source address, reply text, datagram length) of every reply to one
    M-SEARCH from the scanner's port 1901."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    replies = []
    try:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind((SCANNER, 1901))
        s.settimeout(0.2)
        s.sendto(b'M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\n'
                 b'MAN: "ssdp:discover"\r\nMX: 1\r\nST: ssdp:all\r\n\r\n',
                 ('239.255.255.250', 1900))
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                data, src = s.recvfrom(65536)
                replies.append((src[0], data.decode('latin-1'), len(data)))
            except socket.timeout:
                pass
    finally:
        s.close()
    return replies


def locations(replies, n):
    return sorted({line[10:] for src, text, _ in replies if src == NET + str(n)
                   for line in text.split('\r\n') if line.startswith('LOCATION: ')})


def check_ssdp(replies):
    loc = 'LOCATION: http://198.18.0.80:49152/description.xml'
    first = next((r for r in replies if r[0] == NET + '80'), None)
    check('SSDP M-SEARCH gets a unicast reply from .80 with its LOCATION',
          first and first[1].startswith('HTTP/1.1 200 OK\r\n') and loc in first[1].split('\r\n'),
          first)
    check('ssdp.log recorded the M-SEARCH from %s:1901' % SCANNER,
          wait_for_line('ssdp.log', '%s:1901' % SCANNER), log_lines('ssdp.log')[-3:])
    try:
        xml = http_get(80, 49152, '/description.xml').decode('utf-8').splitlines()
        for line in ('<friendlyName>Lab Media Renderer</friendlyName>',
                     '<manufacturer>Lab Audio</manufacturer>', '<modelName>LR-1</modelName>'):
            check('description.xml has %s on one line' % line,
                  any(l.strip() == line for l in xml))
    except OSError as e:
        check('.80:49152 serves description.xml', False, e)


def check_hostile_upnp(replies):
    want = ['http://198.18.0.110:49152/description.xml']
    check('SSDP: .110 answers with its own LOCATION', locations(replies, 110) == want,
          locations(replies, 110))
    want = ['http://198.18.0.111:1@127.0.0.1:8000/local.xml',
            'http://198.18.0.80:49152/description.xml']
    check('SSDP: .111 answers with LOCATIONs naming loopback and .80',
          locations(replies, 111) == want, locations(replies, 111))
    sizes = [size for src, _, size in replies if src == NET + '111']
    check('SSDP: every .111 answer is a datagram of 60000 bytes',
          sizes and all(size == 60000 for size in sizes), sizes)

    # The description of .110 goes on without end: 4 MiB arrive and the
    # connection is still open; the device logs the connection once closed.
    got, port = 0, None
    try:
        with socket.create_connection((NET + '110', 49152), timeout=3) as s:
            port = s.getsockname()[1]
            s.sendall(b'GET /description.xml HTTP/1.1\r\nHost: 198.18.0.110:49152\r\n\r\n')
            head = b''
            end = time.monotonic() + 10
            while got < 4 * 1024 * 1024 and time.monotonic() < end:
                data = s.recv(65536)
                if not data:
                    break
                if not head:
                    head = data[:200]
                got += len(data)
        check('.110:49152 answers 200 with a chunked body',
              head.startswith(b'HTTP/1.1 200 OK\r\n') and b'Transfer-Encoding: chunked' in head,
              head[:80])
        check('.110:49152 streams 4 MiB without end', got >= 4 * 1024 * 1024, got)
    except OSError as e:
        check('.110:49152 streams its description', False, e)
    end = time.monotonic() + 2
    logged = []
    while time.monotonic() < end and not logged:
        logged = [l for l in log_lines('endless.log') if l.startswith('%s:%s ' % (SCANNER, port))]
        time.sleep(0.02)
    check('endless.log recorded the closed connection', logged, log_lines('endless.log')[-2:])


def check_wol():
    mac = bytes([0x02, 0x1a, 0x2b, 0x3c, 0x4d, os.getpid() & 0xFF])
    for dest, what in (((NET + '90', 9), 'datagram to .90:9'),
                       (('255.255.255.255', 9), 'magic packet to 255.255.255.255:9')):
        packet = b'\xff' * 6 + mac * 16
        mac = mac[:5] + bytes([(mac[5] + 1) & 0xFF])
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
            s.sendto(packet, dest)
            check('wol.log recorded the %s' % what,
                  wait_for_line('wol.log', '102 ' + packet.hex()), log_lines('wol.log')[-2:])
        except OSError as e:
            check('%s sent' % what, False, e)
        finally:
            s.close()


def check_tunnels():
    for dev, kind, addr in (('vpn0', 'tun type tun', '10.8.0.2/24'), ('vpn1', 'tun type tap', '100.64.9.2/24')):
        detail = run('ip', '-d', '-o', 'link', 'show', 'dev', dev).stdout
        check('%s is a %s device' % (dev, kind.split()[-1].upper()), kind in detail, detail.strip()[:200])
        check('%s holds %s' % (dev, addr), addr in run('ip', '-o', '-4', 'addr', 'show', 'dev', dev).stdout)
    main = run('ip', '-4', 'route', 'show').stdout
    for route, dev in (('192.168.77.0/24', 'vpn0'), ('172.217.0.0/16', 'vpn0'), ('10.99.3.0/24', 'vpn1')):
        check('route %s through %s' % (route, dev),
              any(l.startswith(route + ' dev ' + dev) for l in main.splitlines()), main)


NODE_STATUS = (b'\x12\x34\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00'
               + b'\x20CK' + b'A' * 30 + b'\x00\x00\x21\x00\x01')


def node_status(n):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.settimeout(1.0)
    try:
        s.connect((NET + str(n), 137))
        s.send(NODE_STATUS)
        return s.recv(1500)
    except OSError as e:
        return e
    finally:
        s.close()


def check_samba():
    out = run('smbclient', '-N', '-L', NET + '25', timeout=20).stdout
    shares = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[1] in ('Disk', 'Printer', 'IPC'):
            shares[parts[0]] = parts[1]
    want = {'Public': 'Disk', 'LabPrinter': 'Printer', 'C$': 'Disk', 'ADMIN$': 'Disk', 'IPC$': 'IPC'}
    check('.25 lists Public, LabPrinter, C$, ADMIN$ and IPC$ to a guest', shares == want, out)
    reply = node_status(25)
    names = []
    if isinstance(reply, bytes) and len(reply) > 57:
        count = reply[56]
        for i in range(count):
            e = reply[57 + 18 * i:57 + 18 * (i + 1)]
            if len(e) == 18:
                names.append((e[:15].decode('latin-1').rstrip(), e[15], bool(e[16] & 0x80)))
    check('.25 answers a NetBIOS node status with the unique name FILESRV<00>',
          ('FILESRV', 0, False) in names, names or reply)
    check('.26 answers no NetBIOS node status', not isinstance(node_status(26), bytes))
    try:
        socket.create_connection((NET + '26', 445), timeout=1).close()
        check('.26 refuses TCP 445', False)
    except ConnectionRefusedError:
        check('.26 refuses TCP 445', True)
    except OSError as e:
        check('.26 refuses TCP 445', False, e)
    try:
        with socket.create_connection((NET + '27', 445), timeout=1) as s:
            s.sendall(b'\x00\x00\x00\x04ping')
            s.settimeout(1.0)
            try:
                data = s.recv(10)
                check('.27 accepts on 445 and never answers', False, data)
            except socket.timeout:
                check('.27 accepts on 445 and never answers', True)
    except OSError as e:
        check('.27 accepts on 445 and never answers', False, e)


def check_updates():
    import hashlib
    import ssl
    ctx = ssl.create_default_context(cafile=STATE + '/tls/ca.pem')
    base = '/dovevezover/'

    def get(path):
        with socket.create_connection((NET + '120', 443), timeout=3) as raw:
            with ctx.wrap_socket(raw, server_hostname=NET + '120') as s:
                s.sendall(('GET %s HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n'
                           % (path, NET + '120')).encode())
                data = b''
                while len(data) < 1 << 20:
                    chunk = s.recv(65536)
                    if not chunk:
                        break
                    data += chunk
        head, _, body = data.partition(b'\r\n\r\n')
        return head, body

    try:
        head, control = get(base + 'update.txt')
        fields = dict(l.split(': ', 1) for l in control.decode().splitlines() if ': ' in l and not l.startswith('#'))
        check('.120 serves update.txt over HTTPS with the lab authority', head.startswith(b'HTTP/1.1 200'), head)
        check('update.txt offers version 2.1.0', fields.get('version') == '2.1.0', fields)
        _, package = get(base + 'dovevezover_2.1.0_all.deb')
        check('the package matches the sha256 of update.txt',
              hashlib.sha256(package).hexdigest() == fields.get('sha256'), len(package))
        check('updates.log recorded the requests', wait_for_line('updates.log', base + 'update.txt 200'),
              log_lines('updates.log')[-2:])
    except (OSError, ssl.SSLError, ValueError) as e:
        check('.120 serves update.txt over HTTPS with the lab authority', False, e)


def main():
    if not inside_lab():
        print('selfcheck: not inside a lab scanner namespace (use: lab exec); skipped')
        return 77
    check_namespace()
    check_ping_and_arp()
    check_http()
    check_names()
    check_mdns()
    replies = ssdp_search()
    check_ssdp(replies)
    check_hostile_upnp(replies)
    check_wol()
    check_tunnels()
    check_samba()
    check_updates()
    failed = results.count(False)
    print('%d passed, %d failed' % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())

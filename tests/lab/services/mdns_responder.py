#!/usr/bin/env python3
"""An mDNS responder for one host name, answering as standard responders do
(RFC 6762): a query from port 5353 gets a multicast reply to
224.0.0.251:5353 with id 0, no question section and compressed names; a
query from any other port (a "legacy unicast" query) gets a unicast reply
to the sender that repeats the question and keeps its id."""
import socket
import struct

import labsvc

GROUP, PORT = '224.0.0.251', 5353
T_A, T_PTR, T_ANY, C_IN = 1, 12, 255, 1

p = labsvc.parser(__doc__)
p.add_argument('--address', required=True, help='the host address, e.g. 198.18.0.60')
p.add_argument('--name', required=True, help='the host name, e.g. kitchen-speaker.local')
args = p.parse_args()
labsvc.start(args)

HOST = args.name.lower().rstrip('.')
REVERSE = '.'.join(reversed(args.address.split('.'))) + '.in-addr.arpa'


def read_name(msg, off):
    """Name at off (following compression pointers) and the offset behind it."""
    labels, end, hops = [], None, 0
    while True:
        n = msg[off]
        if n >= 0xC0:
            if end is None:
                end = off + 2
            off = ((n & 0x3F) << 8) | msg[off + 1]
            hops += 1
            if hops > 32:
                raise ValueError('pointer loop')
            continue
        off += 1
        if n == 0:
            break
        labels.append(msg[off:off + n].decode('latin-1'))
        off += n
    return '.'.join(labels), (end if end is not None else off)


class Writer:
    """Builds a message, compressing every name against what is written."""

    def __init__(self):
        self.buf = bytearray()
        self.seen = {}

    def name(self, name):
        labels = name.split('.')
        for i in range(len(labels)):
            key = '.'.join(labels[i:]).lower()
            if key in self.seen:
                self.buf += struct.pack('!H', 0xC000 | self.seen[key])
                return
            if len(self.buf) < 0x3FFF:
                self.seen[key] = len(self.buf)
            raw = labels[i].encode('latin-1')
            self.buf += bytes([len(raw)]) + raw
        self.buf += b'\0'

    def record(self, name, rtype, rclass, ttl, rdata_fn):
        self.name(name)
        self.buf += struct.pack('!HHI', rtype, rclass, ttl)
        at = len(self.buf)
        self.buf += b'\0\0'
        rdata_fn()
        struct.pack_into('!H', self.buf, at, len(self.buf) - at - 2)


def answers_for(qname, qtype):
    q = qname.lower().rstrip('.')
    out = []
    if q == REVERSE and qtype in (T_PTR, T_ANY):
        out.append(('ptr', REVERSE))
    if q == HOST and qtype in (T_A, T_ANY):
        out.append(('a', args.name))
    return out


def build_reply(qid, questions, answers, legacy):
    w = Writer()
    extra = []
    # Like common responders, a PTR answer carries the target's address record.
    if any(kind == 'ptr' for kind, _ in answers) and not any(kind == 'a' for kind, _ in answers):
        extra.append(('a', args.name))
    w.buf += struct.pack('!HHHHHH', qid if legacy else 0, 0x8400,
                         len(questions) if legacy else 0, len(answers), 0, len(extra))
    if legacy:
        for qname, qtype, qclass in questions:
            w.name(qname)
            w.buf += struct.pack('!HH', qtype, qclass & 0x7FFF)
    # Legacy replies: short TTL and no cache-flush bit (RFC 6762, 6.7).
    rclass = C_IN if legacy else C_IN | 0x8000
    for kind, owner in answers + extra:
        if kind == 'ptr':
            w.record(owner, T_PTR, rclass, 10 if legacy else 120, lambda: w.name(args.name))
        else:
            w.record(owner, T_A, rclass, 10 if legacy else 120,
                     lambda: w.buf.extend(socket.inet_aton(args.address)))
    return bytes(w.buf)


def handle(sock, msg, src):
    if len(msg) < 12:
        return
    qid, flags, qd = struct.unpack('!HHH', msg[:6])
    if flags & 0x8000 or (flags >> 11) & 0xF:  # a response, or not a standard query
        return
    questions, answers, off = [], [], 12
    for _ in range(qd):
        qname, off = read_name(msg, off)
        qtype, qclass = struct.unpack('!HH', msg[off:off + 4])
        off += 4
        questions.append((qname, qtype, qclass))
        if qclass & 0x7FFF in (C_IN, 255):
            answers += answers_for(qname, qtype)
    if not answers:
        return
    legacy = src[1] != PORT
    reply = build_reply(qid, questions, answers, legacy)
    sock.sendto(reply, src if legacy else (GROUP, PORT))


sock = labsvc.multicast_socket(GROUP, PORT, args.address)
sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 255)
sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 0)
labsvc.ready(args)
while True:
    msg, src = sock.recvfrom(9000)
    try:
        handle(sock, msg, src)
    except (ValueError, IndexError, struct.error, OSError):
        pass  # a malformed query gets no answer

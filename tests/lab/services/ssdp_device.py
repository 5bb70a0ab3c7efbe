#!/usr/bin/env python3
"""An SSDP responder for one UPnP root device: answers each M-SEARCH to
239.255.255.250:1900 with unicast replies to the sender's address and port
(one per matching search target and LOCATION) and logs "address:port" of
every M-SEARCH it receives. Replies go out at once, not after a random MX
delay. --pad makes each reply a datagram of about that many bytes."""
import email.utils

import labsvc

GROUP, PORT = '239.255.255.250', 1900
DEVICE_TYPE = 'urn:schemas-upnp-org:device:MediaRenderer:1'

p = labsvc.parser(__doc__)
p.add_argument('--address', required=True)
p.add_argument('--location', action='append', required=True)
p.add_argument('--uuid', default='uuid:4d696e69-4c61-6241-7564-696f00000080')
p.add_argument('--pad', type=int, default=0)
p.add_argument('--log')
args = p.parse_args()
labsvc.start(args)
UUID = args.uuid


def headers_of(text):
    out = {}
    for line in text.split('\n')[1:]:
        key, sep, value = line.partition(':')
        if sep:
            out[key.strip().upper()] = value.strip()
    return out


def targets_for(st):
    if st == 'ssdp:all':
        return ['upnp:rootdevice', UUID, DEVICE_TYPE]
    return [st] if st in ('upnp:rootdevice', UUID, DEVICE_TYPE) else []


def reply(st, location):
    usn = UUID if st == UUID else UUID + '::' + st
    lines = ['HTTP/1.1 200 OK',
             'CACHE-CONTROL: max-age=1800',
             'DATE: ' + email.utils.formatdate(usegmt=True),
             'EXT:',
             'LOCATION: ' + location,
             'SERVER: Linux/6.1 UPnP/1.0 LabAudio/1.0',
             'ST: ' + st,
             'USN: ' + usn]
    size = len('\r\n'.join(lines)) + 4
    if args.pad > size + 16:
        lines.append('X-PAD: ' + 'p' * (args.pad - size - 9))
    return '\r\n'.join(lines + ['', '']).encode('latin-1')


sock = labsvc.multicast_socket(GROUP, PORT, args.address)
labsvc.ready(args)
while True:
    data, src = sock.recvfrom(9000)
    text = data.decode('latin-1').replace('\r', '')
    if not text.upper().startswith('M-SEARCH '):
        continue
    if args.log:
        labsvc.append_line(args.log, '%s:%d' % src)
    h = headers_of(text)
    if h.get('MAN', '').strip('"') != 'ssdp:discover':
        continue
    for st in targets_for(h.get('ST', '')):
        for location in args.location:
            try:
                sock.sendto(reply(st, location), src)
            except OSError:
                pass

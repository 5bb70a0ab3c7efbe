#!/usr/bin/env python3
"""Records every UDP datagram it receives (broadcasts included) as one line
"<length> <lowercase hex of payload>"."""
import socket

import labsvc

p = labsvc.parser(__doc__)
p.add_argument('--port', type=int, required=True)
p.add_argument('--log', required=True)
args = p.parse_args()
labsvc.start(args)

sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
sock.bind(('0.0.0.0', args.port))
labsvc.ready(args)
while True:
    data, _ = sock.recvfrom(65535)
    labsvc.append_line(args.log, '%d %s' % (len(data), data.hex()))

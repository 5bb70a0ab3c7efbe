#!/usr/bin/env python3
"""A hostile web server: answers every request with "200 OK" and a chunked
body that never ends (64 KiB chunks, as fast as the client takes them) until
the client closes the connection, at most --hold seconds. Logs each finished
connection as "address:port bytes-sent"."""
import socket
import threading
import time

import labsvc

p = labsvc.parser(__doc__)
p.add_argument('--port', type=int, required=True)
p.add_argument('--hold', type=float, default=120)
p.add_argument('--log', required=True)
args = p.parse_args()
labsvc.start(args)

HEAD = (b'HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset="utf-8"\r\n'
        b'Transfer-Encoding: chunked\r\n\r\n')
BODY = b'<root><device><friendlyName>' + b'x' * (64 * 1024 - 28)
CHUNK = b'%x\r\n' % len(BODY) + BODY + b'\r\n'


def serve(conn, peer):
    sent = 0
    end = time.monotonic() + args.hold
    try:
        conn.settimeout(5)
        head = b''
        while b'\r\n\r\n' not in head and len(head) < 16384:
            data = conn.recv(4096)
            if not data:
                return
            head += data
        conn.settimeout(args.hold)
        conn.sendall(HEAD)
        while time.monotonic() < end:
            conn.sendall(CHUNK)
            sent += len(CHUNK)
    except OSError:
        pass
    finally:
        conn.close()
        labsvc.append_line(args.log, '%s:%d %d' % (peer[0], peer[1], sent))


srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(('0.0.0.0', args.port))
srv.listen(128)
labsvc.ready(args)
while True:
    conn, peer = srv.accept()
    threading.Thread(target=serve, args=(conn, peer), daemon=True).start()

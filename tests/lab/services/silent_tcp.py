#!/usr/bin/env python3
"""Accepts TCP connections and never sends a byte: each connection is held
until the client closes it, at most --hold seconds."""
import socket
import threading
import time

import labsvc

p = labsvc.parser(__doc__)
p.add_argument('--port', type=int, required=True)
p.add_argument('--hold', type=float, default=60)
args = p.parse_args()
labsvc.start(args)


def hold(conn):
    end = time.monotonic() + args.hold
    try:
        while True:
            left = end - time.monotonic()
            if left <= 0:
                break
            conn.settimeout(left)
            if not conn.recv(4096):
                break
    except OSError:
        pass
    finally:
        conn.close()


srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(('0.0.0.0', args.port))
srv.listen(128)
labsvc.ready(args)
while True:
    conn, _ = srv.accept()
    threading.Thread(target=hold, args=(conn,), daemon=True).start()

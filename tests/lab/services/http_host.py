#!/usr/bin/env python3
"""A small HTTP/1.1 server for one lab host: fixed routes, CR LF line ends,
one response per connection, then close."""
import email.utils
import socket
import socketserver

import labsvc

p = labsvc.parser(__doc__)
p.add_argument('--port', type=int, required=True)
p.add_argument('--server', help='Server header value; no header when absent')
p.add_argument('--page', nargs=2, action='append', default=[], metavar=('PATH', 'TITLE'),
               help='an HTML page with this title')
p.add_argument('--redirect', nargs=2, action='append', default=[], metavar=('PATH', 'LOCATION'),
               help='302 Found to LOCATION')
p.add_argument('--file', nargs=2, action='append', default=[], metavar=('PATH', 'FILE'),
               help='serve FILE (XML or HTML)')
args = p.parse_args()
labsvc.start(args)

routes = {}
for path, title in args.page:
    body = ('<!DOCTYPE html>\r\n<html><head><meta charset="utf-8">'
            '<title>%s</title></head>\r\n<body><h1>%s</h1></body></html>\r\n' % (title, title))
    routes[path] = ('200 OK', [('Content-Type', 'text/html; charset=utf-8')], body.encode())
for path, location in args.redirect:
    routes[path] = ('302 Found', [('Location', location), ('Content-Type', 'text/plain')],
                    b'302: Found\r\n')
for path, name in args.file:
    with open(name, 'rb') as f:
        data = f.read()
    kind = 'text/xml; charset="utf-8"' if name.endswith('.xml') else 'text/html; charset=utf-8'
    routes[path] = ('200 OK', [('Content-Type', kind)], data)
NOT_FOUND = ('404 Not Found', [('Content-Type', 'text/plain')], b'404: Not Found\r\n')


def read_head(conn):
    conn.settimeout(5)
    data = b''
    while b'\r\n\r\n' not in data and b'\n\n' not in data and len(data) < 16384:
        chunk = conn.recv(4096)
        if not chunk:
            break
        data += chunk
    return data


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        conn = self.request
        try:
            head = read_head(conn)
        except OSError:
            return
        first = head.split(b'\n', 1)[0].decode('latin-1').split()
        if len(first) < 2:
            return
        method, target = first[0], first[1].split('?', 1)[0]
        if method not in ('GET', 'HEAD'):
            status, headers, body = '405 Method Not Allowed', [('Allow', 'GET, HEAD')], b''
        else:
            status, headers, body = routes.get(target, NOT_FOUND)
        lines = ['HTTP/1.1 ' + status]
        if args.server:
            lines.append('Server: ' + args.server)
        lines.append('Date: ' + email.utils.formatdate(usegmt=True))
        lines += ['%s: %s' % h for h in headers]
        lines += ['Content-Length: %d' % len(body), 'Connection: close', '', '']
        out = '\r\n'.join(lines).encode('latin-1')
        if method != 'HEAD':
            out += body
        try:
            conn.sendall(out)
            conn.shutdown(socket.SHUT_WR)
        except OSError:
            pass


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True
    request_queue_size = 128


server = Server(('0.0.0.0', args.port), Handler)
labsvc.ready(args)
server.serve_forever()

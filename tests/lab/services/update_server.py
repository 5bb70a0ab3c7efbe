#!/usr/bin/env python3
"""An HTTPS update server (the program's update control file format) with a
test certificate: /dovevezover/update.txt offers version 2.1.0 of a small
package, current.txt the program's own 2.0.14, badsum.txt 2.1.0 with a
wrong SHA-256; the package is /dovevezover/dovevezover_2.1.0_all.deb (bytes
that are no real package). Each request is logged as "path status"."""
import hashlib
import http.server
import ssl

import labsvc

p = labsvc.parser(__doc__)
p.add_argument('--address', required=True)
p.add_argument('--port', type=int, default=443)
p.add_argument('--cert', required=True)
p.add_argument('--key', required=True)
p.add_argument('--log', required=True)
args = p.parse_args()
labsvc.start(args)

package = b'Do VE Vezover lab package: no real package, never installed.\n' * 512
digest = hashlib.sha256(package).hexdigest()
base = 'https://%s/dovevezover/' % args.address
pkg_url = base + 'dovevezover_2.1.0_all.deb'


def control(version, sha):
    return ('# Do VE Vezover update control file (lab)\n'
            'version: %s\npackage: %s\nsha256: %s\n'
            'notes: Shared folders from the log menu.\n'
            'notes: NetBIOS names for Windows PCs and Samba servers.\n' % (version, pkg_url, sha)).encode()


files = {
    '/dovevezover/update.txt': control('2.1.0', digest),
    '/dovevezover/current.txt': control('2.0.14', digest),
    '/dovevezover/badsum.txt': control('2.1.0', hashlib.sha256(b'other').hexdigest()),
    '/dovevezover/dovevezover_2.1.0_all.deb': package,
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    timeout = 10

    def do_GET(self):
        body = files.get(self.path)
        status = 200 if body is not None else 404
        body = body if body is not None else b'not here\n'
        self.send_response(status)
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Connection', 'close')
        self.end_headers()
        self.wfile.write(body)
        labsvc.append_line(args.log, '%s %d' % (self.path, status))

    def log_message(self, *a):
        pass


ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(args.cert, args.key)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, bounded, so a
        # client that never speaks holds up nobody else.
        request.settimeout(10)
        try:
            request = ctx.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            request.close()
            return
        super().finish_request(request, client_address)


srv = Server((args.address, args.port), Handler)
labsvc.ready(args)
srv.serve_forever()

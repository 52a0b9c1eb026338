#!/usr/bin/env python3
"""Serves the built page: 127.0.0.1 unless --lan (then every interface, and
the addresses a phone on the same network can open). A file with a .gz twin
goes out compressed to browsers that accept it."""
import argparse
import functools
import http.server
import os
import socket
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.pack': 'application/octet-stream'}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        gz = path + '.gz'
        if 'gzip' in self.headers.get('Accept-Encoding', '') and os.path.isfile(gz) and os.path.isfile(path):
            f = open(gz, 'rb')
            self.send_response(200)
            self.send_header('Content-Type', self.guess_type(path))
            self.send_header('Content-Encoding', 'gzip')
            self.send_header('Content-Length', str(os.fstat(f.fileno()).st_size))
            self.send_header('Cache-Control', 'no-cache')
            self.end_headers()
            return f
        return super().send_head()

    def end_headers(self):
        if not any(h.lower().startswith(b'cache-control') for h in getattr(self, '_headers_buffer', [])):
            self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get('KB_WEB_QUIET') != '1':
            super().log_message(fmt, *args)


def lan_addresses():
    """This machine's addresses as seen from its network (no traffic is sent)."""
    found = set()
    try:
        for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET):
            found.add(info[4][0])
    except OSError:
        pass
    return sorted(a for a in found if not a.startswith('127.'))


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument('folder')
    ap.add_argument('--port', type=int, default=8080)
    ap.add_argument('--lan', action='store_true', help='listen on every interface, for a phone on the same network')
    a = ap.parse_args()
    host = '0.0.0.0' if a.lan else '127.0.0.1'
    handler = functools.partial(Handler, directory=a.folder)
    try:
        server = http.server.ThreadingHTTPServer((host, a.port), handler)
    except OSError as e:
        sys.exit(f"tools/web serve: cannot listen on {host}:{a.port}: {e.strerror} (--port N picks another)")
    port = server.server_address[1]
    print(f"serving {a.folder} on http://127.0.0.1:{port}/", flush=True)
    if a.lan:
        addrs = lan_addresses()
        for addr in addrs:
            print(f"  from a phone on the same network: http://{addr}:{port}/", flush=True)
        if not addrs:
            print("  from a phone: http://<this machine's address>:%d/ (see `ip addr`)" % port, flush=True)
    else:
        print(f"  for a phone on the same network: tools/web serve --lan (listens on every interface)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


main()

#!/usr/bin/env python3
"""A local HTTPS endpoint for the usage-report tests.

Listens on 127.0.0.1 (a free port, printed as the first line of stdout),
answers GET with 200 and POST as --post asks:
  ok      200, and the body is stored as post-<n>.txt in --out
  hang    the body is read and stored as hung-<n>.txt, then no answer ever
  <code>  that HTTP status (500, 302, ...) and nothing stored
"""
import argparse
import http.server
import itertools
import os
import ssl
import sys
import threading
import time

counter = itertools.count()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--post", default="ok")
    args = parser.parse_args()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def answer(self, code):
            self.send_response(code)
            if code in (301, 302, 307, 308):
                self.send_header("Location", "http://127.0.0.1:1/api/json")
            self.send_header("Content-Length", "0")
            self.end_headers()

        def do_GET(self):
            self.answer(200)

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            n = next(counter)
            kind = self.headers.get("Content-Type", "")
            if args.post == "hang":
                self.store("hung-%d.txt" % n, body, kind)
                while True:
                    time.sleep(3600)
            if args.post == "ok":
                self.store("post-%d.txt" % n, body, kind)
                self.answer(200)
            else:
                self.answer(int(args.post))

        def store(self, name, body, kind):
            tmp = os.path.join(args.out, "." + name)
            with open(tmp, "wb") as f:
                f.write(body)
            with open(tmp + ".type", "w") as f:
                f.write(kind)
            os.rename(tmp + ".type", os.path.join(args.out, name + ".type"))
            os.rename(tmp, os.path.join(args.out, name))

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # Ends with the test: stdin closes when the test's process object goes.
    sys.stdin.read()


if __name__ == "__main__":
    main()

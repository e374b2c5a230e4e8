"""A keep-alive HTTP/1.1 server on 127.0.0.1 for the HTTP client's tests.

Serves the files of a folder, answers 404 for anything else, and for paths under /stall/ sends a
header and part of the body, then goes quiet; under /slow/ it serves the rest of the path in pieces
with pauses between them; under /gzip/ and /deflate/ it serves it in that content coding, under
/chunked-gzip/ gzipped in chunks of a few hundred bytes, as a server that compresses as it sends
does; under
/once/ it serves it and then closes the connection, as a server does with an idle keep-alive
connection; under /drop/ it closes the connection without an answer. Every request's lines are appended to a log, with
the number of the connection that carried it. Prints its port on the first line of its output.
It stops by itself after a minute, and when its parent closes its input.
"""
import http.server
import os
import gzip
import socketserver
import sys
import threading
import zlib

ROOT, LOG = sys.argv[1], sys.argv[2]
LIFETIME_SECONDS = 60
STALL_SECONDS = 20
SLOW_PIECES = 4
SLOW_PAUSE_SECONDS = 0.05
CHUNK_BYTES = 300
CODINGS = {"gzip": gzip.compress, "deflate": zlib.compress}
connection_count = 0
count_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        global connection_count
        super().setup()
        with count_lock:
            connection_count += 1
            self.connection_number = connection_count

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(LOG, "a") as log:
            log.write(f"#{self.connection_number} {self.requestline}\n")
            for name, value in self.headers.items():
                log.write(f"{name}: {value}\n")
        if self.path.startswith("/stall/"):
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"x" * 1000)
            self.wfile.flush()
            threading.Event().wait(STALL_SECONDS)
            return
        if self.path.startswith("/drop/"):
            self.close_connection = True
            return
        slow = self.path.startswith("/slow/")
        once = self.path.startswith("/once/")
        chunked = self.path.startswith("/chunked-gzip/")
        coding = "gzip" if chunked else next(
            (c for c in CODINGS if self.path.startswith(f"/{c}/")), None)
        served = self.path
        if slow or coding or once:
            served = self.path[self.path.index("/", 1):]
        path = os.path.join(ROOT, served.lstrip("/"))
        if not os.path.isfile(path) or ".." in self.path:
            body = b"not here"
            self.send_response(404)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        if coding:
            body = CODINGS[coding](body)
            self.send_header("Content-Encoding", coding)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for at in range(0, len(body), CHUNK_BYTES):
                piece = body[at:at + CHUNK_BYTES]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
            return
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if not slow:
            self.wfile.write(body)
            self.close_connection = once
            return
        piece = -(-len(body) // SLOW_PIECES)
        for at in range(0, len(body), piece):
            self.wfile.write(body[at:at + piece])
            self.wfile.flush()
            threading.Event().wait(SLOW_PAUSE_SECONDS)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
# Ends when the test closes our input, or after the lifetime at the latest.
stopper = threading.Timer(LIFETIME_SECONDS, lambda: os._exit(0))
stopper.daemon = True
stopper.start()
sys.stdin.read()
os._exit(0)

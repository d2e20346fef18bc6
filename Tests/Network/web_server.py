"""An HTTP server that records what it receives."""

import base64
import hashlib
import threading
import time
from dataclasses import dataclass
from email.message import Message
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.request import parse_http_list, parse_keqv_list


@dataclass
class Request:
    method: str
    target: str
    headers: Message
    body: bytes


@dataclass
class Response:
    body: bytes = b"ok"
    status: int = 200
    headers: tuple = ()  # of (name, value), or of whole lines
    missing: int = 0  # bytes that are announced but never sent
    pauses: tuple = ()  # offsets in the body at which the server waits a little, so that it arrives in pieces


def basic_login(username, password):
    expected = "Basic " + base64.b64encode(f"{username}:{password}".encode()).decode()
    challenge = Response(b"", 401, [("WWW-Authenticate", 'Basic realm="r"')])
    return lambda request: Response() if request.headers["Authorization"] == expected else challenge


def digest_login(username, password):
    def md5(*parts):
        return hashlib.md5(":".join(parts).encode()).hexdigest()

    def respond(request):
        given = parse_keqv_list(parse_http_list(request.headers.get("Authorization", "").partition("Digest ")[2]))
        if given.get("response") == md5(md5(username, "r", password), "n", md5(request.method, request.target)):
            return Response()
        return Response(b"", 401, [("WWW-Authenticate", 'Digest realm="r", nonce="n"')])

    return respond


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def _serve(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        request = Request(self.command, self.path, self.headers, body)
        self.server.requests.append(request)
        route = self.server.routes.get(self.path.partition("?")[0], Response())
        response = route(request) if callable(route) else route

        self.send_response(response.status)
        for header in [*response.headers, ("Content-Length", len(response.body) + response.missing)]:
            if isinstance(header, str):  # a line as it stands
                self._headers_buffer.append(header.encode() + b"\r\n")
            else:
                self.send_header(*header)
        self.end_headers()
        for start, end in zip((0, *response.pauses), (*response.pauses, len(response.body))):
            if start:
                self.wfile.flush()
                time.sleep(0.05)
            self.wfile.write(response.body[start:end])
        self.close_connection |= response.missing > 0

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = _serve

    def log_message(self, *arguments):
        pass


class WebServer(ThreadingHTTPServer):
    """Serves inside a `with`. `routes` maps a path to a Response, or to a function from a Request to one."""

    request_queue_size = 64

    def __init__(self, tls_context=None):
        super().__init__(("127.0.0.1", 0), _Handler)
        if tls_context:
            self.socket = tls_context.wrap_socket(self.socket, server_side=True)
        self.url = f"{'https' if tls_context else 'http'}://127.0.0.1:{self.server_port}"
        self.routes = {}
        self.requests = []

    def __enter__(self):
        threading.Thread(target=self.serve_forever, args=[0.01]).start()
        return self

    def __exit__(self, *exception):
        self.shutdown()
        self.server_close()

    def route(self, path, response):
        """Gives the address that now has this response."""
        self.routes[path] = response
        return self.url + path

    @property
    def last(self):
        return self.requests[-1]

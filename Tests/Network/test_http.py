import email
import email.policy
import os
import subprocess

import pytest

from qv_host import Outcome
from web_server import Response, basic_login, digest_login


def test_each_function_sends_its_method_and_body(qv, web, binary_file):
    data = binary_file.read_bytes()
    for function, arguments, method, body in [
        ("QV_HTTP_GET", [], "GET", b""),
        ("QV_HTTP_DELETE", [], "DELETE", b""),
        ("QV_HTTP_POST", ["a=1&b=é"], "POST", "a=1&b=é".encode()),
        ("QV_HTTP_POST", [""], "POST", b""),
        ("QV_HTTP_POST", [f"@{binary_file}"], "POST", data),
        ("QV_HTTP_PATCH", ["{}"], "PATCH", b"{}"),
        ("QV_HTTP_PATCH", [""], "PATCH", b""),
        ("QV_HTTP_PUTFile", [binary_file], "PUT", data),
        ("QV_HTTP_PUTData", [qv.container(binary_file)], "PUT", data),
        ("QV_HTTP_PUTData", [""], "PUT", b""),
    ]:
        assert qv(function, web.url + "/a?b", *arguments) == "ok"
        assert (web.last.method, web.last.target, web.last.body) == (method, "/a?b", body), function
    assert web.last.headers["User-Agent"] == "libcurl-agent-quil-vane-plugin/4.1.4"


def test_a_body_becomes_a_container_or_text(qv, web):
    url = web.route("/utf16", Response("é".encode("utf-16")))
    container = {"FNAM": b"a.txt", "FILE": "é".encode("utf-16")}
    assert qv("QV_HTTP_GET", url, "a.txt") == qv("QV_HTTP_POST", url, "", "", "", "a.txt") == container
    assert qv("QV_HTTP_GET", url) == qv("QV_HTTP_POST", url, "") == "é"
    assert qv.attempt("QV_HTTP_DELETE", url) == Outcome(10100, None)  # It converts nothing.


def test_an_error_status_is_a_response_like_any_other(qv, web):
    headers = [("Content-Type", "text/html"), ("Set-Cookie", "a=1"), ("Set-Cookie", "b=2")]
    assert qv("QV_HTTP_GET", web.route("/gone", Response(b"gone", 404, headers))) == "gone"
    assert qv("QV_HTTP_ResponseCode") == 404
    assert qv("QV_HTTP_ResponseHeaders").startswith("HTTP/1.1 404 Not Found\r\n")
    for name, value in [("Content-Type", "text/html"), ("content-type", "Content-Type: text/html"),
                        ("Set-Cookie", "a=1\rb=2"), ("Content", ""), ("", "")]:
        assert qv("QV_HTTP_ResponseHeaders", name) == value


def test_a_header_is_found_with_or_without_blanks_after_its_colon(qv, web):
    lines = ["X-Colon:nospace", "X-Tab:\tvalue", "X-Blanks:   three", "X-Colonel: other", "x-lower:whole"]
    url = web.route("/headers", Response(headers=lines))
    qv("QV_HTTP_GET", url)
    for name in ["X-Colon", "X-Tab", "X-Blanks", "X-Colonel", "X-Col"]:
        curl = subprocess.run(["curl", "--silent", "--noproxy", "*", "--output", "/dev/null",
                               "--write-out", f"%header{{{name}}}", url], capture_output=True, text=True, check=True)
        assert qv("QV_HTTP_ResponseHeaders", name) == curl.stdout, name
    assert qv("QV_HTTP_ResponseHeaders", "X-Lower") == "x-lower:whole"


def test_a_failed_transfer_leaves_its_code_and_no_response(qv, web):
    cut = web.route("/cut", Response(missing=1))
    for function, arguments, value in [("QV_HTTP_GET", [], ""), ("QV_HTTP_DELETE", [], ""),
                                       ("QV_HTTP_POST", ["a"], None), ("QV_HTTP_PUTData", ["a"], None)]:
        qv("QV_HTTP_GET", web.url)
        assert qv.attempt(function, cut, *arguments) == Outcome(18, value)
        assert qv.trace().count("<= Recv header, 17 bytes (0x11)\n0000: HTTP/1.1 200 OK\n") == 1
        assert qv.evaluate("QV_GetLastError") == (0, 18)  # Reading the trace has left it alone.
        assert qv("QV_HTTP_ResponseCode") == 0
        assert qv("QV_HTTP_ResponseHeaders") == ""


@pytest.mark.parametrize("login", [basic_login, digest_login])
def test_a_body_is_sent_again_with_the_login(qv, web, binary_file, tmp_path, login):
    url = web.route("/private", login("jo", "sé:same"))
    data = binary_file.read_bytes()
    for function, arguments, body in [
        ("QV_HTTP_GET", [""], b""),
        ("QV_HTTP_GET_File", [tmp_path / "out"], b""),
        ("QV_HTTP_DELETE", [], b""),
        ("QV_HTTP_POST", [f"@{binary_file}"], data),
        ("QV_HTTP_PUTFile", [binary_file], data),
        ("QV_HTTP_PUTData", [qv.container(binary_file)], data),
    ]:
        qv(function, url, *arguments, "jo", "sé:same")
        assert (qv("QV_HTTP_ResponseCode"), web.last.body) == (200, body), function
    assert "Authorization:*****" in qv.trace()

    qv("QV_HTTP_GET", url, "", "", "sé:same")
    assert (qv("QV_HTTP_ResponseCode"), web.last.headers["Authorization"]) == (401, None)


def test_redirects_are_followed_on_request_without_showing_the_password(qv, web):
    web.route("/new", basic_login("jo", "sesame"))
    url = web.route("/old", Response(b"moved", 307, [("Location", "/new")])).replace("//", "//jo:sesame@")
    assert qv("QV_HTTP_PUTData", url, "data") == "moved"

    qv.set_options(FOLLOWLOCATION=1)
    assert qv("QV_HTTP_PUTData", url, "data") == "ok"
    assert (web.last.target, web.last.body) == ("/new", b"data")
    assert qv("QV_HTTP_ResponseHeaders", "Content-Length") == "5\r2"
    assert "jo:******@" in qv.trace() and "sesame" not in qv.trace()


def test_a_form_with_a_file_is_multipart(qv, web, binary_file):
    qv("QV_HTTP_POST", web.url, f"a=1=2&key=QQ==&bare&f=@{binary_file}")
    header = f"Content-Type: {web.last.headers['Content-Type']}\r\n\r\n".encode()
    parts = email.message_from_bytes(header + web.last.body, policy=email.policy.HTTP).iter_parts()
    assert [(part["Content-Disposition"].params["name"], part.get_filename(), part.get_payload(decode=True))
            for part in parts] == [("a", None, b"1=2"), ("key", None, b"QQ=="), ("bare", None, b""),
                                   ("f", "data.bin", binary_file.read_bytes())]


def test_nothing_is_sent_for_a_file_that_cannot_be_read(qv, web, tmp_path):
    os.mkfifo(tmp_path / "pipe")
    for path in [tmp_path / "missing", tmp_path, tmp_path / "pipe", "-", ""]:
        assert qv.error_of("QV_HTTP_PUTFile", web.url, path) == 17
        assert qv.error_of("QV_HTTP_POST", web.url, f"@{path}") == -1
        assert qv.error_of("QV_HTTP_POST", web.url, f"f=@{path}") == 26
    assert qv.error_of("QV_HTTP_PUTFile", web.url, "x" * 300) == 36
    assert web.requests == []


def test_delete_refuses_a_protocol_that_would_only_fetch(qv, binary_file):
    assert qv.attempt("QV_HTTP_DELETE", binary_file.as_uri()) == Outcome(1, "")


def test_a_line_break_in_a_login_begins_no_header(qv, web):
    url = web.route("/private", digest_login("jo", "x"))
    for login in [("jo\r\nX-A: 1", "x"), ("jo", "x\nDELE a")]:
        assert qv.error_of("QV_HTTP_GET", url, "", *login) == 22
        qv("QV_HTTP_SetProxy", web.url, "", *login)
        assert qv.error_of("QV_HTTP_GET", url) == 22
        qv("QV_HTTP_SetProxy", "")
    assert web.requests == []
    assert qv("QV_HTTP_GET", url, "", "jo\r", "x\r\n") == "ok"


def test_a_file_is_replaced_only_by_a_complete_download(qv, web, nowhere, binary_file):
    old = binary_file.read_bytes()
    for url, error in [(nowhere, 7), (web.route("/cut", Response(missing=1)), 18)]:
        assert qv.error_of("QV_HTTP_GET_File", url, binary_file) == error
        assert binary_file.read_bytes() == old
    for body in [old * 2, b""]:
        assert qv("QV_HTTP_GET_File", web.route("/new", Response(body)), binary_file) is None
        assert binary_file.read_bytes() == body
    assert list(binary_file.parent.iterdir()) == [binary_file]


def test_a_download_that_cannot_be_stored_fails(qv, web, tmp_path):
    assert qv.error_of("QV_HTTP_GET_File", web.url, tmp_path / "missing/file") == 23
    assert web.requests == []
    assert qv.error_of("QV_HTTP_GET_File", web.url, "/dev/full") == 23
    assert qv("QV_HTTP_ResponseCode") == 0


def test_a_custom_header_goes_as_curl_sends_it(qv, web):
    def received():
        return sorted((name, value) for name, value in web.last.headers.items() if name != "User-Agent")

    # A name that holds a colon or a semicolon is a whole line, and a bare name with an empty value an empty header.
    for name, value, line in [("X-Request-Id", "", "X-Request-Id;"), ("X-Request-Id", "1", "X-Request-Id: 1"),
                              ("X-Token: abc123", "", "X-Token: abc123"), ("X-Empty;", "", "X-Empty;"),
                              ("Content-Type: application/json", "", "Content-Type: application/json"),
                              ("Accept:", "", "Accept:")]:
        subprocess.run(["curl", "--silent", "--noproxy", "*", "--output", "/dev/null", "--header", line, web.url],
                       check=True)
        expected = received()
        qv("QV_HTTP_SetCustomHeader", name, value)
        qv("QV_HTTP_GET", web.url)
        assert received() == expected, line


def test_custom_headers_serve_the_next_transfer_that_can_be_built(qv, web, nowhere):
    def sent():
        qv("QV_HTTP_GET", web.url)
        return {name: value for name, value in web.last.headers.items() if name.startswith("X-")}

    assert qv("QV_HTTP_SetCustomHeader", "X-Kept\r", "1\r\n") == 0
    qv("QV_HTTP_SetCustomHeader", "X-Removed", "2")
    qv("QV_HTTP_SetCustomHeader", "X-Removed\n")
    qv("QV_SMTPSetHeader", "X-Mail", "3")
    for function in ["QV_HTTP_SetCustomHeader", "QV_SMTPSetHeader"]:
        for name, value in [("X-Kept", "a\r\nX-Injected: b"), ("X-Kept", "\ra"), ("X-A: a\nX-B", "b")]:
            assert qv.attempt(function, name, value) == Outcome(22, 22)
    assert qv.error_of("QV_HTTP_POST", web.url, "@") == -1
    assert sent() == {"X-Kept": "1"}
    assert sent() == {}

    for use_up in [("QV_HTTP_GET", nowhere), ("QV_HTTP_SetCustomHeader",)]:
        qv("QV_HTTP_SetCustomHeader", "X-A", "1")
        qv.attempt(*use_up)
        assert sent() == {}

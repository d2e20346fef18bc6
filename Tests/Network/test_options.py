import re
import signal
from pathlib import Path

import pytest

from qv_host import Calculation, Host, Outcome
from web_server import Response, basic_login


def test_options_are_kept_under_their_names_as_typed(qv, web):
    def agent():
        qv("QV_HTTP_GET", web.url)
        return web.last.headers["User-Agent"]

    qv("QV_CurlSetOption", "curlopt_useragent", "lower")
    qv.set_options(USERAGENT="upper")
    qv("QV_CurlSetOption", "QV_CURLOPT_FORCE_STARTTLS", 1)
    assert agent() == agent() == "lower"
    assert qv.error_of("QV_CurlSetOption", "Curlopt_UserAgent") == 401
    qv("QV_CurlSetOption", "curlopt_useragent")
    assert agent() == "upper"
    qv("QV_CurlSetOption")
    assert agent().startswith("libcurl-agent")


def test_unknown_and_unsettable_names_are_refused(qv):
    for name, error in [("TIMEOUT", 11), ("CURLOPT_EXPECT_100_TIMEOUT_MS", 11), ("CURLOPT_SSL_ENABLE_NPN", 11),
                        ("CURLOPT_SSL_ENABLE_ALPN", 11), ("", 11), ("CURLOPT_URL", 13000),
                        ("CURLOPT_FAILONERROR", 13000), ("CURLOPT_POSTFIELDS", 13000), ("CURLMOPT_PIPELINING", 13000)]:
        assert qv.error_of("QV_CurlSetOption", name, 1) == error, name
        assert qv.error_of("QV_CurlSetOption", name) == 401


def test_a_line_break_in_a_value_begins_no_header_or_command(qv, web):
    qv.set_options(USERAGENT="agent\r\n")
    for name in ["USERAGENT", "MAIL_AUTH", "USERPWD"]:
        assert qv.error_of("QV_CurlSetOption", "CURLOPT_" + name, "a\r\nX-A: 1") == 22, name
    qv("QV_HTTP_GET", web.url)
    assert (web.last.headers["User-Agent"], web.last.headers["Accept"]) == ("agent", "*/*")  # No early empty line.


def test_values_are_read_by_the_type_of_the_option(qv, web):
    url = web.route("/private", basic_login("jo", "x"))
    for method, status in [("CURLAUTH_BASIC", 200), ("CURLAUTH_ANYSAFE", 401), (" 3", 200), (2, 401)]:
        qv.set_options(HTTPAUTH=method)
        qv("QV_HTTP_GET", url, "", "jo", "x")
        assert qv("QV_HTTP_ResponseCode") == status, method
    for limit, error in [(1.9, 63), (2, 0), (2**32 + 1, 0), (Calculation("9" * 30), 0), (-2.5, -1)]:
        qv.set_options(MAXFILESIZE_LARGE=limit)
        assert qv.error_of("QV_HTTP_GET", web.url) == error, limit


def test_a_value_that_libcurl_refuses_empties_only_the_trace(qv, web):
    qv("QV_HTTP_GET", web.url)
    qv.set_options(TIMEOUT=-1)
    assert qv.attempt("QV_HTTP_GET", web.url) == Outcome(-1, None)
    assert (qv("QV_HTTP_ResponseCode"), qv.trace(), len(web.requests)) == (200, "", 1)


@pytest.mark.parametrize("options, body, sent", [
    ({"POSTFIELDSIZE": 2}, "abc", ("POST", b"ab")),
    ({"POSTFIELDSIZE": -1}, "abc", ("POST", b"abc")),
    ({"POSTFIELDSIZE": 4}, "abc", None),
    ({"POSTFIELDSIZE_LARGE": 2**32}, "abc", None),
    ({"POSTFIELDSIZE": 4, "POST": 1}, None, None),
    ({"POSTFIELDSIZE": 4, "COPYPOSTFIELDS": "x"}, "abcd", None),
    ({"COPYPOSTFIELDS": "x"}, "a" * 1000, ("POST", b"x")),
    ({"COPYPOSTFIELDS": "a\rb\n"}, None, ("POST", b"a\rb\n")),
    ({"POST": 1}, None, ("POST", b"")),
    ({"POST": 1}, "abc", ("POST", b"abc")),
    ({"PUT": 1}, None, ("PUT", b"")),
    ({"UPLOAD": 1, "INFILESIZE": 10}, None, ("PUT", b"")),
    ({"UPLOAD": 1}, "abc", ("PUT", b"abc")),
])
def test_options_send_nothing_but_the_body(qv, web, options, body, sent):
    url = web.route("/private", basic_login("jo", "x"))
    qv.set_options(**options)
    error = qv.error_of("QV_HTTP_POST" if body else "QV_HTTP_GET", url, body or "", "jo", "x")
    expected = (0, [sent, sent]) if sent else (-1, [])
    assert (error, [(request.method, request.body) for request in web.requests]) == expected


def test_the_post_option_keeps_a_form(qv, web, binary_file):
    qv.set_options(POST=1)
    qv("QV_HTTP_POST", web.url, f"f=@{binary_file}")
    assert binary_file.read_bytes() in web.last.body


@pytest.mark.parametrize("option", ["COOKIEFILE", "COOKIEJAR"])
def test_a_dash_gives_cookies_without_the_standard_streams(qv, web, option):
    qv.set_options(FOLLOWLOCATION=1, **{option: "-"})
    qv("QV_HTTP_GET", web.route("/in", Response(b"", 302, [("Set-Cookie", "a=1"), ("Location", "/")])))
    assert web.last.headers["Cookie"] == "a=1"


def test_sigpipe_is_blocked_during_a_transfer_and_its_handler_left_alone(qv, web):
    def sigpipe():
        masks = re.findall(r"Sig(Blk|Ign|Cgt):\s*(\w+)", Path(f"/proc/{qv.process.pid}/status").read_text())
        return " ".join(name for name, mask in masks if int(mask, 16) >> (signal.SIGPIPE - 1) & 1)

    qv.set_options(NOSIGNAL=0)
    before = sigpipe()
    assert qv("QV_HTTP_GET", web.route("/", lambda request: Response(sigpipe().encode()))) == "Blk"
    assert sigpipe() == before


def test_progress_reports_end_a_download_except_on_a_server(qv, web):
    url = web.route("/unfinished", Response(missing=1))
    qv.set_options(NOPROGRESS=0)
    assert qv.attempt("QV_HTTP_GET", url) == Outcome(42, None)
    assert qv.attempt("QV_HTTP_GET", web.url) == Outcome(42, None)
    assert qv("QV_HTTP_PUTData", web.route("/quiet", Response(b"")), "data") == ""
    with Host("--server") as server:
        server.set_options(NOPROGRESS=0)
        assert server.error_of("QV_HTTP_GET", url) == 18

import subprocess

import servers
from web_server import WebServer


def test_a_certificate_must_be_trusted_and_name_the_host(qv, authority):
    with WebServer(authority.server_context()) as web:
        other_name = web.url.replace("127.0.0.1", "localhost")
        assert qv.error_of("QV_HTTP_GET", web.url) == 60
        qv.set_options(CAINFO=authority.certificate)
        assert qv("QV_HTTP_GET", web.url) == "ok"
        assert qv.error_of("QV_HTTP_GET", other_name) == 60
        qv("QV_CurlSetOption")
        qv.set_options(SSL_VERIFYPEER=0, SSL_VERIFYHOST=0)
        assert qv("QV_HTTP_GET", other_name) == "ok"


def test_nobody_is_prompted_for_the_password_of_a_key(qv, authority, tmp_path):
    key = tmp_path / "locked.key"
    subprocess.run(["openssl", "pkey", "-in", authority.server_key, "-aes128", "-passout", "pass:sesame", "-out", key],
                   check=True)
    with WebServer(authority.server_context()) as web:
        qv.set_options(CAINFO=authority.certificate, SSLCERT=authority.server_certificate, SSLKEY=key)
        assert qv.error_of("QV_HTTP_GET", web.url) == 58
        qv.set_options(KEYPASSWD="sesame")
        assert qv("QV_HTTP_GET", web.url) == "ok"


def test_the_trace_of_http2_shows_no_token(qv, authority):
    with servers.http2_server(authority) as server:
        (server.folder / "page").write_text("two")
        qv.set_options(CAINFO=authority.certificate)
        for token in ["sesame", "sesame]" * 500]:
            qv("QV_HTTP_SetCustomHeader", "Authorization", "Bearer " + token)
            assert qv("QV_HTTP_GET", server.url + "/page") == "two"
            assert qv("QV_HTTP_ResponseHeaders").startswith("HTTP/2 200")
            assert "[authorization:***" in qv.trace() and "sesame" not in qv.trace()
        qv("QV_HTTP_SetCustomHeader", "Authorization ", "Bearer sesame")  # a name that HTTP/2 refuses
        qv.attempt("QV_HTTP_GET", server.url + "/page")
        assert "[authorization :***" in qv.trace() and "sesame" not in qv.trace()


def test_the_trace_shows_no_token_that_tls_hands_on_in_two_pieces(qv, authority):
    token = "sesame" * 100
    with WebServer(authority.server_context()) as web:
        qv.set_options(CAINFO=authority.certificate, REFERER="r" * 65_300)  # The token then spans 64 KiB.
        qv("QV_HTTP_SetCustomHeader", "Authorization", "Bearer " + token)
        qv("QV_HTTP_GET", web.url)
        assert web.last.headers["Authorization"] == "Bearer " + token
        assert qv.trace().count("=> Send header, 65536 bytes") == 1 and "sesame" not in qv.trace()


def test_a_proxy_serves_until_it_is_changed(qv, web, proxy):
    assert qv("QV_HTTP_SetProxy", "127.0.0.1", proxy.port, servers.USERNAME, servers.PASSWORD) == 0
    for _ in range(2):
        assert qv("QV_HTTP_GET", web.url) == "ok"
        assert "tinyproxy" in web.last.headers["Via"]
    assert "Proxy-Authorization:***" in qv.trace()

    qv("QV_HTTP_SetProxy", proxy.url)
    qv("QV_HTTP_GET", web.url)
    assert qv("QV_HTTP_ResponseCode") == 401  # How tinyproxy refuses a login.

    qv("QV_HTTP_SetProxy", "")
    qv("QV_HTTP_GET", web.url)
    assert web.last.headers["Via"] is None

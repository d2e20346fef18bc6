import json
import re
import subprocess
import time

from qv_host import Host, Outcome
from web_server import Response


def in_order(members):
    assert members == sorted(members, key=lambda member: member[0].encode())
    return dict(members)


def report(qv):
    return json.loads(qv("QV_DebugInformation"), object_pairs_hook=in_order)


def test_the_report_shows_the_threads_state_and_clears_its_error(web):
    with Host("--server") as qv:
        qv("QV_HTTP_GET", web.url)
        qv("QV_SetTextEncoding", "ISO-8859-1")
        for step, calculation in [(2, "1 + 1"), (1, "1 + 1"), (3, '"é"')]:
            qv("QV_ScriptStepInstall", f"Step {step}", "<PluginStep/>", step, "", calculation)
        qv("QV_SMTPServer", "mail.example.org", 25, "jo", "open-sesame")
        qv("QV_HTTP_SetProxy", "jo:hidden@proxy.example.org")
        for arguments in [("/a.txt",), ("/b.txt",), ("/c.png", "image/png")]:
            qv("QV_SMTPAddAttachment", *arguments)
        qv("QV_SMTPSetHeader", "X-Mail", "1")
        for name in ["AUTHORIZATION", "proxy-authorization", "X-Web"]:
            qv("QV_HTTP_SetCustomHeader", name, "Basic abc")
        qv("QV_HTTP_SetCustomHeader", "Authorization: Basic abc", "")  # a whole line
        passwords = ["userpwd", "PROXYUSERPWD", "PASSWORD", "PROXYPASSWORD", "TLSAUTH_PASSWORD", "KEYPASSWD"]
        qv.set_options(TIMEOUT=5, USERAGENT="agent", PROXY="http://jo:hidden@proxy")
        qv.set_options(**dict.fromkeys(passwords, "jo:hidden"))
        trace, headers = qv("QV_CurlTrace"), qv("QV_HTTP_ResponseHeaders")
        assert qv.error_of("QV_CurlSetOption", "CURLOPT_PORT") == 401
        found = report(qv)

    assert abs(time.mktime(time.strptime(found.pop("Date"))) - time.time()) < 7200
    host = found.pop("FileMaker Information")
    assert (host["Application"], host["File ID"], type(host["Session ID"]), type(host["Version"])) == (3, 1, int, str)
    assert found == {
        "Plugin Information": {"Auto Update Version": "04010404", "Version": "4.1.4"},
        "Text Encoding": "ISO-8859-1",
        "Last Error": 401,
        "Last DDL Error": 0,
        "Script Steps": {"1 + 1": 2, '"é"': 3},
        "Curl Information": {
            "HTTP Response Code": 200,
            "HTTP Response Headers": headers,
            "Trace": trace,
            "SMTP Server Information": {
                "Server": "mail.example.org", "Port": "25", "Username": "jo", "Password": "op*******me"},
            "HTTP Proxy Information": {
                "Server": "jo:******@proxy.example.org", "Port": "", "Username": "", "Password": ""},
            "OAuth Information": {},
            "SMTP Attachments": {"application/octet-stream": "/b.txt", "image/png": "/c.png"},
            "Curl Options": {"CURLOPT_TIMEOUT": "", "CURLOPT_USERAGENT": "agent",
                             "CURLOPT_PROXY": "http://jo:******@proxy",
                             **{"CURLOPT_" + name: "jo*****en" for name in passwords}},
            "Custom HTTP Headers": {
                "AUTHORIZATION": "Ba*****bc", "proxy-authorization": "Ba*****bc", "X-Web": "Basic abc",
                "Authorization: Ba*****bc": ""},
            "Custom SMTP Headers": {"X-Mail": "1"},
        },
    }


def test_the_trace_masks_each_login_header_that_the_report_masks(qv, web):
    secret = "Zq9sekret77"
    for name, value, line in [
        ("Authorization : Basic " + secret, "", "Authorization : Basic " + secret),
        ("Authorization\t: Basic " + secret, "", "Authorization\t: Basic " + secret),
        (" Authorization: Basic " + secret, "", " Authorization: Basic " + secret),
        ("proxy-authorization : Basic " + secret, "", "proxy-authorization : Basic " + secret),
        ("Authorization ", "Basic " + secret, "Authorization : Basic " + secret),
    ]:
        curl = subprocess.run(["curl", "--silent", "--noproxy", "*", "--output", "/dev/null", "--trace-ascii", "-",
                               "--header", line, web.url], capture_output=True, text=True, check=True)
        sent = next(text for text in re.findall("^[0-9a-f]{4}: (.*)$", curl.stdout, re.M) if secret in text)
        colon = sent.index(":") + 1
        qv("QV_HTTP_SetCustomHeader", name, value)
        assert secret not in json.dumps(report(qv)), repr(name)
        qv("QV_HTTP_GET", web.url)
        assert secret in web.last.headers.as_string()
        assert f": {sent[:colon]}{'*' * (len(sent) - colon)}\n" in qv.trace(), repr(name)
        assert secret not in json.dumps(report(qv)), repr(name)


def test_a_password_is_masked_by_its_characters(qv):
    for password, masked in [("abcd", "****"), ("abcde", "ab*de"), ("éàü", "***"), ("aé€€😀z", "aé**😀z")]:
        qv("QV_HTTP_SetProxy", "proxy", 1, "jo", password)
        assert report(qv)["Curl Information"]["HTTP Proxy Information"]["Password"] == masked


def test_a_report_that_would_not_be_utf_8_fails_without_a_result(qv, web):
    qv("QV_HTTP_GET", web.route("/odd", Response(headers=[("X-Odd", "caf\xe9")])))
    assert qv.attempt("QV_DebugInformation") == Outcome(10100, None)
    qv("QV_HTTP_GET", web.url)
    assert json.loads(qv("QV_DebugInformation"))["Curl Information"]["HTTP Response Code"] == 200

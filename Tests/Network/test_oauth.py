import json
import re
import subprocess
from urllib.parse import parse_qsl

import pytest
from oauthlib.common import Request
from oauthlib.oauth1.rfc5849 import signature

from qv_host import Outcome
from web_server import Response

EXCHANGE = "QV_OAuthRequestAccessToken_Deprecated"
CONSUMER = ("the key", "s&cret é")
QUERY = "a=2&a=10&a-=1&empty=&bare&%C3%A9=%E2%82%AC+x&z=%2B%26%3D~"
FORM = "a=1&text=caf%C3%A9+au+lait"
REFUSED = -1  # nothing is sent


def pairs(text):
    return parse_qsl(text, keep_blank_values=True)


def as_verified(web):
    """The last request as oauthlib wants it, and its protocol parameters."""
    received = web.last
    request = Request(web.url + received.target, received.method)
    is_form = received.headers.get_content_type() == "application/x-www-form-urlencoded"
    found = signature.collect_parameters(request.uri_query, received.body.decode() if is_form else "",
                                         dict(received.headers), exclude_oauth_signature=False)
    request.signature = dict(found)["oauth_signature"]
    request.params = [pair for pair in found if pair[0] != "oauth_signature"]
    return request, {name: value for name, value in found if name.startswith("oauth_")}


def hmac_signed(web, token_secret):
    request, protocol = as_verified(web)
    assert signature.verify_hmac_sha1(request, CONSUMER[1], token_secret)
    assert [protocol[f"oauth_{name}"] for name in ["consumer_key", "signature_method", "version"]] == [
        CONSUMER[0], "HMAC-SHA1", "1.0"]
    return protocol


def openssl(*arguments, given=""):
    return subprocess.run(["openssl", *arguments], input=given, text=True, capture_output=True, check=True).stdout


@pytest.fixture
def token_url(web):
    return web.route("/token", Response(b"oauth_token_secret=top%2Bsecret&oauth_token=tok%20en"))


def test_each_exchange_is_signed_and_leaves_its_signer(qv, web, token_url):
    assert qv(EXCHANGE, token_url + "?oauth_callback=oob", *CONSUMER) == "tok en\rtop+secret"
    assert "oauth_token" not in hmac_signed(web, "")
    qv("QV_HTTP_GET", web.url)
    assert hmac_signed(web, "")["oauth_token"] == ""

    assert qv(EXCHANGE, token_url, *CONSUMER, "") == "\r"
    assert qv(EXCHANGE, token_url, *CONSUMER, "request", "its secret") == "tok en\rtop+secret"
    assert hmac_signed(web, "its secret")["oauth_token"] == "request"
    qv("QV_HTTP_GET", web.url)
    assert hmac_signed(web, "top+secret")["oauth_token"] == "tok en"

    assert qv(EXCHANGE, "", *CONSUMER) == ""
    qv("QV_HTTP_GET", web.url)
    assert (web.last.method, web.last.body) == ("GET", b"")


def masked(reply):
    """The reply as the trace shows it."""
    return re.sub(r"(?<=oauth_token_secret=)[^&]*", lambda found: "*" * len(found[0]), reply)


def test_the_secret_of_a_token_shows_neither_in_the_trace_nor_in_the_report(qv, web, token_url):
    for request_token, filled, other in [((), "Request", "Access"), (("a", "b"), "Access", "Request")]:
        qv(EXCHANGE, token_url, *CONSUMER, *request_token)
        report = qv("QV_DebugInformation")
        assert "0000: oauth_token_secret=************&oauth_token=tok%20en" in qv.trace()
        assert "Recv data" in report and "top" not in report and "cret é" not in report
        assert json.loads(report)["Curl Information"]["OAuth Information"] == {
            f"{filled} Key": "tok en", f"{filled} Secret": "to******et", f"{other} Key": "", f"{other} Secret": "",
            "Last Error": ""}
    qv("QV_HTTP_GET", web.url)
    assert "0000: ok\n" in qv.trace()


def test_the_trace_shows_all_of_a_reply_but_the_secret(qv, web):
    secret = "s" * 70 + "%26"
    for reply, pauses, error in [
        ("oauth_problem=signature_invalid&oauth_problem_advice=check%20the%20key", (), 1),
        (f"oauth_token=a&oauth_token_secret={secret}", (20, 30, 50), 0),
        (f"oauth_token_secret={secret}&oauth_token=a&x=oauth_token_secret", (5, 100), 1),
    ]:
        url = web.route("/token", Response(reply.encode(), pauses=pauses))
        assert qv.error_of(EXCHANGE, url, *CONSUMER) == error
        received = re.findall(r"<= Recv data, \d+ bytes .*\n((?:[0-9a-fx]{4}: .*\n)+)", qv.trace())
        shown = "".join(line[6:] for entry in received for line in entry.splitlines())
        assert shown == masked(reply) and "sss" not in qv.trace()


def test_a_failed_exchange_turns_signing_off(qv, web, token_url, nowhere):
    for url, error in [
        (web.route("/three", Response(b"oauth_token=a&oauth_token_secret=b&oauth_callback_confirmed=true")), 1),
        (web.route("/twice", Response(b"oauth_token=a&oauth_token=b")), 1),
        (web.url, 1),
        ("http://[", 2),
        (web.route("/empty", Response(b"")), 3),
        (nowhere, 7),
    ]:
        qv(EXCHANGE, token_url, *CONSUMER)
        assert qv.attempt(EXCHANGE, url, *CONSUMER) == Outcome(error, "")
        qv("QV_HTTP_GET", web.url)
        assert web.last.method == "GET"


def test_the_query_and_the_form_are_signed_and_posted(qv, web, token_url):
    qv(EXCHANGE, token_url, *CONSUMER, "request", "secret")
    url = f"{web.url}/x/../a%20b/é?{QUERY}#end"
    nonces = set()
    for function, arguments, method, form in [
        ("QV_HTTP_GET", ["", "jo", "unused"], "POST", ""),
        ("QV_HTTP_POST", [FORM], "POST", FORM),
        ("QV_HTTP_PATCH", [FORM], "PATCH", FORM),
        ("QV_HTTP_DELETE", [], "DELETE", ""),
    ]:
        qv(function, url, *arguments)
        nonces.add(hmac_signed(web, "top+secret")["oauth_nonce"])
        assert (web.last.method, web.last.target.lower()) == (method, "/a%20b/%c3%a9")
        own = [pair for pair in pairs(web.last.body.decode()) if not pair[0].startswith("oauth_")]
        assert own == pairs(QUERY) + pairs(form)
    assert len(nonces) == 4


def test_a_body_that_a_form_cannot_carry_is_refused(qv, web, token_url, binary_file):
    qv(EXCHANGE, token_url, *CONSUMER)
    for function, body in [("QV_HTTP_POST", f"@{binary_file}"), ("QV_HTTP_POST", f"a=1&f=@{binary_file}"),
                           ("QV_HTTP_PUTFile", binary_file), ("QV_HTTP_PUTData", "a=1")]:
        assert qv.error_of(function, web.url, body) == REFUSED
    qv("QV_HTTP_SetCustomHeader", "content-type", "application/json")
    assert qv.error_of("QV_HTTP_POST", web.url, "{}") == REFUSED
    assert len(web.requests) == 1


@pytest.mark.parametrize("form, line_end", [([], "\r"), (["-traditional"], "\r\n"), (["-traditional"], "\n")])
def test_xero_signs_in_a_header_and_leaves_the_request_alone(qv, web, form, line_end):
    key = openssl("genrsa", *form, "2048")
    assert qv("QV_XeroSetTokens_Deprecated", "the key", key.replace("\n", line_end)) == ""
    nonces = set()
    for function, arguments, method, content_type in [
        ("QV_HTTP_GET", [], "GET", None),
        ("QV_HTTP_POST", [FORM], "POST", None),
        ("QV_HTTP_POST", ["<a b='c'/>"], "POST", "text/xml"),
        ("QV_HTTP_PUTData", ["a=1"], "PUT", None),
    ]:
        if content_type:
            qv("QV_HTTP_SetCustomHeader", "Content-Type", content_type)
        qv(function, f"{web.url}/api?{QUERY}", *arguments)
        assert (web.last.method, web.last.target) == (method, f"/api?{QUERY}")
        assert web.last.body.decode() == "".join(arguments)
        request, protocol = as_verified(web)
        assert signature.verify_rsa_sha1(request, openssl("pkey", "-pubout", given=key))
        assert [protocol[f"oauth_{name}"] for name in ["consumer_key", "token", "signature_method"]] == [
            "the key", "the key", "RSA-SHA1"]
        nonces.add(protocol["oauth_nonce"])
    assert len(nonces) == 4

    qv("QV_XeroSetTokens_Deprecated", "", key)
    qv("QV_HTTP_GET", web.url)
    assert "Authorization" not in web.last.headers


def test_a_xero_key_that_cannot_sign_sends_nothing(qv, web):
    for key in ["", "no key", openssl("genrsa", "-aes128", "-passout", "pass:word", "1024"),
                openssl("genpkey", "-algorithm", "ed25519")]:
        qv("QV_XeroSetTokens_Deprecated", "the key", key)
        assert qv.error_of("QV_HTTP_GET", web.url) == REFUSED
    assert web.requests == []


def test_generated_keys_match_their_certificate_and_can_sign(qv, web):
    generate = "QV_XeroGenerateKeys_Deprecated"
    pair = qv(generate, "Org", "Unit", "AU", "State", "Town", "example.org", "jo@example.org")
    assert pair.startswith("-----BEGIN PRIVATE KEY-----\n") and "KEY-----\n-----BEGIN CERTIFICATE-----\n" in pair
    description = openssl("x509", "-noout", "-text", given=pair)
    for expected in ["Public-Key: (1024 bit)", "Exponent: 3 ", "Subject: O = Org, OU = Unit, C = AU, ST = State, "
                     "L = Town, CN = example.org, emailAddress = jo@example.org\n"]:
        assert expected in description

    qv("QV_XeroSetTokens_Deprecated", "the key", pair)
    qv("QV_HTTP_GET", web.url)
    assert signature.verify_rsa_sha1(as_verified(web)[0], openssl("x509", "-noout", "-pubkey", given=pair))

    alone = qv(generate, "Org")
    assert openssl("x509", "-noout", "-subject", given=alone) == "subject=O = Org\n"
    assert openssl("pkey", given=alone) != openssl("pkey", given=pair)
    refused = qv.attempt(generate, "Org", "", "AUS")
    assert refused.error != 0 and refused.value is None

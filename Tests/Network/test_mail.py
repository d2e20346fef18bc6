import base64
import errno
import re
import time
from datetime import timedelta

import pytest

from mail_server import MECHANISMS, MailServer
from qv_host import Host, Outcome, calculation
from servers import PASSWORD, USERNAME

OCTETS = "application/octet-stream"


@pytest.fixture(autouse=True)
def temporary(tmp_path, monkeypatch):
    """The plug-in's temporary folder."""
    folder = tmp_path / "temporary"
    folder.mkdir()
    monkeypatch.setenv("TMPDIR", str(folder))
    return folder


@pytest.fixture
def qv(temporary, smtp):
    with Host() as host:
        host("QV_SMTPServer", "127.0.0.1", smtp.port)
        yield host


def send(qv, sender="me@example.org", to="you@example.org", subject="Hello", text="Hi", cc="", bcc="", reply_to="",
         html="", attachments=""):
    """Gives the error."""
    return qv.error_of("QV_SMTPSend", sender, to, subject, text, cc, bcc, reply_to, html, attachments)


def container(name, source):
    return calculation("QV_HTTP_GET", source.as_uri(), name)


def mailboxes(field):
    return [(address.display_name, address.addr_spec) for address in field.addresses]


def test_a_plain_mail_has_its_fields_in_order_and_one_text_part(smtp, web, monkeypatch):
    monkeypatch.setenv("TZ", "<-0330>3:30")
    with Host() as qv:
        qv("QV_HTTP_GET", web.url)
        qv("QV_SMTPServer", "127.0.0.1", smtp.port)
        for name, value in [("x-low", "1"), ("Date", "never"), ("Archive", "yes"), ("cc", "replaced@example.org")]:
            qv("QV_SMTPSetHeader", name, value)
        qv("QV_HTTP_SetCustomHeader", "X-Web", "1")
        assert qv.attempt("QV_SMTPSend", "Me <me@example.org>", "a@example.org\rb@example.org", "Grüße", "Grüße",
                          "a@example.org", "secret@example.org", "r@example.org, s@example.org") == Outcome(0, None)
        assert (qv("QV_HTTP_ResponseCode"), qv("QV_HTTP_ResponseHeaders")) == (0, "")
        qv("QV_HTTP_GET", web.url)
        assert "X-Web" not in web.last.headers
        assert send(qv, to="", subject="", bcc="secret@example.org") == 0

    first, second = smtp.mails
    assert (first.sender, first.encrypted, first.mechanism) == ("me@example.org", False, None)
    assert first.recipients == ["a@example.org", "b@example.org", "a@example.org", "secret@example.org"]
    message = first.message
    assert message.keys() == ["Content-Type", "To", "From", "Subject", "MIME-Version", "Archive", "Date", "x-low", "Cc",
                              "Reply-To"]
    assert [message[name] for name in ["To", "From", "Cc", "Reply-To"]] == [
        "a@example.org, b@example.org", "Me <me@example.org>", "a@example.org", "r@example.org, s@example.org"]
    assert b"\r\nSubject: =?utf-8?B?R3LDvMOfZQ==?=\r\n" in first.content
    assert message["Date"].datetime.utcoffset() == -timedelta(hours=3, minutes=30)
    assert abs(message["Date"].datetime.timestamp() - time.time()) < 600
    boundary = message.get_boundary()
    part = 'Content-Type: text/plain; charset="utf-8"\r\n\r\nGrüße\r\n\r\n'
    assert first.content.decode().endswith(f"\r\n\r\n--{boundary}\r\n{part}\r\n--{boundary}--\r\n")

    assert second.message.keys() == ["Content-Type", "To", "From", "Subject", "MIME-Version", "Date"]
    assert (second.message["To"], second.message["Subject"]) == ("", "")
    assert second.message.get_boundary() != boundary
    assert b"secret" not in first.content + second.content


@pytest.mark.parametrize("text, expected", [
    ("a\rb\nc\r\nd\n\re", "a\r\nb\r\nc\r\nd\r\n\r\ne"),
    ("a\n.\nQUIT\r..\r.", "a\r\n.\r\nQUIT\r\n..\r\n."),
    ("." * 998, "." * 998),
    ("a\r" + "é " * 5000, "a\r\n" + "é " * 5000),
], ids=["line ends", "full stops", "one byte too long", "long line"])
def test_text_and_html_arrive_intact_with_crlf_line_ends(qv, smtp, text, expected):
    assert send(qv, text=text, html=text) == 0
    (alternatives,) = smtp.last.message.iter_parts()
    assert alternatives.get_content_type() == "multipart/alternative"
    assert [(part.get_content_type(), part.get_content()) for part in alternatives.iter_parts()] == [
        ("text/plain", expected + "\r\n\r\n"), ("text/html", expected)]


def test_a_field_is_folded_only_when_no_line_could_hold_it(qv, smtp):
    assert send(qv, subject="é" * 300) == 0
    assert b"\r\nSubject: =?utf-8?B?" + base64.b64encode("é".encode() * 300) + b"?=\r\nMIME" in smtp.last.content

    many = [f"reader{number}@example.org" for number in range(200)]
    subject = "a" + "€" * 1000
    assert send(qv, to="\r".join(many), subject=subject) == 0
    assert [address for _, address in mailboxes(smtp.last.message["To"])] == smtp.last.recipients == many
    words = re.findall(rb"=\?utf-8\?B\?(.*?)\?=", smtp.last.content)
    assert "".join(base64.b64decode(word).decode() for word in words) == smtp.last.message["Subject"] == subject


def test_every_form_of_address_reaches_its_recipient(qv, smtp):
    for written, name in [
        ("<jo@example.org>", ""),
        ("\njo@example.org\n", ""),
        ('"Doe, Jo" <jo@example.org>', "Doe, Jo"),
        ('"Zoë \\"Z\\", <Sales>" <jo@example.org>', 'Zoë "Z", <Sales>'),
        ('"a\\", <b>" <jo@example.org>', 'a", <b>'),
        ("山田 太郎 <jo@example.org>", "山田 太郎"),
        ("Jo <jo@example.org> (Sales, (North), <x>)", "Jo"),
    ]:
        addresses = f"{written}\r \ra@example.org,, b@example.org"
        assert send(qv, sender=written, to=addresses, cc=addresses, bcc=addresses, reply_to=written) == 0, written
        assert smtp.last.sender == "jo@example.org"
        assert smtp.last.recipients == ["jo@example.org", "a@example.org", "b@example.org"] * 3
        assert smtp.last.content.isascii()
        for field in ["From", "To", "Cc", "Reply-To"]:
            assert mailboxes(smtp.last.message[field])[0] == (name, "jo@example.org")

    assert send(qv, to='O"Neil <a@example.org>, Re: :-( <b@example.org>, postmaster') == 0
    assert smtp.last.recipients == ["a@example.org", "b@example.org", "postmaster"]


def test_an_address_cannot_add_to_the_commands(qv, smtp):
    for address in ["me@example.org> SMTPUTF8 X=", "<me@example.org> NOTIFY=NEVER", "Me <me@example.org> ORCPT=x",
                    "<a<b@example.org>", "Me <me@example.org", "a>b@example.org", '"x>" me@example.org',
                    '<me@example.org> "x"', "<a@example.org> <b@example.org>", "Me <me@example.org> (open"]:
        for field in ["sender", "to", "cc", "bcc"]:
            assert send(qv, **{field: address}) == errno.EINVAL, (field, address)
            assert "Send header" not in qv.trace()
    assert smtp.mails == []


def test_every_send_leaves_the_transfers_alike(qv, smtp, web, tmp_path):
    for arguments, error in [
        ({"sender": "me@example.org\nX: 1"}, errno.EINVAL),
        ({"to": "you@example.org>"}, errno.EINVAL),
        ({"attachments": tmp_path / "missing"}, 2),
        ({}, 0),
    ]:
        qv("QV_HTTP_GET", web.url)
        qv("QV_HTTP_SetCustomHeader", "X-Pending", "1")
        assert send(qv, **arguments) == error
        assert (qv("QV_HTTP_ResponseCode"), qv("QV_HTTP_ResponseHeaders")) == (0, "")
        assert "HTTP/1.1" not in qv.trace()
        qv("QV_HTTP_GET", web.url)
        assert "X-Pending" not in web.last.headers
    assert len(smtp.mails) == 1


def test_a_line_break_inside_a_value_sends_nothing(qv, smtp, tmp_path, binary_file):
    for field in ["sender", "to", "cc", "bcc", "reply_to"]:
        qv("QV_SMTPSetHeader", "X-Once", "1")
        assert send(qv, **{field: "a@example.org,\nBcc: b@example.org"}) == errno.EINVAL
    assert send(qv, sender="a@example.org\rRCPT TO:<b@example.org>") == errno.EINVAL
    odd_file = tmp_path / "a\nb"
    odd_file.touch()
    for arguments in [(binary_file, "a/b\rX: y"), (container("a\rb", binary_file),), (odd_file,)]:
        qv("QV_SMTPAddAttachment", *arguments)
        assert send(qv) == errno.EINVAL
    assert smtp.mails == []

    qv("QV_SMTPAddAttachment", container("\ra.bin\r\n", binary_file), "\nimage/png\r")
    assert send(qv, attachments=f"{binary_file}\r\n{binary_file}") == 0
    assert [found[:2] for found in smtp.last.attachments] == [("a.bin", "image/png"), *[("data.bin", OCTETS)] * 2]
    assert "X-Once" not in smtp.last.message


def test_attachments_arrive_in_order_once_and_only_the_copies_are_deleted(qv, smtp, temporary, tmp_path, binary_file):
    data = binary_file.read_bytes()
    empty = tmp_path / "empty"
    empty.touch()
    qv("QV_SMTPAddAttachment", container("same.bin", binary_file))
    qv("QV_SMTPAddAttachment", container("same.bin", empty), "")
    qv("QV_SMTPAddAttachment", binary_file, 'text/calendar; method=REQUEST; x="y;z";')
    own_file = temporary / "Quilvane/SMTP_Attachments/own.txt"
    own_file.write_bytes(b"own")
    assert send(qv, attachments=own_file) == 0

    assert smtp.last.attachments == [("same.bin", OCTETS, data), ("same.bin", OCTETS, b""),
                                     ("data.bin", "text/calendar", data), ("own.txt", OCTETS, b"own")]
    assert list(smtp.last.message.iter_attachments())[2]["Content-Type"].params == {
        "method": "REQUEST", "x": "y;z", "name": "data.bin"}
    assert not re.search(rb"[A-Za-z0-9+/]{77}|[^\r]\n", smtp.last.content)
    assert list(own_file.parent.iterdir()) == [own_file] and binary_file.exists()
    assert send(qv) == 0 and smtp.last.attachments == []


def test_any_file_name_arrives_intact(qv, smtp, binary_file):
    names = ['a "b"; c\\d.txt', "Übersicht 100%.pdf", "é" * 125 + ".txt"]
    for name in names:
        qv("QV_SMTPAddAttachment", container(name, binary_file))
    assert send(qv) == 0
    assert [name for name, _, _ in smtp.last.attachments] == names
    assert smtp.last.content.isascii()


def test_a_failed_send_tells_why_and_uses_up_the_attachments(qv, smtp, temporary, tmp_path, binary_file):
    for arguments, error in [
        ({"attachments": tmp_path / "missing"}, 2),
        ({"attachments": f"{binary_file}\r"}, 2),
        ({"attachments": tmp_path}, errno.EPERM),
        ({"attachments": "/proc/sys/vm/drop_caches"}, errno.EACCES),  # Not even root may read it.
        ({"cc": "unknown@example.org"}, 55),
        ({"sender": "spam@example.org"}, 8),
        ({"to": ""}, 0),
    ]:
        qv("QV_SMTPAddAttachment", container("a.bin", binary_file))
        assert send(qv, **arguments) == error
        assert list(temporary.glob("Quilvane/SMTP_Attachments/*")) == []
    for server, error in [([""], 3), (["127.0.0.1", 1], 7)]:
        qv("QV_SMTPServer", *server)
        assert send(qv) == error
    assert smtp.mails == []


@pytest.mark.filterwarnings("ignore:Requiring AUTH")
@pytest.mark.parametrize("mechanism", MECHANISMS)
@pytest.mark.parametrize("starttls", [False, True])
def test_a_login_goes_over_tls_and_stays_out_of_the_trace(qv, authority, starttls, mechanism):
    with MailServer(authority.server_context(), starttls, mechanism) as server:
        qv("QV_CurlSetOption", "QV_CURLOPT_FORCE_STARTTLS", int(starttls))
        qv("QV_SMTPServer", "127.0.0.1", server.port, USERNAME, PASSWORD)
        assert send(qv) == 60
        qv.set_options(CAINFO=authority.certificate)
        assert send(qv) == 0
        assert (server.last.encrypted, server.last.mechanism) == (True, mechanism)
        sent = re.findall(r"=> Send header.*\n0000: (.*)", qv.trace())
        assert [line for line in sent if not re.fullmatch(r"(AUTH )?\*+|(EHLO|MAIL|RCPT) .*", line)] == (
            ["STARTTLS"] * starttls + ["DATA"])
        qv("QV_SMTPServer", "127.0.0.1", server.port, USERNAME, "wrong")
        assert send(qv) == 67


def test_a_server_without_tls_gets_no_login_unless_an_option_says_so(qv, smtp):
    qv("QV_SMTPServer", "127.0.0.1", smtp.port, USERNAME, PASSWORD)
    assert send(qv) == 35
    qv("QV_CurlSetOption", "qv_curlopt_force_starttls", 1)
    assert send(qv) == 35  # The option counts only under its name in capitals.
    qv("QV_CurlSetOption", "QV_CURLOPT_FORCE_STARTTLS", 1)
    assert send(qv) == 64
    qv.set_options(USE_SSL="CURLUSESSL_NONE")
    assert send(qv) == 0

"""Runs the servers that the examples use until standard input closes. Prints their addresses as assignments."""

import sys
from pathlib import Path
from urllib.parse import parse_qs

sys.path.append(str(Path(__file__).parents[1] / "Network"))

from authority import Authority
from mail_server import MailServer
from servers import ftp_server
from web_server import Response, WebServer


def echo(request):
    words = [request.method, request.headers["X-Note"], request.body.decode("latin-1")]
    return Response(f"({' '.join(filter(None, words))})".encode(), headers=[("X-Referer", request.headers["Referer"])])


def token(request):
    """The token is named after the consumer who asks for it."""
    return Response(b"oauth_token=%s&oauth_token_secret=secret" % parse_qs(request.body)[b"oauth_consumer_key"][0])


def latest_mail(request):
    """The note and the attachments of the latest mail to the address in the query."""
    mail = next(mail for mail in reversed(smtp.mails) if request.target.partition("?")[2] in mail.recipients)
    (first_name, _, first_content), (second_name, _, _) = mail.attachments
    return Response(f"{mail.message['X-Note']} {first_name}={first_content.decode()} {second_name}".encode())


with (WebServer() as web, WebServer(Authority(Path()).server_context()) as secure_web, ftp_server() as ftp,
      MailServer() as smtp):
    web.routes = secure_web.routes = {"/echo": echo, "/token": token, "/mail": latest_mail}
    for name, value in dict(web=web.url, secure_web=secure_web.url, ftp=ftp.url, mail_port=smtp.port).items():
        print(f'${name} = "{value}"')
    print(flush=True)
    sys.stdin.read()

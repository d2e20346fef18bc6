"""An SMTP server that records the mail it receives."""

import asyncio
import email
import email.policy
import hmac
import threading
from dataclasses import dataclass

from aiosmtpd.smtp import SMTP, AuthResult

from servers import PASSWORD, USERNAME

MECHANISMS = ("CRAM-MD5", "LOGIN", "PLAIN")


@dataclass
class Mail:
    sender: str
    recipients: list
    content: bytes
    encrypted: bool
    mechanism: str  # of the login; None without one

    @property
    def message(self):
        return email.message_from_bytes(self.content, policy=email.policy.default)

    @property
    def attachments(self):
        """The name, type and bytes of each."""
        return [(part.get_filename(), part.get_content_type(), part.get_payload(decode=True))
                for part in self.message.iter_attachments()]


class _Handler:
    def __init__(self, mails):
        self._mails = mails

    @staticmethod
    def authenticate(server, session, envelope, mechanism, login):
        return AuthResult(success=login == (USERNAME.encode(), PASSWORD.encode()), handled=False, auth_data=mechanism)

    async def auth_CRAM__MD5(self, server, arguments):
        challenge = b"<1@localhost>"
        expected = f"{USERNAME} {hmac.new(PASSWORD.encode(), challenge, 'md5').hexdigest()}".encode()
        answer = await server.challenge_auth(challenge)
        return AuthResult(success=answer == expected, handled=False, auth_data="CRAM-MD5")

    async def handle_RCPT(self, server, session, envelope, address, options):
        if address.startswith("unknown@"):
            return "550 No such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if envelope.mail_from.startswith("spam@"):
            return "554 Not wanted"
        encrypted = server.transport.get_extra_info("ssl_object") is not None
        self._mails.append(Mail(envelope.mail_from, envelope.rcpt_tos, envelope.content, encrypted, session.auth_data))
        return "250 OK"


class MailServer:
    """Serves inside a `with`, on `port` of 127.0.0.1, and appends to `mails`.

    With a TLS context it speaks TLS from the first byte or after STARTTLS, and asks for USERNAME and PASSWORD by
    `mechanism`. It refuses lines over 1,000 bytes, the recipient "unknown@…" and, at its end, a mail from "spam@…".
    """

    def __init__(self, tls_context=None, starttls=False, mechanism="PLAIN"):
        self.mails = []
        handler = _Handler(self.mails)
        self._loop = asyncio.new_event_loop()
        self._thread = threading.Thread(target=self._loop.run_forever)

        def session():
            return SMTP(handler, hostname="localhost", loop=self._loop, data_size_limit=None,
                        tls_context=tls_context if starttls else None, require_starttls=starttls,
                        authenticator=handler.authenticate, auth_required=bool(tls_context),
                        auth_require_tls=starttls or not tls_context,  # aiosmtpd takes only STARTTLS for TLS.
                        auth_exclude_mechanism=set(MECHANISMS) - {mechanism})

        self._listener = self._loop.run_until_complete(
            self._loop.create_server(session, "127.0.0.1", 0, ssl=None if starttls else tls_context))
        self.port = self._listener.sockets[0].getsockname()[1]

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exception):
        self._loop.call_soon_threadsafe(self._loop.stop)
        self._thread.join()
        self._listener.close()
        for task in asyncio.all_tasks(self._loop):
            task.cancel()
        self._loop.run_until_complete(asyncio.sleep(0))
        self._loop.close()

    @property
    def last(self):
        return self.mails[-1]

"""A throwaway certificate authority."""

import ssl
import subprocess


class Authority:
    """Keeps its files in `folder`. `certificate` is its own; the server's is good for 127.0.0.1 only."""

    def __init__(self, folder):
        self._folder = folder
        self.certificate, key = self._issue("authority")
        self.server_certificate, self.server_key = self._issue(
            "server", "-CA", self.certificate, "-CAkey", key,
            "-addext", "subjectAltName=IP:127.0.0.1", "-addext", "basicConstraints=CA:FALSE")

    def _issue(self, name, *options):
        certificate, key = self._folder / f"{name}.pem", self._folder / f"{name}.key"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-noenc",
                        "-days", "2", "-subj", f"/CN={name}", "-out", certificate, "-keyout", key, *options],
                       check=True, capture_output=True)
        return certificate, key

    def server_context(self):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.server_certificate, self.server_key)
        return context

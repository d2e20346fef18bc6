"""Debian's servers on loopback. Each function is a context manager that gives a Server."""

import os
import pwd
import shutil
import socket
import subprocess
import sys
import tempfile
import time
from contextlib import contextmanager
from dataclasses import dataclass
from pathlib import Path

USERNAME = "jo"
PASSWORD = "open-sesame"


@dataclass
class Server:
    port: int
    url: str
    folder: Path  # what it serves
    username: str = USERNAME


@contextmanager
def _reserved_port():
    """A port that a server can listen on, and that the system meanwhile hands to nobody else."""
    with socket.socket() as holder:
        holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        holder.bind(("127.0.0.1", 0))
        yield holder.getsockname()[1]


def _wait_until_listening(process, port):
    deadline = time.monotonic() + 30
    while process.poll() is None and time.monotonic() < deadline:
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", port)) == 0:
                return
        time.sleep(0.02)
    raise RuntimeError(f"{process.args} did not start")


@contextmanager
def serving(scheme, command, **process_options):
    """Runs `command(port, folder)` with a new folder."""
    with tempfile.TemporaryDirectory() as name, _reserved_port() as port:
        folder = Path(name)
        process = subprocess.Popen(command(port, folder), stdin=subprocess.DEVNULL, **process_options)
        try:
            _wait_until_listening(process, port)
            yield Server(port, f"{scheme}://127.0.0.1:{port}", folder)
        finally:
            process.kill()
            process.wait()


def http2_server(authority):
    return serving("https", lambda port, folder: [
        "/usr/sbin/nghttpd", "--address=127.0.0.1", f"--htdocs={folder}", str(port),
        authority.server_key, authority.server_certificate])


def proxy_server():
    """Asks for USERNAME and PASSWORD, and adds a "Via" header to the requests that it reads."""
    def command(port, folder):
        (folder / "config").write_text(f"Port {port}\nListen 127.0.0.1\nBasicAuth {USERNAME} {PASSWORD}\n")
        return ["tinyproxy", "-d", "-c", folder / "config"]

    return serving("http", command)


def ftp_server():
    """Asks for USERNAME and PASSWORD, and refuses others without its usual pause."""
    program = "from pyftpdlib.__main__ import FTPHandler, main; FTPHandler.auth_failed_timeout = 0; main()"
    return serving("ftp", lambda port, folder: [
        sys.executable, "-c", program, "--interface=127.0.0.1", f"--port={port}", f"--directory={folder}",
        "--write", f"--username={USERNAME}", f"--password={PASSWORD}"])


def ssh_key(path):
    subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", path], check=True)
    return path


@contextmanager
def sftp_server(client_key):
    """Admits the holder of `client_key`. The folder is where relative paths begin."""
    # Only as root would sshd need /run/sshd, and mind whether the account is locked.
    is_root = os.geteuid() == 0
    user = pwd.getpwnam("daemon") if is_root else pwd.getpwuid(os.geteuid())

    def command(port, folder):
        host_key = folder / f"host-{port}"
        shutil.copy(f"{client_key}.pub", folder / "authorized")
        for path in [ssh_key(host_key), folder / "authorized", folder]:
            os.chown(path, user.pw_uid, -1)
        settings = [f"ListenAddress 127.0.0.1:{port}", f"HostKey {host_key}", f"AuthorizedKeysFile {folder}/authorized",
                    "StrictModes no", "PidFile none", f"Subsystem sftp internal-sftp -d {folder}"]
        return ["/usr/sbin/sshd", "-D", "-e", "-f", os.devnull, *(f"-o{setting}" for setting in settings)]

    with serving("sftp", command, user=user.pw_uid) as server:
        server.username = user.pw_name
        yield server

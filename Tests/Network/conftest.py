import random

import pytest

import servers
from authority import Authority
from mail_server import MailServer
from qv_host import Host
from web_server import WebServer


@pytest.fixture
def qv():
    with Host() as host:
        yield host


@pytest.fixture
def web():
    with WebServer() as server:
        yield server


@pytest.fixture
def smtp():
    with MailServer() as server:
        yield server


@pytest.fixture
def proxy():
    with servers.proxy_server() as server:
        yield server


@pytest.fixture(scope="session")
def authority(tmp_path_factory):
    return Authority(tmp_path_factory.mktemp("authority"))


@pytest.fixture
def nowhere():
    """An address that refuses the connection, which gives error 7."""
    return "http://127.0.0.1:1/"


@pytest.fixture
def binary_file(tmp_path):
    """Larger than any of libcurl's buffers, and no text."""
    path = tmp_path / "data.bin"
    path.write_bytes(random.Random(1).randbytes(300_000))
    return path

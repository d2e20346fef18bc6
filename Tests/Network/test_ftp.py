from urllib.parse import quote

import pytest

import servers
from qv_host import Outcome

LOGIN = (servers.USERNAME, servers.PASSWORD)


@pytest.fixture
def ftp():
    with servers.ftp_server() as server:
        yield server


@pytest.fixture
def sftp(qv, tmp_path):
    key = servers.ssh_key(tmp_path / "key")
    qv.set_options(SSH_PRIVATE_KEYFILE=key)
    with servers.sftp_server(key) as server:
        yield server


def test_ftp_uploads_fetches_and_deletes(qv, ftp, binary_file):
    url = ftp.url + "/a%20%C3%A9.bin"
    assert qv("QV_FTP_Upload", url, qv.container(binary_file), *LOGIN) == ""
    assert qv("QV_HTTP_ResponseCode") == 221  # The reply to QUIT comes last.
    assert "PASS ***********\n" in qv.trace() and servers.PASSWORD not in qv.trace()
    assert (ftp.folder / "a é.bin").read_bytes() == binary_file.read_bytes()
    assert qv("QV_HTTP_GET", url, "a", *LOGIN)["FILE"] == binary_file.read_bytes()

    (ftp.folder / "other").touch()
    assert qv("QV_FTP_Delete", url, *LOGIN).rstrip().endswith(" other")
    assert list(ftp.folder.iterdir()) == [ftp.folder / "other"]
    assert qv.attempt("QV_FTP_Delete", url, *LOGIN) == Outcome(21, "")


def test_a_resumed_upload_stays_within_its_data(qv, ftp):
    (ftp.folder / "log").write_text("ABC")
    qv.set_options(RESUME_FROM=-1)
    qv("QV_FTP_Upload", ftp.url + "/log", "abcde", *LOGIN)
    assert qv.error_of("QV_FTP_Upload", ftp.url + "/log", "a", *LOGIN) == 31
    assert (ftp.folder / "log").read_text() == "ABCde"


def test_delete_refuses_a_bad_address_before_connecting(qv, web):
    for path, error in [("a%0D%0Adele%20b", 3), ("a%0Ab", 3), ("a%00b", 3), ("a%zz", -1)]:
        for scheme in ["ftp", "sftp"]:
            assert qv.error_of("QV_FTP_Delete", f"{scheme}://127.0.0.1:1/{path}") == error, path
    assert qv.error_of("QV_FTP_Delete", web.url + "/a") == 1


def test_delete_reaches_the_server_behind_a_proxy(qv, ftp, proxy):
    (ftp.folder / "a").touch()
    qv("QV_HTTP_SetProxy", proxy.url, "", *LOGIN)
    qv.set_options(PROXYAUTH="CURLAUTH_BASIC")
    qv("QV_FTP_Delete", ftp.url + "/a", *LOGIN)
    assert not (ftp.folder / "a").exists()


def test_sftp_deletes_exactly_the_file_that_is_named(qv, sftp, binary_file):
    (sftp.folder / "a").touch()
    data = qv.container(binary_file)
    # The path to delete loses its first slash, so one slash begins in the home folder and two at the root.
    for name, folder in [("a b.txt", "/"), ('a" \\b', f"/{sftp.folder}/"), ("a c", "//~/")]:
        qv("QV_FTP_Upload", f"{sftp.url}{sftp.folder}/{quote(name)}", data, sftp.username)
        assert (sftp.folder / name).read_bytes() == binary_file.read_bytes()
        qv("QV_FTP_Delete", sftp.url + folder + quote(name), sftp.username)
        assert not (sftp.folder / name).exists()
    assert (sftp.folder / "a").exists()


def test_sftp_checks_the_host_key_on_request(qv, sftp, tmp_path):
    known_hosts = tmp_path / "known_hosts"
    qv.set_options(SSH_KNOWNHOSTS=known_hosts)
    for key, error in [(tmp_path / "key.pub", 60), (sftp.folder / f"host-{sftp.port}.pub", 0)]:
        known_hosts.write_text(f"[127.0.0.1]:{sftp.port} {key.read_text()}")
        assert qv.error_of("QV_FTP_Upload", sftp.url + "/~/new", "data", sftp.username) == error

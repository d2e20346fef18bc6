import os
import re
import subprocess
from urllib.parse import quote, unquote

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


def test_sftp_deletes_the_file_that_an_upload_to_the_address_writes(qv, sftp, tmp_path):
    start, odd = sftp.folder, "a \"b' \\c é"  # where relative paths begin; a name to quote
    owner = start.stat().st_uid
    absolute = start / "abs"  # a folder of the test's own, named by its absolute path
    absolute.mkdir()
    os.chown(absolute, owner, -1)

    def files():
        return {path for path in start.rglob("*") if path.is_file()}

    def plant(path):
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("decoy")
        for folder in [path, *path.parents[:len(path.relative_to(start).parents) - 1]]:
            os.chown(folder, owner, -1)

    def quoted(path):
        return '"' + re.sub(r'["\\]', r"\\\g<0>", str(path)) + '"'

    # With CURLOPT_PATH_AS_IS the server resolves "..", after the link.
    (start / "in/deep").mkdir(parents=True)
    (start / "link").symlink_to(start / "in/deep")
    for folder in [start / "in", start / "in/deep"]:
        os.chown(folder, owner, -1)

    # The address's path, whether libcurl leaves its dot segments to the server, the file that libcurl uploads to, and
    # curl's command to delete that file.
    for path, as_is, written, command in [
            (f"{absolute}/v.bin", 0, absolute / "v.bin", f"rm {absolute}/v.bin"),
            (f"{absolute}/{quote(odd)}", 0, absolute / odd, f"rm {quoted(absolute / odd)}"),
            ("/~/h.bin", 0, start / "h.bin", "rm /~/h.bin"),
            (f"/%7E/x/../{quote(odd)}", 0, start / odd, f"rm {quoted(odd)}"),
            ("/~//h3.bin", 0, start / "h3.bin", "rm /~/h3.bin"),
            ("/~/link/../as-is", 1, start / "in/as-is", 'rm "link/../as-is"')]:
        plant(start / unquote(path)[1:])  # the file that the first character's loss would name
        qv.set_options(PATH_AS_IS=as_is)
        before = files()
        url = sftp.url + path
        qv("QV_FTP_Upload", url, "data", sftp.username)
        assert written.read_text() == "data" and files() == before | {written}, path
        qv("QV_FTP_Delete", url, sftp.username)
        assert files() == before, path

        qv("QV_FTP_Upload", url, "data", sftp.username)
        subprocess.run(["curl", "--silent", "--show-error", "--noproxy", "*", "--insecure", "--key", tmp_path / "key",
                        "--user", sftp.username + ":", "--quote", command, "--output", os.devnull, sftp.url + "/"],
                       check=True)
        assert files() == before, command


def test_sftp_checks_the_host_key_on_request(qv, sftp, tmp_path):
    known_hosts = tmp_path / "known_hosts"
    qv.set_options(SSH_KNOWNHOSTS=known_hosts)
    for key, error in [(tmp_path / "key.pub", 60), (sftp.folder / f"host-{sftp.port}.pub", 0)]:
        known_hosts.write_text(f"[127.0.0.1]:{sftp.port} {key.read_text()}")
        assert qv.error_of("QV_FTP_Upload", sftp.url + "/~/new", "data", sftp.username) == error

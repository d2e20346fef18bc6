"""Drives the plug-in through `qv-host --json`."""

import base64
import json
import os
import re
import subprocess
import tempfile
import threading
from dataclasses import dataclass
from pathlib import Path

PROGRAM = os.environ.get("QV_HOST", Path(__file__).parents[2] / "build/qv-host")
PATIENCE = 60  # seconds; a call that takes longer hangs


class Calculation(str):
    """An argument that is evaluated instead of being quoted."""


def literal(value):
    if isinstance(value, (Calculation, int, float)):
        return str(value)
    escaped = re.sub(r'["\\]', r"\\\g<0>", str(value))
    return '"' + re.sub("[\0-\x1f¶]", lambda found: f'" & Char({ord(found[0])}) & "', escaped) + '"'


def calculation(function, *arguments):
    return Calculation(f"{function}({'; '.join(map(literal, arguments))})")


@dataclass
class Outcome:
    error: int
    value: object  # str, float, None for no result, or a container's bytes by stream type


class Host:
    """One run of qv-host, and so one thread of the plug-in. Closing it checks that it ended well and in silence."""

    def __init__(self, *options):
        environment = {name: value for name, value in os.environ.items() if not name.lower().endswith("_proxy")}
        self._stderr = tempfile.TemporaryFile()
        self.process = subprocess.Popen([PROGRAM, "--json", *options], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self._stderr, env=environment, start_new_session=True)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        try:
            rest, _ = self.process.communicate(timeout=PATIENCE)
        finally:
            self.process.kill()
        with self._stderr:
            self._stderr.seek(0)
            complaints = self._stderr.read().decode(errors="replace")
        assert (self.process.returncode, rest, complaints) == (0, b"", ""), complaints

    def evaluate(self, text):
        """Gives what the host was answered, and the value."""
        watchdog = threading.Timer(PATIENCE, self.process.kill)
        watchdog.start()
        try:
            self.process.stdin.write(text.encode() + b"\n")
            self.process.stdin.flush()
            reply = json.loads(self.process.stdout.readline())
        finally:
            watchdog.cancel()
        if reply["type"] == "container":
            return reply["answer"], {stream["type"]: base64.b64decode(stream["base64"]) for stream in reply["value"]}
        return reply["answer"], {"text": str, "number": float, "none": lambda _: None}[reply["type"]](reply["value"])

    def attempt(self, function, *arguments):
        answer, value = self.evaluate(calculation(function, *arguments))
        error = int(self.evaluate("QV_GetLastError")[1])
        assert answer == (-1 if error else 0)
        return Outcome(error, value)

    def __call__(self, function, *arguments):
        """The value of a call that must succeed."""
        outcome = self.attempt(function, *arguments)
        assert outcome.error == 0, f"{function} failed with {outcome.error}:\n{self.trace()[-2000:]}"
        return outcome.value

    def error_of(self, function, *arguments):
        return self.attempt(function, *arguments).error

    def set_options(self, **options):
        """Takes the names without their "CURLOPT_"."""
        for name, value in options.items():
            self("QV_CurlSetOption", "CURLOPT_" + name, value)

    def trace(self):
        return (self.evaluate("QV_CurlTrace")[1] or "").replace("\r", "\n")

    def container(self, path):
        """A variable that holds the file as a container."""
        answer, _ = self.evaluate("$container = " + calculation("QV_HTTP_GET", path.as_uri(), path.name))
        assert answer == 0
        return Calculation("$container")

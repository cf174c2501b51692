"""What every test of quendrel-cli needs: a fresh folder, files in it, and the
CLI run there, natively or a Windows build under Wine."""

import os
import subprocess
import tempfile
import unittest

CLI = os.environ["QUENDREL_CLI"]
# A Windows build under Wine sees this machine's files on drive Z: and ends
# the lines of its standard error as Windows text does.
UNDER_WINE = os.environ.get("QUENDREL_CLI_UNDER_WINE") == "1"
ERROR_LINE_END = "\r\n" if UNDER_WINE else "\n"


def shown_path(path):
    """The full path as the CLI names it in a report."""
    return "Z:" + path.replace("/", "\\") if UNDER_WINE else path


def report(text: str) -> bytes:
    """Lines of standard error as the CLI writes them."""
    return text.replace("\n", ERROR_LINE_END).encode()


class CliTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def write(self, name, data: bytes):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def read(self, name) -> bytes:
        with open(self.path(name), "rb") as f:
            return f.read()

    def names(self):
        return sorted(os.listdir(self.folder.name))

    def run_cli(self, *arguments):
        return subprocess.run([CLI, *arguments], capture_output=True, cwd=self.folder.name, timeout=60)

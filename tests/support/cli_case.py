"""What every test of quendrel-cli needs: a fresh folder, files in it, and the
CLI run there."""

import os
import subprocess
import tempfile
import unittest

CLI = os.environ["QUENDREL_CLI"]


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

"""quendrel-cli as a user or a build script runs it: messages, exit status, files."""

import ctypes
import os
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from header_file import read_header_file  # noqa: E402

CLI = os.environ["QUENDREL_CLI"]
# A Windows build under Wine sees this machine's files on drive Z: and ends
# the lines of its standard error as Windows text does.
UNDER_WINE = os.environ.get("QUENDREL_CLI_UNDER_WINE") == "1"
ERROR_LINE_END = "\r\n" if UNDER_WINE else "\n"


def shown_path(path):
    """The full path as the CLI names it in a report."""
    return "Z:" + path.replace("/", "\\") if UNDER_WINE else path


def le32(value):
    return value.to_bytes(4, "little")


def read(path) -> bytes:
    with open(path, "rb") as f:
        return f.read()


def canonical_wav(samples: bytes) -> bytes:
    fmt = (1).to_bytes(2, "little") + (1).to_bytes(2, "little") + le32(8000) + le32(16000) + \
        (2).to_bytes(2, "little") + (16).to_bytes(2, "little")
    return b"RIFF" + le32(36 + len(samples)) + b"WAVE" + b"fmt " + le32(16) + fmt + b"data" + \
        le32(len(samples)) + samples


class CliTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def write(self, name, data: bytes):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def run_cli(self, *arguments):
        return subprocess.run([CLI, *arguments], capture_output=True, cwd=self.folder.name, timeout=60)

    def test_converts_each_file_in_order(self):
        self.write("a.wav", canonical_wav(b"\x01\x02\x03"))
        self.write("b.txt", b"no wave at all, and no marker run either" * 3)
        self.write("c.wav", b"RIFF" + le32(36) + b"WAVEfmt " + le32(16) + bytes(16) + b"data" + le32(10) + b"\x07")
        cases = [
            (["a.wav"], b"Success to open file!\nSuccess to save data!\n", 0),
            (["a.wav", "missing.wav"],
             b"Success to open file!\nSuccess to save data!\nFail to open file!\nPlease select the wave file first!\n", 1),
            (["b.txt"], b"It is not WAVE file!\nFail to find data chunk!\n", 1),
            (["c.wav"], b"Success to open file!\nData ends early: saved 1 of 10 bytes!\n", 1),
            ([""], b"Please select the wave file first!\n", 1),
            ([self.folder.name], b"Fail to open file!\nPlease select the wave file first!\n", 1),
        ]
        for arguments, stdout, status in cases:
            with self.subTest(arguments=arguments):
                result = self.run_cli(*arguments)
                self.assertEqual(result.stdout, stdout)
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.returncode, status)
        _, values = read_header_file(read(self.path("a.wav.h")))
        self.assertEqual(values, b"\x01\x02\x03")
        self.assertFalse(os.path.exists(self.path("b.txt.h")))

    def test_hostile_names(self):
        # Spaces and letters outside ASCII; a 259-character path whose output
        # name is longer still.
        os.makedirs(self.path("mit Leerzeichen"))
        long_folder = self.folder.name
        while len(long_folder) < 200:
            long_folder = os.path.join(long_folder, "abcdefghijklmnopqrstuvwxyz")
        os.makedirs(long_folder)
        long_name = os.path.join(long_folder, "n" * (259 - len(long_folder) - 1 - 4) + ".wav")
        self.assertEqual(len(long_name), 259)
        for path in (self.path("mit Leerzeichen/Gru\u00df \u97f3.wav"), long_name):
            with self.subTest(path=path):
                with open(path, "wb") as f:
                    f.write(canonical_wav(b"\x00\x7f\x80"))
                result = self.run_cli(path)
                self.assertEqual(result.stdout, b"Success to open file!\nSuccess to save data!\n")
                self.assertEqual(result.returncode, 0)
                self.assertEqual(read_header_file(read(path + ".h"))[1], b"\x00\x7f\x80")

    def test_usage(self):
        for arguments in ([], ["--"], ["--frobnicate", "a.wav"], ["-v"]):
            with self.subTest(arguments=arguments):
                result = self.run_cli(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.count(b"\n"), 1)
                self.assertIn(b"usage: quendrel-cli", result.stderr)
        self.assertEqual(self.run_cli("--version").stdout, b"Quendrel 1.0.0.1\n")
        help_text = self.run_cli("--help")
        self.assertEqual(help_text.returncode, 0)
        self.assertTrue(help_text.stdout.startswith(b"usage: quendrel-cli"))

    def test_double_dash_ends_options(self):
        self.write("--help", canonical_wav(b"\xff"))
        result = self.run_cli("--", "--help")
        self.assertEqual(result.stdout, b"Success to open file!\nSuccess to save data!\n")
        self.assertTrue(os.path.exists(self.path("--help.h")))

    def test_read_only_output_is_left_as_it_was(self):
        self.write("a.wav", canonical_wav(b"\x01"))
        output = self.write("a.wav.h", b"earlier")
        os.chmod(output, stat.S_IRUSR)
        result = self.run_cli("a.wav")
        self.assertEqual(result.stdout, b"Success to open file!\nFail to create txt file!\n")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(read(output), b"earlier")
        self.assertEqual(sorted(os.listdir(self.folder.name)), ["a.wav", "a.wav.h"])

    def test_no_progress_bar_in_a_pipe(self):
        self.write("big.wav", canonical_wav(bytes(range(256)) * 8192))
        result = self.run_cli("big.wav")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, b"")

    def test_file_layer_report_goes_to_stderr(self):
        libc = ctypes.CDLL(None, use_errno=True)
        small = self.path("small")
        os.mkdir(small)
        if libc.mount(b"tmpfs", small.encode(), b"tmpfs", 0, b"size=64k") != 0:
            self.skipTest("cannot mount a small tmpfs here: the full-disk case is not tested")
        self.addCleanup(libc.umount, small.encode())
        with open(os.path.join(small, "a.wav"), "wb") as f:
            f.write(canonical_wav(bytes(20000)))
        result = self.run_cli("small/a.wav")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"Success to open file!\n")
        expected = "Disk full while accessing %s.%s" % (shown_path(os.path.join(small, "a.wav.h")), ERROR_LINE_END)
        self.assertEqual(result.stderr.decode(), expected)
        self.assertEqual(os.listdir(small), ["a.wav"])


if __name__ == "__main__":
    unittest.main()

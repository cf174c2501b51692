"""quendrel-cli as a user or a build script runs it: messages, exit status, files."""

import ctypes
import os
import pty
import select
import signal
import stat
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from cli_case import CLI, ERROR_LINE_END, UNDER_WINE, CliTestCase, shown_path  # noqa: E402
from header_file import read_header_file  # noqa: E402


def le32(value):
    return value.to_bytes(4, "little")


def canonical_wav(samples: bytes) -> bytes:
    fmt = (1).to_bytes(2, "little") + (1).to_bytes(2, "little") + le32(8000) + le32(16000) + \
        (2).to_bytes(2, "little") + (16).to_bytes(2, "little")
    return b"RIFF" + le32(36 + len(samples)) + b"WAVE" + b"fmt " + le32(16) + fmt + b"data" + \
        le32(len(samples)) + samples


class CliTest(CliTestCase):
    def test_converts_each_file_in_order(self):
        opened, saved = b"Success to open file!\n", b"Success to save data!\n"
        self.write("a.wav", canonical_wav(b"\x01\x02\x03"))
        # Neither is a wave file, though each holds a marker run and a size.
        self.write("b.txt", b"a text that has data in it" + le32(3) + b"xyz")
        self.write("lower.wav", canonical_wav(b"\x01\x02").replace(b"WAVE", b"wave"))
        self.write("c.wav", b"RIFF" + le32(36) + b"WAVEfmt " + le32(16) + bytes(16) + b"data" + le32(10) + b"\x07")
        short = b"Data ends early: saved 1 of 10 bytes!\n"
        cases = [
            (["a.wav"], opened + saved, 0),
            # A failure counts wherever it stands.
            (["missing.wav", "a.wav"], b"Fail to open file!\n" + opened + saved, 1),
            (["a.wav", "missing.wav"], opened + saved + b"Fail to open file!\n", 1),
            # Only a file that opens as a wave file is exported.
            (["b.txt"], b"It is not WAVE file!\n", 1),
            (["lower.wav"], b"It is not WAVE file!\n", 1),
            ([self.folder.name], b"Fail to open file!\n", 1),
            ([""], b"Please select the wave file first!\n", 1),
            (["--allow-short", "c.wav"], opened + short, 0),
            (["--allow-short", "c.wav", "b.txt"], opened + short + b"It is not WAVE file!\n", 1),
        ]
        for arguments, stdout, status in cases:
            with self.subTest(arguments=arguments):
                result = self.run_cli(*arguments)
                self.assertEqual(result.stdout, stdout)
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.returncode, status)
        _, values = read_header_file(self.read(self.path("a.wav.h")))
        self.assertEqual(values, b"\x01\x02\x03")
        self.assertEqual(sorted(n for n in os.listdir(self.folder.name) if n.endswith(".h")), ["a.wav.h", "c.wav.h"])

    def test_short_data_gets_a_hint(self):
        self.write("c.wav", b"RIFF" + le32(36) + b"WAVEfmt " + le32(16) + bytes(16) + b"data" + le32(10) + b"\x07")
        result = self.run_cli("c.wav")
        self.assertEqual(result.stdout, b"Success to open file!\nData ends early: saved 1 of 10 bytes!\n")
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stderr.startswith(b"quendrel-cli: c.wav: "), result.stderr)
        self.assertEqual(result.stderr.count(b"\n"), 1)
        for way_out in (b"--allow-short", b'sox "c.wav" fixed.wav'):
            self.assertIn(way_out, result.stderr)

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
                self.assertEqual(read_header_file(self.read(path + ".h"))[1], b"\x00\x7f\x80")

    def test_usage(self):
        for arguments in ([], ["--"], ["--frobnicate", "a.wav"], ["-v"]):
            with self.subTest(arguments=arguments):
                result = self.run_cli(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.count(b"\n"), 1)
                self.assertIn(b"usage: quendrel-cli", result.stderr)
        self.assertEqual(self.run_cli("--version").stdout, ("Quendrel %s\n" % os.environ["QUENDREL_VERSION"]).encode())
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
        self.assertEqual(self.read(output), b"earlier")
        self.assertEqual(sorted(os.listdir(self.folder.name)), ["a.wav", "a.wav.h"])

    def stderr_in_slices(self, arguments, terminal):
        """Runs the CLI a few milliseconds at a time, with pauses longer than the
        progress bar's first-draw delay, so that on any machine the export
        outlasts that delay. Standard error is a pseudo-terminal or a pipe;
        returns the exit status and what came through it."""
        reader, writer = pty.openpty() if terminal else os.pipe()
        process = subprocess.Popen([CLI, *arguments], cwd=self.folder.name, stdout=subprocess.DEVNULL,
                                   stderr=writer)
        os.close(writer)
        received = b""

        def drain():
            nonlocal received
            while select.select([reader], [], [], 0)[0]:
                try:
                    chunk = os.read(reader, 65536)
                except OSError:  # a terminal whose last writer has gone
                    return
                if not chunk:
                    return
                received += chunk

        try:
            while process.poll() is None:
                time.sleep(0.003)
                process.send_signal(signal.SIGSTOP)
                time.sleep(0.34)
                process.send_signal(signal.SIGCONT)
                drain()
            process.wait()
            drain()
        finally:
            os.close(reader)
        return process.returncode, received

    @unittest.skipIf(UNDER_WINE, "Wine's console and its services do not survive being stopped and continued")
    def test_progress_bar_on_a_terminal_only(self):
        self.write("big.wav", canonical_wav(bytes(range(256)) * 16384))
        status, shown = self.stderr_in_slices(["big.wav"], terminal=True)
        self.assertEqual(status, 0)
        self.assertIn(b"\r[#", shown)
        self.assertIn(b"%", shown)
        self.assertTrue(shown.endswith(b"\r"), "the bar is not erased at the end")
        status, piped = self.stderr_in_slices(["big.wav"], terminal=False)
        self.assertEqual(status, 0)
        self.assertEqual(piped, b"")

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

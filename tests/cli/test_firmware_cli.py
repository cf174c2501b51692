"""quendrel-cli --firmware and the output options as a build script runs them:
quiet on success, one line per problem, all or nothing for one header."""

import ctypes
import errno
import os
import re
import signal
import stat
import subprocess
import sys
import unittest

try:
    import resource
except ImportError:  # not a POSIX system
    resource = None

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from cli_case import CLI, UNDER_WINE, CliTestCase, report  # noqa: E402


def le16(value):
    return value.to_bytes(2, "little")


def le32(value):
    return value.to_bytes(4, "little")


def chunk(name: bytes, body: bytes) -> bytes:
    return name + le32(len(body)) + body + (b"\0" if len(body) % 2 else b"")


PCM = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16)


def wav(samples: bytes, fmt=PCM) -> bytes:
    chunks = chunk(b"fmt ", fmt) + chunk(b"data", samples)
    return b"RIFF" + le32(4 + len(chunks)) + b"WAVE" + chunks


# The system's words for each cause of an output that cannot be written: the
# C library's natively; under Wine, Wine's or Windows' for the Win32 error the
# cause becomes ("Path not found", "The system cannot find the path
# specified"), without the full stop Windows' text ends with. Windows says a
# write-protected medium; Wine makes a read-only file system a denied access.
CAUSES = {
    errno.ENOENT: r"path not found|cannot find the path specified",
    errno.EISDIR: r"access (is )?denied",
    errno.EROFS: r"write[- ]protected|access (is )?denied",
    errno.ENOSPC: r"disk full|not enough space on the disk",
}

# The same for an input that cannot be opened. Windows refuses to open a
# folder as a file with a denied access.
OPEN_CAUSES = {
    errno.ENOENT: r"file not found|cannot find the file specified",
    errno.ENOTDIR: r"path not found|cannot find the path specified",
    errno.EISDIR: r"access (is )?denied",
    errno.EACCES: r"access (is )?denied",
}

MS_RDONLY, MS_REMOUNT = 1, 32
NOBODY = 65534


class FirmwareCliTest(CliTestCase):
    def mount_small_filesystem(self, name):
        """A 64 KiB tmpfs at `name` in the test's folder, or the test skipped,
        saying why: mounting takes root."""
        libc = ctypes.CDLL(None, use_errno=True)
        folder = self.path(name)
        os.mkdir(folder)
        if libc.mount(b"tmpfs", folder.encode(), b"tmpfs", 0, b"size=64k") != 0:
            self.skipTest("cannot mount a small tmpfs here (%s): the output's causes on a full or read-only "
                          "file system are not tested" % os.strerror(ctypes.get_errno()))
        self.addCleanup(libc.umount, folder.encode())
        return lambda: libc.mount(b"tmpfs", folder.encode(), b"tmpfs", MS_REMOUNT | MS_RDONLY, b"size=64k") == 0

    def assert_cannot_be_written(self, output, cause, *files):
        """The CLI's one line for an output it cannot write, naming the system's reason."""
        result = self.run_cli("--firmware", "-o", output, *files)
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assert_says_why(result.stderr.decode(), "quendrel-cli: %s: cannot be written: " % output, cause, CAUSES)

    def assert_says_why(self, line, prefix, cause, wine_causes):
        """`line` is `prefix` and the system's words for errno `cause` (under
        Wine, Windows' words for it, from `wine_causes`)."""
        if UNDER_WINE:
            self.assertRegex(line, "^%s(?i:%s)\r\n$" % (re.escape(prefix), wine_causes[cause]))
        else:
            self.assertEqual(line, prefix + os.strerror(cause) + "\n")

    def converts(self):
        """Whether this build converts: a Windows build without the audio DLLs does not."""
        result = self.run_cli("--firmware", "--rate", "8000", "-o", "-", "good.wav")
        return b"built without libsndfile" not in result.stderr

    def run_without_root(self, *arguments):
        """The CLI as an ordinary user, so that a file's permissions apply
        even when the tests run as root."""
        def give_up_root():
            if os.geteuid() == 0:
                os.setgroups([])
                os.setgid(NOBODY)
                os.setuid(NOBODY)
        return subprocess.run([CLI, *arguments], capture_output=True, cwd=self.folder.name, timeout=60,
                              preexec_fn=give_up_root)

    def test_an_input_that_cannot_be_opened_says_why(self):
        self.write("good.wav", wav(b"\x01\x02"))
        os.mkdir(self.path("folder.wav"))
        cases = [("missing.wav", errno.ENOENT), ("good.wav/x.wav", errno.ENOTDIR), ("folder.wav", errno.EISDIR)]
        # Copied as they are, and converted: the same words either way.
        modes = [[], ["--rate", "8000"]] if self.converts() else [[]]
        permissions = not UNDER_WINE or os.geteuid() != 0
        if permissions:
            self.write("locked.wav", wav(b"\x03\x04"))
            os.chmod(self.path("locked.wav"), 0)
            os.chmod(self.folder.name, 0o777)  # for the ordinary user's headers
            cases.append(("locked.wav", errno.EACCES))
        for name, cause in cases:
            for mode in modes:
                with self.subTest(name=name, mode=mode):
                    if os.path.exists(self.path("good.wav.h")):
                        os.remove(self.path("good.wav.h"))
                    arguments = ["--firmware", *mode, name, "good.wav"]
                    result = self.run_without_root(*arguments) if permissions else self.run_cli(*arguments)
                    self.assertEqual((result.returncode, result.stdout), (1, b""))
                    self.assert_says_why(result.stderr.decode(), "quendrel-cli: %s: cannot be opened: " % name, cause,
                                         OPEN_CAUSES)
                    self.assertTrue(os.path.exists(self.path("good.wav.h")))
                    self.assertFalse(os.path.exists(self.path(name + ".h")))

    def test_an_output_that_cannot_be_made_says_why(self):
        self.write("a.wav", wav(b"\x01\x02"))
        os.mkdir(self.path("folder"))
        for output, cause in (("missing/a.h", errno.ENOENT), ("folder", errno.EISDIR)):
            with self.subTest(output=output):
                self.assert_cannot_be_written(output, cause, "a.wav")
                self.assertEqual(self.names(), ["a.wav", "folder"])
                self.assertEqual(os.listdir(self.path("folder")), [])

    @unittest.skipIf(UNDER_WINE or resource is None, "a limit of file size is a POSIX process's")
    def test_a_write_the_system_refuses_says_why(self):
        # A write refused for a reason of its own, not a full disk: past the
        # process's limit of file size, its signal ignored, the write fails
        # with EFBIG.
        self.write("a.wav", wav(bytes(4000)))
        self.write("a.h", b"earlier")

        def limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))
        result = subprocess.run([CLI, "--firmware", "-o", "a.h", "a.wav"], capture_output=True,
                                cwd=self.folder.name, timeout=60, preexec_fn=limit)
        self.assertEqual((result.returncode, result.stdout, result.stderr.decode()),
                         (1, b"", "quendrel-cli: a.h: cannot be written: %s\n" % os.strerror(errno.EFBIG)))
        self.assertEqual(self.names(), ["a.h", "a.wav"])
        self.assertEqual(self.read("a.h"), b"earlier")

    def test_an_output_on_a_read_only_file_system_says_so(self):
        self.write("a.wav", wav(b"\x01\x02"))
        make_read_only = self.mount_small_filesystem("ro")
        self.write("ro/a.h", b"earlier")
        if not make_read_only():
            self.skipTest("cannot make the tmpfs read-only here (%s)" % os.strerror(ctypes.get_errno()))
        # A new output and one that would replace an earlier file.
        for output in ("ro/new.h", "ro/a.h"):
            with self.subTest(output=output):
                self.assert_cannot_be_written(output, errno.EROFS, "a.wav")
                self.assertEqual(sorted(os.listdir(self.path("ro"))), ["a.h"])
                self.assertEqual(self.read("ro/a.h"), b"earlier")

    def test_an_output_that_fills_its_file_system_says_so(self):
        # Forty thousand bytes take six times as many in the header: more than the file system holds.
        self.write("a.wav", wav(bytes(40000)))
        self.mount_small_filesystem("small")
        self.write("small/a.h", b"earlier")
        self.assert_cannot_be_written("small/a.h", errno.ENOSPC, "a.wav")
        self.assertEqual(os.listdir(self.path("small")), ["a.h"])
        self.assertEqual(self.read("small/a.h"), b"earlier")

    def test_quiet_on_success_header_beside_each_file(self):
        self.write("Door Bell.wav", wav(b"\x01\x02\x03\x04"))
        self.write("8bit.wav", wav(b"\x05\x06"))
        result = self.run_cli("--firmware", "Door Bell.wav", "8bit.wav")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        self.assertEqual(self.names(), ["8bit.wav", "8bit.wav.h", "Door Bell.wav", "Door Bell.wav.h"])
        door = self.read("Door Bell.wav.h")
        self.assertIn(b"static const uint8_t door_bell[DOOR_BELL_LENGTH] QUENDREL_UNUSED = {\r\n"
                      b"    0x01, 0x02, 0x03, 0x04,\r\n};\r\n", door)
        self.assertIn(b"#define _8BIT_LENGTH 2u\r\n", self.read("8bit.wav.h"))

    def test_usage_errors_touch_nothing(self):
        self.write("a.wav", wav(b"\x01\x02"))
        for arguments in (["--firmware", "--align", "6", "a.wav"], ["--literal", "a.wav"],
                          ["--name", "a b", "a.wav"], ["--firmware", "-o"], ["--firmware", "--table", "t", "a.wav"],
                          # An unset shell variable: no path, not standard output.
                          ["--firmware", "-o", "", "a.wav"], ["-o", "", "a.wav"]):
            with self.subTest(arguments=arguments):
                result = self.run_cli(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.count(b"\n"), 1)
                self.assertTrue(result.stderr.startswith(b"quendrel-cli: "), result.stderr)
                self.assertEqual(self.names(), ["a.wav"])

    def test_problems_one_line_each(self):
        self.write("good.wav", wav(b"\x01\x02"))
        self.write("text.wav", b"just text with data in it" * 4)
        self.write("late.wav", b"RIFF" + le32(30) + b"WAVE" + chunk(b"data", b"ab") + chunk(b"fmt ", PCM))
        self.write("short.wav", b"RIFF" + le32(100) + b"WAVE" + chunk(b"fmt ", PCM) + b"data" + le32(10) + b"abcd")
        cases = [
            ("text.wav", "quendrel-cli: text.wav: not a RIFF/WAVE file\n"),
            ("late.wav", "quendrel-cli: late.wav: no \"fmt \" chunk before the \"data\" chunk\n"),
            ("short.wav", "quendrel-cli: short.wav: the data chunk ends early: its size field claims 10 bytes, "
                          "the file holds 4; if the sound is complete, pass --allow-short, or re-save the file "
                          "(for example: sox \"short.wav\" fixed.wav)\n"),
        ]
        # The failing FILE first and last: the others get their headers either way.
        for name, problem in cases:
            for order in ([name, "good.wav"], ["good.wav", name]):
                with self.subTest(name=name, order=order):
                    if os.path.exists(self.path("good.wav.h")):
                        os.remove(self.path("good.wav.h"))
                    result = self.run_cli("--firmware", *order)
                    self.assertEqual((result.returncode, result.stdout, result.stderr), (1, b"", report(problem)))
                    self.assertFalse(os.path.exists(self.path(name + ".h")))
                    self.assertTrue(os.path.exists(self.path("good.wav.h")))
        allowed = self.run_cli("--firmware", "--allow-short", "short.wav")
        self.assertEqual((allowed.returncode, allowed.stderr), (0, b""))
        # "short" is a keyword: the name the file gives is short_sound.
        self.assertIn(b"#define SHORT_SOUND_LENGTH 4u\r\n", self.read("short.wav.h"))

    def test_one_header_for_several_files_all_or_nothing(self):
        self.write("a.wav", wav(b"\x01\x02"))
        self.write("b.wav", wav(b"\x03\x04"))
        self.write("bad.wav", b"RIFF" + le32(4) + b"WAVE")
        self.write("all.h", b"earlier")
        failed = self.run_cli("--firmware", "-o", "all.h", "a.wav", "bad.wav", "b.wav")
        self.assertEqual((failed.returncode, failed.stderr), (1, report("quendrel-cli: bad.wav: no \"data\" chunk\n")))
        self.assertEqual(self.read("all.h"), b"earlier")
        self.assertEqual(self.names(), ["a.wav", "all.h", "b.wav", "bad.wav"])

        written = self.run_cli("--firmware", "-o", "all.h", "--table", "sounds", "a.wav", "b.wav")
        self.assertEqual((written.returncode, written.stdout, written.stderr), (0, b"", b""))
        header = self.read("all.h")
        self.assertIn(b"#ifndef QUENDREL_A_B_SOUNDS_H\r\n", header)
        self.assertIn(b"    {a, A_LENGTH, A_SAMPLE_RATE, A_FRAMES, A_FRAMES_PER_BLOCK, A_CHANNELS, A_BITS_PER_SAMPLE, "
                      b"A_FORMAT, A_BLOCK_ALIGN},\r\n", header)
        self.assertTrue(header.endswith(b"#endif /* QUENDREL_A_B_SOUNDS_H */\r\n"))

    def run_limited(self, limit, *arguments):
        """The CLI with at most `limit` open files."""
        def lower():
            resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
        return subprocess.run([CLI, *arguments], capture_output=True, cwd=self.folder.name, timeout=120,
                              preexec_fn=lower)

    @unittest.skipIf(UNDER_WINE, "a limit of open files is a POSIX process's")
    @unittest.skipIf(os.environ.get("QUENDREL_CLI_SANITIZED") == "1",
                     "the sanitizers' runtime needs descriptors of its own, more than this test leaves")
    def test_one_input_open_at_a_time(self):
        for name in ("a.wav", "b.wav", "c.wav"):
            self.write(name, wav(b"\x01\x02"))
        # Standard input, output and error, the header's temporary file, and
        # one input: enough for any number of sounds.
        enough = self.run_limited(5, "--firmware", "-o", "all.h", "a.wav", "b.wav", "c.wav")
        self.assertEqual((enough.returncode, enough.stderr), (0, b""))
        # One fewer, and the input cannot be opened again for its array: the
        # cause is said, and nothing is written.
        os.remove(self.path("all.h"))
        too_few = self.run_limited(4, "--firmware", "-o", "all.h", "a.wav")
        self.assertEqual((too_few.returncode, too_few.stderr.decode()),
                         (1, "quendrel-cli: a.wav: cannot be opened: %s\n" % os.strerror(errno.EMFILE)))
        self.assertEqual(self.names(), ["a.wav", "b.wav", "c.wav"])

    @unittest.skipIf(UNDER_WINE or not os.path.exists("/dev/full"), "needs /dev/full")
    def test_a_full_standard_output_is_a_failure(self):
        self.write("a.wav", wav(b"\x01\x02"))
        # The classic export's report as it always was; the firmware header's names the cause.
        for arguments, report_line in (
                (["--firmware", "-o", "-", "a.wav"],
                 "quendrel-cli: standard output: cannot be written: %s\n" % os.strerror(errno.ENOSPC)),
                (["-o", "-", "a.wav"], "cannot write to standard output\n")):
            with self.subTest(arguments=arguments), open("/dev/full", "wb") as full:
                result = subprocess.run([CLI, *arguments], stdout=full, stderr=subprocess.PIPE,
                                        cwd=self.folder.name, timeout=60)
                self.assertEqual(result.returncode, 1)
                self.assertTrue(result.stderr.decode().endswith(report_line), result.stderr)

    @unittest.skipIf(UNDER_WINE, "a limit of open files is a POSIX process's")
    def test_a_thousand_sounds_under_a_low_limit_of_open_files(self):
        names = ["s%04d.wav" % i for i in range(1000)]
        for i, name in enumerate(names):
            self.write(name, wav(le16(i)))
        written = self.run_limited(64, "--firmware", "-o", "all.h", "--table", "all", *names)
        self.assertEqual((written.returncode, written.stderr), (0, b""))
        header = self.read("all.h")
        self.assertEqual(header.count(b"] QUENDREL_UNUSED = {"), 1001)  # the arrays and the table
        self.assertIn(b"static const uint8_t s0999[S0999_LENGTH] QUENDREL_UNUSED = {\r\n    0xe7, 0x03,\r\n};", header)
        # Still all or nothing: one FILE that fails keeps the earlier header.
        self.write(names[500], b"RIFF" + le32(4) + b"WAVE")
        failed = self.run_limited(64, "--firmware", "-o", "all.h", *names)
        self.assertEqual((failed.returncode, failed.stderr), (1, report("quendrel-cli: s0500.wav: no \"data\" chunk\n")))
        self.assertEqual(self.read("all.h"), header)

    def test_standard_output(self):
        self.write("a.wav", wav(b"\x01\x02"))
        to_file = self.run_cli("--firmware", "-o", "a.h", "a.wav")
        to_stdout = self.run_cli("--firmware", "-o", "-", "a.wav")
        self.assertEqual((to_stdout.returncode, to_stdout.stderr), (0, b""))
        self.assertEqual(to_stdout.stdout, self.read("a.h"))
        # The classic header on standard output puts the dialog's messages aside.
        classic = self.run_cli("-o", "-", "-n", "chime", "a.wav")
        self.assertEqual(classic.returncode, 0)
        self.assertEqual(classic.stderr, report("Success to open file!\nSuccess to save data!\n"))
        self.assertIn(b"#include <stdio.h>\r\nconst unsigned char chime[] = {\r\n0x01, 0x02, };", classic.stdout)
        self.assertEqual(self.names(), ["a.h", "a.wav"])

    @unittest.skipIf(UNDER_WINE, "FIFOs and symbolic links are POSIX files")
    def test_an_output_that_is_a_fifo_or_a_link(self):
        """A FIFO takes the header where it is, as with a shell's >, and stays
        a FIFO; a symbolic link stays a link and the header it points to is
        replaced."""
        self.write("a.wav", wav(b"\x01\x02"))
        expected = self.run_cli("--firmware", "-o", "-", "a.wav").stdout
        os.mkfifo(self.path("fifo"))
        # The reader is there first, so the CLI does not wait for one.
        reader = os.open(self.path("fifo"), os.O_RDONLY | os.O_NONBLOCK)
        try:
            to_fifo = self.run_cli("--firmware", "-o", "fifo", "a.wav")
            received = os.read(reader, 1 << 16)
        finally:
            os.close(reader)
        self.assertEqual((to_fifo.returncode, to_fifo.stderr), (0, b""))
        self.assertEqual(received, expected)
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.path("fifo")).st_mode))
        self.write("real.h", b"earlier output")
        os.symlink("real.h", self.path("link.h"))
        to_link = self.run_cli("--firmware", "-o", "link.h", "a.wav")
        self.assertEqual((to_link.returncode, to_link.stderr), (0, b""))
        self.assertTrue(os.path.islink(self.path("link.h")))
        self.assertEqual(self.read("real.h"), expected)
        self.assertEqual(self.names(), ["a.wav", "fifo", "link.h", "real.h"])
        # A link the kernel follows to no file, as /dev/stdout is to a pipe.
        if os.path.isdir("/proc/self/fd"):
            os.symlink("/proc/self/fd/1", self.path("stdout.h"))
            to_pipe = self.run_cli("--firmware", "-o", "stdout.h", "a.wav")
            self.assertEqual((to_pipe.returncode, to_pipe.stdout, to_pipe.stderr), (0, expected, b""))
            self.assertTrue(os.path.islink(self.path("stdout.h")))

    def test_classic_output_path_and_name(self):
        self.write("a.wav", wav(b"\x01\x02"))
        result = self.run_cli("--output", "out.h", "--name", "chime", "a.wav")
        self.assertEqual(result.stdout, b"Success to open file!\nSuccess to save data!\n")
        self.assertTrue(self.read("out.h").endswith(b"const unsigned char chime[] = {\r\n0x01, 0x02, };"))
        self.assertEqual(self.names(), ["a.wav", "out.h"])


if __name__ == "__main__":
    unittest.main()

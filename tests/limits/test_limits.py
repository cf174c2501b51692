"""The limits of cmake/QuendrelLimits.cmake, each run at its edges through
every place that reads it: the CLI's checks and messages, the conversion
(which writes the values it was given, and checks a block against a sound's
own channels), quendrel_add_sounds at configure time, the help text and man
page, and the docs. The IMA ADPCM block rule is the decoder's header's
(include/quendrel/ima_adpcm.h), which the table reads: its numbers are taken
from the header here, and the decoder is run at the same edges. A limit
changed anywhere but in its one place fails here."""

import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from firmware_header import read_firmware_header  # noqa: E402
from wav_file import make_wav  # noqa: E402

CLI = os.environ["QUENDREL_CLI"]
DECODE_FILE = os.environ["QUENDREL_DECODE_FILE"]
MAN_PAGE = os.environ.get("QUENDREL_MAN_PAGE")
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def read_table():
    """Each set() of the table: its name and its values."""
    with open(os.path.join(SOURCE, "cmake", "QuendrelLimits.cmake"), encoding="utf-8") as f:
        text = re.sub(r"#.*", "", f.read())
    return {name: values.split() for name, values in re.findall(r"set\((QUENDREL_\w+)\s+([^)]*)\)", text)}


def read_block_rule():
    """The IMA ADPCM block rule's #defines in the decoder's header, by name."""
    with open(os.path.join(SOURCE, "include", "quendrel", "ima_adpcm.h"), encoding="utf-8") as f:
        text = f.read()
    return {name: int(value) for name, value in
            re.findall(r"^#define QUENDREL_IMA_ADPCM_(\w*BLOCK\w*) ([0-9]+)u?$", text, re.M)}


TABLE = read_table()
BLOCK_RULE = read_block_rule()
LOWEST_RATE = int(TABLE["QUENDREL_LOWEST_RATE"][0])
HIGHEST_RATE = int(TABLE["QUENDREL_HIGHEST_RATE"][0])
CHANNEL_COUNTS = [int(count) for count in TABLE["QUENDREL_CHANNEL_COUNTS"]]
SAMPLE_FORMATS = TABLE["QUENDREL_SAMPLE_FORMATS"]
BLOCK_STEP = BLOCK_RULE["BLOCK_MULTIPLE_PER_CHANNEL"]
BLOCK_LEAST = BLOCK_RULE["MIN_BLOCK_PER_CHANNEL"]
BLOCK_MOST = BLOCK_RULE["MAX_BLOCK"]
BLOCK_DEFAULT = int(TABLE["QUENDREL_IMA_BLOCK_DEFAULT"][0])
HIGHEST_ALIGN = int(TABLE["QUENDREL_HIGHEST_ALIGN"][0])

MONO = make_wav(bytes(range(64)), rate=8000, channels=1)
STEREO = make_wav(bytes(range(64)), rate=8000, channels=2)


def run(command, cwd=None):
    return subprocess.run(command, capture_output=True, cwd=cwd, timeout=600)


class LimitsTestCase(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="quendrel-limits-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        for name, wav in (("mono.wav", MONO), ("stereo.wav", STEREO)):
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(wav)


class CliLimitsTest(LimitsTestCase):
    def convert(self, *options, sound="mono.wav"):
        return run([CLI, "--firmware", *options, "-o", "-", "--", sound], cwd=self.folder)

    def constants(self, *options, sound="mono.wav"):
        result = self.convert(*options, sound=sound)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        return read_firmware_header(result.stdout)[0]

    def refused(self, option, value, problem, *options):
        result = self.convert(*options, option, value)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.decode("utf-8").split("; usage:")[0],
                         "quendrel-cli: %s: '%s' %s" % (option, value, problem))

    def test_rates(self):
        for rate in (LOWEST_RATE, HIGHEST_RATE):
            with self.subTest(rate=rate):
                self.assertEqual(self.constants("--rate", str(rate))["MONO_SAMPLE_RATE"], rate)
        for rate in (LOWEST_RATE - 1, HIGHEST_RATE + 1):
            with self.subTest(rate=rate):
                self.refused("--rate", str(rate), "is not a rate from %d to %d Hz" % (LOWEST_RATE, HIGHEST_RATE))

    def test_channel_counts(self):
        for count in CHANNEL_COUNTS:
            with self.subTest(channels=count):
                self.assertEqual(self.constants("--channels", str(count))["MONO_CHANNELS"], count)
        listed = " or ".join(str(count) for count in CHANNEL_COUNTS)
        for count in (min(CHANNEL_COUNTS) - 1, max(CHANNEL_COUNTS) + 1):
            with self.subTest(channels=count):
                self.refused("--channels", str(count), "is not " + listed)

    def test_sample_formats(self):
        for name in SAMPLE_FORMATS:
            with self.subTest(sample=name):
                self.assertIn("MONO_FORMAT", self.constants("--sample", name))
        self.refused("--sample", "s12", "is not one of " + ", ".join(SAMPLE_FORMATS))

    def test_ima_adpcm_blocks(self):
        ima = ("--sample", "ima-adpcm")
        # Without --block-align, the default a channel of the sound written:
        # its own channels, or those --channels mixes it to.
        for sound, options, channels in (("mono.wav", (), 1), ("stereo.wav", (), 2),
                                         ("stereo.wav", ("--channels", "1"), 1),
                                         ("mono.wav", ("--channels", "2"), 2)):
            with self.subTest(sound=sound, options=options):
                self.assertEqual(self.constants(*ima, *options, sound=sound)[sound[:-4].upper() + "_BLOCK_ALIGN"],
                                 BLOCK_DEFAULT * channels)
        for block in (BLOCK_LEAST, BLOCK_LEAST + BLOCK_STEP, BLOCK_MOST):
            with self.subTest(block=block):
                self.assertEqual(self.constants(*ima, "--block-align", str(block))["MONO_BLOCK_ALIGN"], block)
        problem = "is not a multiple of %d from %d to %d" % (BLOCK_STEP, BLOCK_LEAST, BLOCK_MOST)
        for block in (BLOCK_LEAST - BLOCK_STEP, BLOCK_LEAST + 1, BLOCK_MOST + BLOCK_STEP):
            with self.subTest(block=block):
                self.refused("--block-align", str(block), problem, *ima)
        # A block that fits one channel but not two: refused with --channels,
        # and by the conversion for a sound of two channels of its own.
        # Both in the same words.
        block = BLOCK_LEAST + BLOCK_STEP
        misfit = ("a block of %d bytes does not fit 2 channels: IMA ADPCM needs a multiple of %d bytes, from %d to %d"
                  % (block, 2 * BLOCK_STEP, 2 * BLOCK_LEAST, BLOCK_MOST))
        result = self.convert(*ima, "--channels", "2", "--block-align", str(block))
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.decode("utf-8").split("; usage:")[0], "quendrel-cli: --block-align: " + misfit)
        result = self.convert(*ima, "--block-align", str(block), sound="stereo.wav")
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertEqual(result.stderr.decode("utf-8"), "quendrel-cli: stereo.wav: %s\n" % misfit)

    def test_alignments(self):
        alignment = 1
        while alignment <= HIGHEST_ALIGN:
            with self.subTest(align=alignment):
                result = self.convert("--align", str(alignment))
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertIn(b"QUENDREL_ALIGNED(%d)" % alignment, result.stdout)
            alignment *= 2
        for alignment in (0, 3, 2 * HIGHEST_ALIGN):
            with self.subTest(align=alignment):
                self.refused("--align", str(alignment), "is not a power of two from 1 to %d" % HIGHEST_ALIGN)


def ima_adpcm_wav(channels, block_align):
    """A WAV of one IMA ADPCM block of silence: each channel's header (sample
    0, step index 0) and codes 0, the fact chunk counting the block's frames."""
    frames = 2 * (block_align // channels - 4) + 1 if block_align >= 4 * channels else 1
    fmt = struct.pack("<HHIIHHHH", 0x11, channels, 8000, 4000, block_align, 4, 2, frames)
    chunks = [(b"fmt ", fmt), (b"fact", struct.pack("<I", frames)), (b"data", bytes(block_align))]
    body = b"WAVE" + b"".join(name + struct.pack("<I", len(data)) + data for name, data in chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body, frames


class DecoderLimitsTest(LimitsTestCase):
    """The firmware's IMA ADPCM decoder takes the blocks the CLI writes, and
    refuses the others, at the same edges."""

    def decode(self, channels, block_align):
        wav, frames = ima_adpcm_wav(channels, block_align)
        path = os.path.join(self.folder, "block-%d-%d.wav" % (channels, block_align))
        with open(path, "wb") as f:
            f.write(wav)
        result = run([DECODE_FILE, "ima", path])
        return result.returncode, result.stderr.decode("utf-8", "replace"), frames

    def test_the_decoder_keeps_the_rule(self):
        takes = [(1, BLOCK_LEAST), (1, BLOCK_LEAST + BLOCK_STEP), (1, BLOCK_MOST), (2, 2 * BLOCK_LEAST),
                 (2, 2 * (BLOCK_LEAST + BLOCK_STEP)), (2, BLOCK_MOST)]
        refuses = [(1, BLOCK_LEAST - BLOCK_STEP), (1, BLOCK_LEAST + 1), (1, BLOCK_MOST + BLOCK_STEP),
                   (2, BLOCK_LEAST), (2, 2 * BLOCK_LEAST + BLOCK_STEP), (2, BLOCK_MOST + 2 * BLOCK_STEP)]
        for channels, block_align in takes:
            with self.subTest(channels=channels, block_align=block_align):
                status, text, frames = self.decode(channels, block_align)
                self.assertEqual(status, 0, text)
                self.assertIn("frames=%d damaged=0" % frames, text)
        for channels, block_align in refuses:
            with self.subTest(channels=channels, block_align=block_align):
                status, text, _ = self.decode(channels, block_align)
                self.assertEqual(status, 2, text)


class HelpLimitsTest(unittest.TestCase):
    """The help and the man page name each limit where its option is described."""

    def texts(self):
        result = run([CLI, "--help"])
        self.assertEqual(result.returncode, 0)
        yield "--help", " ".join(result.stdout.decode("utf-8").split())
        if MAN_PAGE:
            with open(MAN_PAGE, encoding="utf-8") as f:
                # As it reads: no fonts, no escapes.
                text = re.sub(r"\\f[BIR]|\\&", "", f.read()).replace("\\-", "-")
                yield "man page", " ".join(text.split())

    def test_every_limit_is_named(self):
        for where, text in self.texts():
            with self.subTest(where=where):
                self.assertIn("(%d to %d)" % (LOWEST_RATE, HIGHEST_RATE), text)
                self.assertIn("(a power of two, 1 to %d)" % HIGHEST_ALIGN, text)
                self.assertIn("a multiple of %d x channels from %d x channels to %d (default %d x channels)"
                              % (BLOCK_STEP, BLOCK_LEAST, BLOCK_MOST, BLOCK_DEFAULT), text)
                formats = text[text.index("--sample FORMAT"):text.index("--block-align N")]
                for name in SAMPLE_FORMATS:
                    self.assertRegex(formats, r"(^|[ ,(])%s([ ,;)]|$)" % re.escape(name))
                channels = text[text.index("--channels N"):text.index("--sample FORMAT")]
                for count in CHANNEL_COUNTS:
                    self.assertIn("%d: " % count, channels)


class ReadmeLimitsTest(unittest.TestCase):
    """The manual's tables of options say what the help says."""

    def test_every_limit_is_named(self):
        docs = os.path.join(SOURCE, "docs")
        text = ""
        for name in sorted(os.listdir(docs)):
            if name.endswith(".md"):
                with open(os.path.join(docs, name), encoding="utf-8") as f:
                    text += " ".join(f.read().split()) + " "
        self.assertIn("(a power of two, 1 to %d)" % HIGHEST_ALIGN, text)
        self.assertIn("resample to HZ (%d to %d)" % (LOWEST_RATE, HIGHEST_RATE), text)
        self.assertIn("a multiple of %d x channels from %d x channels to %d; %d x channels if not given"
                      % (BLOCK_STEP, BLOCK_LEAST, BLOCK_MOST, BLOCK_DEFAULT), text)
        self.assertIn("an ALIGN that is no power of two from 1 to %d, a BLOCK_ALIGN that is no multiple of %d from %d "
                      "to %d" % (HIGHEST_ALIGN, BLOCK_STEP, BLOCK_LEAST, BLOCK_MOST), text)


# A project that takes the CLI under test as Quendrel::cli, as the package's
# imported target does, and the function from this source tree.
PROJECT_START = """cmake_minimum_required(VERSION 3.25)
project(limits C)
add_executable(Quendrel::cli IMPORTED)
set_target_properties(Quendrel::cli PROPERTIES IMPORTED_LOCATION "${QUENDREL_CLI}")
include("${QUENDREL_SOURCE_DIR}/cmake/QuendrelSounds.cmake")
"""


class CMakeLimitsTest(LimitsTestCase):
    def configure(self, name, calls):
        project = os.path.join(self.folder, name)
        os.makedirs(project)
        with open(os.path.join(project, "CMakeLists.txt"), "w", encoding="utf-8") as f:
            f.write(PROJECT_START + calls)
        with open(os.path.join(project, "app.c"), "w", encoding="utf-8") as f:
            f.write("int main(void) { return 0; }\n")
        return run(["cmake", "-S", project, "-B", os.path.join(project, "build"), "-G", "Ninja",
                    "-DQUENDREL_CLI=" + CLI, "-DQUENDREL_SOURCE_DIR=" + SOURCE])

    def sound(self, name="mono.wav"):
        return "[==[%s]==]" % os.path.join(self.folder, name)

    def test_the_edges_configure(self):
        arguments = ["RATE %d" % LOWEST_RATE, "RATE %d" % HIGHEST_RATE, "ALIGN 1", "ALIGN %d" % HIGHEST_ALIGN,
                     "SAMPLE ima-adpcm BLOCK_ALIGN %d" % BLOCK_LEAST, "SAMPLE ima-adpcm BLOCK_ALIGN %d" % BLOCK_MOST,
                     "SAMPLE ima-adpcm CHANNELS 2 BLOCK_ALIGN %d" % (2 * BLOCK_LEAST)]
        arguments += ["CHANNELS %d" % count for count in CHANNEL_COUNTS]
        arguments += ["SAMPLE " + name for name in SAMPLE_FORMATS]
        calls = "".join("add_executable(app%d app.c)\nquendrel_add_sounds(app%d SOUNDS %s %s)\n"
                        % (number, number, self.sound(), argument) for number, argument in enumerate(arguments))
        result = self.configure("edges", calls)
        self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace"))

    def test_past_the_edges_stops_the_configure(self):
        least_pair = BLOCK_LEAST + BLOCK_STEP  # fits one channel, not two
        cases = [
            ("RATE %d" % (LOWEST_RATE - 1), 'RATE "%d" is not a rate from %d to %d Hz'
             % (LOWEST_RATE - 1, LOWEST_RATE, HIGHEST_RATE)),
            ("RATE %d" % (HIGHEST_RATE + 1), 'RATE "%d" is not a rate from %d to %d Hz'
             % (HIGHEST_RATE + 1, LOWEST_RATE, HIGHEST_RATE)),
            ("CHANNELS %d" % (max(CHANNEL_COUNTS) + 1), 'CHANNELS "%d" is not %s'
             % (max(CHANNEL_COUNTS) + 1, " or ".join(str(count) for count in CHANNEL_COUNTS))),
            ("SAMPLE s12", 'SAMPLE "s12" is not one of ' + ", ".join(SAMPLE_FORMATS)),
            ("ALIGN %d" % (2 * HIGHEST_ALIGN), 'ALIGN "%d" is not a power of two from 1 to %d'
             % (2 * HIGHEST_ALIGN, HIGHEST_ALIGN)),
            ("SAMPLE ima-adpcm BLOCK_ALIGN %d" % (BLOCK_MOST + BLOCK_STEP), 'BLOCK_ALIGN "%d" is not a multiple of '
             "%d from %d to %d" % (BLOCK_MOST + BLOCK_STEP, BLOCK_STEP, BLOCK_LEAST, BLOCK_MOST)),
            ("SAMPLE ima-adpcm BLOCK_ALIGN %d" % (BLOCK_LEAST - BLOCK_STEP), 'BLOCK_ALIGN "%d" is not a multiple of '
             "%d from %d to %d" % (BLOCK_LEAST - BLOCK_STEP, BLOCK_STEP, BLOCK_LEAST, BLOCK_MOST)),
            ("SAMPLE ima-adpcm CHANNELS 2 BLOCK_ALIGN %d" % least_pair, 'BLOCK_ALIGN "%d" does not fit CHANNELS 2: '
             "IMA ADPCM needs a multiple of %d bytes a channel, at least %d a channel"
             % (least_pair, BLOCK_STEP, BLOCK_LEAST)),
            # One channel's least, below two channels' least.
            ("SAMPLE ima-adpcm CHANNELS 2 BLOCK_ALIGN %d" % BLOCK_LEAST, 'BLOCK_ALIGN "%d" does not fit CHANNELS 2: '
             "IMA ADPCM needs a multiple of %d bytes a channel, at least %d a channel"
             % (BLOCK_LEAST, BLOCK_STEP, BLOCK_LEAST)),
        ]
        for number, (argument, message) in enumerate(cases):
            with self.subTest(argument=argument):
                result = self.configure("case%d" % number, "add_executable(app app.c)\n"
                                        "quendrel_add_sounds(app SOUNDS %s %s)\n" % (self.sound(), argument))
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("quendrel_add_sounds(app): " + message, " ".join(result.stderr.decode("utf-8").split()))


if __name__ == "__main__":
    unittest.main()

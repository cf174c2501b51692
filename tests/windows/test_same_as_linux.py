"""A Windows build converts as the Linux build does.

The same sounds through both CLIs: WAV, FLAC and Ogg Vorbis inputs give the
same bytes wherever nothing is resampled (the dither, the G.711 tables and
the codecs' encoders are our own arithmetic, in SSE2 on both Windows builds);
resampled, libsoxr may take another SIMD path on the other system, so a
sample may differ by one step of the last bit, no more. MP3 decoders choose
code by CPU, so MP3 inputs are held to a measure: the difference must stay
far below the sound.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from firmware_header import read_firmware_header  # noqa: E402

WINDOWS_CLI = os.environ["QUENDREL_CLI"]
LINUX_CLI = os.environ["QUENDREL_LINUX_CLI"]

# --sample: how to read the array's samples, a column a channel.
SAMPLE_TYPES = {"u8": np.uint8, "s16": "<i2", "s32": "<i4", "f32": "<f4"}


class SameAsLinuxTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.access(LINUX_CLI, os.X_OK):
            raise AssertionError("no Linux quendrel-cli at %s: build the native preset first" % LINUX_CLI)
        cls.folder = tempfile.mkdtemp(prefix="quendrel-same-")
        source = cls.path("source.wav")
        # Stereo, 44.1 kHz, 16-bit: chords, a sweep and noise, 2 s.
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", source, "synth", "2", "sine", "220-3000",
                        "pluck", "E3", "synth", "2", "whitenoise", "mix", "gain", "-8"], check=True)
        subprocess.run(["sox", source, "-b", "24", cls.path("source.flac")], check=True)
        subprocess.run(["sox", source, "-C", "4", cls.path("source.ogg")], check=True)
        subprocess.run(["sox", source, "-C", "128", cls.path("source.mp3")], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    @classmethod
    def path(cls, name):
        return os.path.join(cls.folder, name)

    def both(self, source, *options):
        """The (constants, array) that each CLI makes of `source`."""
        results = []
        for cli in (LINUX_CLI, WINDOWS_CLI):
            result = subprocess.run([cli, "--firmware", *options, "-n", "sound", "-o", "-", source],
                                    capture_output=True, timeout=600, cwd=self.folder)
            self.assertEqual((result.returncode, result.stderr), (0, b""), (cli, options))
            constants, arrays = read_firmware_header(result.stdout)
            results.append((constants, arrays["sound"]))
        return results

    def test_same_bytes_without_resampling(self):
        conversions = [
            ("--sample", "s16"),
            ("--sample", "u8"),  # dithered
            ("--sample", "u8", "--no-dither"),
            ("--channels", "1", "--sample", "s16"),
            ("--sample", "ulaw"),
            ("--sample", "alaw"),
            ("--sample", "f32"),
            ("--sample", "ima-adpcm"),
            ("--channels", "1", "--sample", "ima-adpcm", "--block-align", "1024"),
            ("--sample", "qoa"),
        ]
        for source in ("source.wav", "source.flac", "source.ogg"):
            for options in conversions:
                with self.subTest(source=source, options=options):
                    (linux_constants, linux), (windows_constants, windows) = self.both(self.path(source), *options)
                    self.assertEqual(windows_constants, linux_constants)
                    self.assertEqual(len(windows), len(linux))
                    if windows != linux:
                        self.fail("the arrays differ from byte %d" %
                                  next(i for i, (a, b) in enumerate(zip(windows, linux)) if a != b))

    def test_resampled_within_one_step(self):
        for source in ("source.wav", "source.flac", "source.ogg"):
            for sample in ("s16", "u8"):
                with self.subTest(source=source, sample=sample):
                    (linux_constants, linux), (windows_constants, windows) = self.both(
                        self.path(source), "--rate", "16000", "--sample", sample, "--no-dither")
                    self.assertEqual(windows_constants, linux_constants)
                    a = np.frombuffer(linux, SAMPLE_TYPES[sample]).astype(np.int64)
                    b = np.frombuffer(windows, SAMPLE_TYPES[sample]).astype(np.int64)
                    differing = np.count_nonzero(a != b)
                    print("%s --rate 16000 --sample %s: %d of %d samples differ, by at most %d" %
                          (source, sample, differing, len(a), np.max(np.abs(a - b)) if len(a) else 0))
                    self.assertLessEqual(np.max(np.abs(a - b)), 1)

    def test_mp3_by_measure(self):
        for options in (("--sample", "s16"), ("--rate", "16000", "--channels", "1", "--sample", "s16")):
            with self.subTest(options=options):
                (linux_constants, linux), (windows_constants, windows) = self.both(self.path("source.mp3"), *options)
                self.assertEqual(windows_constants, linux_constants)
                a = np.frombuffer(linux, "<i2").astype(np.float64)
                b = np.frombuffer(windows, "<i2").astype(np.float64)
                difference = np.sqrt(np.mean((a - b) ** 2))
                level = np.sqrt(np.mean(a ** 2))
                below = 20 * np.log10(level / difference) if difference > 0 else float("inf")
                print("MP3 %s: %d of %d samples differ, at most by %d; the difference is %.1f dB below the sound" %
                      (" ".join(options), np.count_nonzero(a != b), len(a), np.max(np.abs(a - b)), below))
                # 16-bit rounding alone is 90 dB below a sound at this level.
                self.assertGreater(below, 80)


if __name__ == "__main__":
    unittest.main()

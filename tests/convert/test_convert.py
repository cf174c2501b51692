"""Converting on the way in, against sox as the independent reference.

Two resamplers never give the same bytes, so the resampled cases are compared
by measure: the length in frames, the fundamental's frequency and level, and
THD+N, for sines and a sweep and for MP3, FLAC and Ogg inputs that sox made.
Exact cases are compared byte for byte: doubling a mono sound, widening the
bit depth, G.711 encoding of every 16-bit value (against G.711's segment rule
written out below, as Python 3.13 has no audioop), rounding without dither.
And dither must leave no spurs above the noise floor.
"""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from cli_case import ERROR_LINE_END, UNDER_WINE  # noqa: E402
from firmware_header import read_firmware_header  # noqa: E402
from wav_file import read_wav  # noqa: E402
import measure  # noqa: E402

CLI = os.environ["QUENDREL_CLI"]
BLOCK = 4096  # the frames the conversion reads at a time


def ulaw_of(sample: int) -> int:
    """G.711 u-law code of a 16-bit sample, by the segment rule.

    The 16 bits are cut to 14 and the magnitude clipped to 8158, the top of
    the last segment, then biased by 33 so that each segment ends at a power
    of two less one: the segment is the biased magnitude's bit length less 6,
    the step the 4 bits after its leading one. The code is sign (1 for
    negative), segment and step, with every bit inverted.
    """
    value = sample >> 2
    sign = 0x80 if value < 0 else 0x00
    magnitude = min(abs(value), 8158) + 33
    segment = magnitude.bit_length() - 6
    return (sign | segment << 4 | (magnitude >> (segment + 1)) & 0x0F) ^ 0xFF


def alaw_of(sample: int) -> int:
    """G.711 A-law code of a 16-bit sample, by the segment rule.

    The 16 bits are cut to 13, a negative value taken as its one's complement
    (magnitudes 0..4095). Segments 0 and 1 share a step of 2, each later
    segment doubles it; the code is sign (1 for positive), segment and the 4
    bits of the step, with the even bits inverted (XOR 0x55).
    """
    value = sample >> 3
    sign = 0x80 if value >= 0 else 0x00
    magnitude = value if value >= 0 else -value - 1
    segment = max(magnitude.bit_length() - 5, 0)
    step = (magnitude >> max(segment, 1)) & 0x0F
    return (sign | segment << 4 | step) ^ 0x55


def samples_of(data: bytes, sample: str, channels: int):
    """Bytes of a sample format as floats at full scale +-1, a column a channel."""
    if sample == "u8":
        values = (np.frombuffer(data, np.uint8).astype(np.float64) - 128) / 128
    elif sample == "s16":
        values = np.frombuffer(data, "<i2") / 32768.0
    elif sample == "s24":
        raw = np.frombuffer(data, np.uint8).reshape(-1, 3).astype(np.int32)
        values = ((raw[:, 0] | raw[:, 1] << 8 | raw[:, 2] << 16) << 8 >> 8) / 8388608.0
    elif sample == "s32":
        values = np.frombuffer(data, "<i4") / 2147483648.0
    else:
        values = np.frombuffer(data, "<f4").astype(np.float64)
    return values.reshape(-1, channels)


def write_pcm16_wav(path, rate, samples: bytes):
    """A mono 16-bit WAV, written here: faster than sox for many small files."""
    fmt = (1).to_bytes(2, "little") + (1).to_bytes(2, "little") + rate.to_bytes(4, "little") + \
        (rate * 2).to_bytes(4, "little") + (2).to_bytes(2, "little") + (16).to_bytes(2, "little")
    chunks = b"fmt " + len(fmt).to_bytes(4, "little") + fmt + b"data" + len(samples).to_bytes(4, "little") + samples
    with open(path, "wb") as f:
        f.write(b"RIFF" + (4 + len(chunks)).to_bytes(4, "little") + b"WAVE" + chunks)


class ConvertTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="quendrel-convert-")
        self.addCleanup(shutil.rmtree, self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write_s16(self, name, rate, samples: bytes):
        """A mono 16-bit WAV, written by sox from raw samples."""
        with open(self.path(name + ".raw"), "wb") as f:
            f.write(samples)
        self.sox("-t", "raw", "-r", str(rate), "-e", "signed", "-b", "16", "-c", "1", self.path(name + ".raw"),
                 self.path(name))

    def sox(self, *arguments):
        subprocess.run(["sox", *arguments], check=True, capture_output=True, timeout=120)

    def convert(self, source, *options):
        """Our conversion: (constants, the array's bytes, standard error)."""
        result = subprocess.run([CLI, "--firmware", "-n", "sound", "-o", "-", *options, source],
                                capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        constants, arrays = read_firmware_header(result.stdout)
        return constants, arrays["sound"], result.stderr

    def compare_with_sox(self, source, rate, channels, sample, bits, sine=None):
        constants, ours, _ = self.convert(source, "--rate", str(rate), "--channels", str(channels),
                                          "--sample", sample)
        self.assertEqual((constants["SOUND_SAMPLE_RATE"], constants["SOUND_CHANNELS"],
                          constants["SOUND_BITS_PER_SAMPLE"]), (rate, channels, bits))
        self.sox(source, "-r", str(rate), "-c", str(channels), "-b", str(bits), self.path("sox.wav"))
        theirs = read_wav(self.path("sox.wav"))
        ours = samples_of(ours, sample, channels)[:, 0]
        theirs = samples_of(theirs.data, sample, channels)[:, 0]
        self.assertLessEqual(abs(len(ours) - len(theirs)), BLOCK)
        # Leave out the ends, where the two resamplers' filters start and stop.
        edge = rate // 10
        ours, theirs = ours[edge:-edge], theirs[edge:-edge]
        if sine is None:  # a sweep: the same level, and close to sox's output sample by sample
            level = lambda x: 10 * np.log10(np.mean(x ** 2))
            self.assertAlmostEqual(level(ours), level(theirs), delta=0.1)
            n = min(len(ours), len(theirs))
            self.assertLess(level(ours[:n] - theirs[:n]) - level(theirs[:n]), -40)
            return
        frequency, level = measure.fundamental(ours, rate)
        sox_frequency, sox_level = measure.fundamental(theirs, rate)
        self.assertAlmostEqual(frequency, sine, delta=0.5)
        self.assertAlmostEqual(frequency, sox_frequency, delta=0.5)
        self.assertAlmostEqual(level, sox_level, delta=0.1)
        self.assertLessEqual(measure.thd_n(ours, rate, frequency), measure.thd_n(theirs, rate, sox_frequency) + 1)

    def test_resampling_against_sox(self):
        cases = [
            ("44.1 kHz stereo to 16 kHz mono s16", ["-r", "44100", "-c", "2"], "sine 1000 gain -6", 1000,
             (16000, 1, "s16", 16)),
            ("48 kHz to 8 kHz u8", ["-r", "48000", "-c", "1"], "sine 440 gain -3", 440, (8000, 1, "u8", 8)),
            ("22.05 kHz to 44.1 kHz s24", ["-r", "22050", "-c", "1", "-b", "24"], "sine 3000 gain -6", 3000,
             (44100, 1, "s24", 24)),
            ("a sweep, 44.1 kHz stereo to 16 kHz mono", ["-r", "44100", "-c", "2"], "sine 100-7000 gain -6", None,
             (16000, 1, "s16", 16)),
        ]
        for name, format_options, synth, sine, target in cases:
            with self.subTest(name):
                source = self.path("in.wav")
                self.sox("-n", *format_options, source, "synth", "2", *synth.split()[:2], *synth.split()[2:])
                self.compare_with_sox(source, *target, sine=sine)

    def test_compressed_inputs(self):
        for extension in ("mp3", "flac", "ogg"):
            with self.subTest(extension):
                source = self.path("in." + extension)
                self.sox("-n", "-r", "44100", "-c", "2", source, "synth", "2", "sine", "1000", "gain", "-6")
                self.compare_with_sox(source, 16000, 1, "s16", 16, sine=1000)

    def test_exact_cases(self):
        every = np.arange(-32768, 32768, dtype="<i2").tobytes()
        self.write_s16("every.wav", 8000, every)
        pairs = np.frombuffer(every, "<i2").astype("<u2").view(np.uint8).reshape(-1, 2)
        cases = [
            ("mono doubled", ["--channels", "2"], np.repeat(pairs, 2, axis=0).tobytes()),
            ("s16 widened to s24", ["--sample", "s24"],
             np.column_stack([np.zeros(len(pairs), np.uint8), pairs]).tobytes()),
            ("s16 widened to s32", ["--sample", "s32"],
             np.column_stack([np.zeros((len(pairs), 2), np.uint8), pairs]).tobytes()),
            ("u-law of every value", ["--sample", "ulaw"], bytes(map(ulaw_of, range(-32768, 32768)))),
            ("A-law of every value", ["--sample", "alaw"], bytes(map(alaw_of, range(-32768, 32768)))),
            # Without dither, plain rounding: halves up, held to 0..255.
            ("u8 rounded", ["--sample", "u8", "--no-dither"],
             np.clip(np.floor(np.arange(-32768, 32768) / 256 + 0.5) + 128, 0, 255).astype(np.uint8).tobytes()),
        ]
        for name, options, expected in cases:
            with self.subTest(name):
                constants, ours, errors = self.convert(self.path("every.wav"), *options)
                self.assertEqual(ours, expected)
                self.assertEqual(constants["SOUND_FRAMES"], 65536)
        # 32-bit samples keep every bit, the extremes included, and nothing clips.
        extremes = np.array([2**31 - 1, -2**31, 1, -1, 0, 123456789, -987654321] * 1000, dtype="<i4").tobytes()
        with open(self.path("s32.raw"), "wb") as f:
            f.write(extremes)
        self.sox("-t", "raw", "-r", "8000", "-e", "signed", "-b", "32", "-c", "1", self.path("s32.raw"),
                 self.path("s32.wav"))
        _, ours, errors = self.convert(self.path("s32.wav"), "--sample", "s32", "--no-dither")
        self.assertEqual((ours, errors), (extremes, b""))
        # u8 to s16 widens exactly too.
        self.sox("-n", "-r", "8000", "-b", "8", "-c", "1", self.path("u8.wav"), "synth", "0.5", "sine", "300")
        u8 = read_wav(self.path("u8.wav")).data
        _, ours, _ = self.convert(self.path("u8.wav"), "--sample", "s16")
        self.assertEqual(ours, ((np.frombuffer(u8, np.uint8).astype("<i2") - 128) * 256).astype("<i2").tobytes())

    def test_dither_leaves_no_spurs(self):
        # A 1 kHz sine one and a half steps of u8 high: rounded plainly, it
        # is a staircase full of harmonics; dithered, noise and the sine alone.
        rate, amplitude = 16000, 1.5 / 128
        t = np.arange(rate * 8) / rate
        quiet = np.round(amplitude * np.sin(2 * np.pi * 1000 * t) * 32767).astype("<i2")
        self.write_s16("quiet.wav", rate, quiet.tobytes())
        _, dithered, _ = self.convert(self.path("quiet.wav"), "--sample", "u8")
        _, rounded, _ = self.convert(self.path("quiet.wav"), "--sample", "u8", "--no-dither")
        self.assertLess(measure.worst_spur(samples_of(dithered, "u8", 1)[:, 0], rate, 1000), 3)
        self.assertGreater(measure.worst_spur(samples_of(rounded, "u8", 1)[:, 0], rate, 1000), 20)

    def test_clipping_is_counted(self):
        # A full-scale square wave overshoots when its harmonics are cut.
        square = np.where(np.arange(44100) // 74 % 2 == 0, 32767, -32768).astype("<i2")
        self.write_s16("square.wav", 44100, square.tobytes())
        constants, _, errors = self.convert(self.path("square.wav"), "--rate", "8000")
        self.assertRegex(errors.decode(),
                         r"^quendrel-cli: \S*square\.wav: \d+ samples clipped in the conversion%s$" % ERROR_LINE_END)
        self.assertEqual(constants["SOUND_SAMPLE_RATE"], 8000)

    def test_damaged_and_short_inputs(self):
        # A FLAC with a stretch of its middle wiped: libsndfile loses sync.
        self.sox("-n", "-r", "44100", "-c", "2", self.path("whole.flac"), "synth", "5", "sine", "440")
        with open(self.path("whole.flac"), "rb") as f:
            flac = bytearray(f.read())
        flac[len(flac) // 2:len(flac) // 2 + 2000] = bytes(2000)
        with open(self.path("damaged.flac"), "wb") as f:
            f.write(flac)
        result = subprocess.run([CLI, "--firmware", "--rate", "16000", self.path("damaged.flac")],
                                capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr.decode(), r"^quendrel-cli: \S*damaged\.flac: .*sync.*\n$")
        self.assertFalse(os.path.exists(self.path("damaged.flac.h")))
        # A WAV whose data ends before its size field says is refused as when
        # its bytes are copied, and taken as far as it goes with --allow-short.
        self.sox("-n", "-r", "16000", "-b", "16", "-c", "1", self.path("cut.wav"), "synth", "1", "sine", "440")
        samples_start = read_wav(self.path("cut.wav")).data_offset
        with open(self.path("cut.wav"), "r+b") as f:
            f.truncate(20000)
        refused = subprocess.run([CLI, "--firmware", "--sample", "u8", self.path("cut.wav")], capture_output=True,
                                 timeout=60)
        self.assertEqual(refused.returncode, 1)
        self.assertIn(b"the data chunk ends early", refused.stderr)
        self.assertIn(b"--allow-short", refused.stderr)
        constants, ours, _ = self.convert(self.path("cut.wav"), "--sample", "u8", "--allow-short")
        self.assertEqual(constants["SOUND_FRAMES"], (20000 - samples_start) // 2)

    def test_unreadable_file(self):
        with open(self.path("notes.txt"), "w") as f:
            f.write("not a sound\n" * 10)
        result = subprocess.run([CLI, "--firmware", "--rate", "8000", self.path("notes.txt")], capture_output=True,
                                timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr.decode(), r"^quendrel-cli: \S*notes\.txt: .+\n$")
        self.assertFalse(os.path.exists(self.path("notes.txt.h")))

    def test_mixdown_is_the_mean_of_the_channels(self):
        # Channels that differ: a mixdown that kept one of them would show.
        left = np.arange(-3000, 3000, dtype=np.int32) * 5
        right = 7000 - np.arange(6000, dtype=np.int32) * 2
        stereo = np.column_stack([left, right]).astype("<i2")
        with open(self.path("stereo.raw"), "wb") as f:
            f.write(stereo.tobytes())
        self.sox("-t", "raw", "-r", "8000", "-e", "signed", "-b", "16", "-c", "2", self.path("stereo.raw"),
                 self.path("stereo.wav"))
        constants, ours, _ = self.convert(self.path("stereo.wav"), "--channels", "1", "--sample", "f32")
        self.assertEqual(constants["SOUND_CHANNELS"], 1)
        expected = ((left + right) / 2 / 32768).astype("<f4")
        self.assertEqual(ours, expected.tobytes())

    def test_resampled_sounds_are_dithered(self):
        # Resampled samples fall between the steps of any bit depth: a 16-bit
        # or 8-bit mono sound that is only resampled is dithered too.
        rate = 16000
        t = np.arange(rate) / rate
        quiet = np.round(0.01 * np.sin(2 * np.pi * 440 * t) * 32767).astype("<i2")
        self.write_s16("s16.wav", rate, quiet.tobytes())
        self.sox(self.path("s16.wav"), "-b", "8", "-D", self.path("u8.wav"))
        for name, sample in (("s16.wav", "s16"), ("u8.wav", "u8")):
            with self.subTest(name):
                _, dithered, _ = self.convert(self.path(name), "--rate", "8000", "--sample", sample)
                _, rounded, _ = self.convert(self.path(name), "--rate", "8000", "--sample", sample, "--no-dither")
                self.assertEqual(len(dithered), len(rounded))
                differing = sum(a != b for a, b in zip(dithered, rounded))
                self.assertGreater(differing, len(rounded) // 20)

    def test_clipping_on_either_side_is_counted(self):
        def float_wav(values):
            samples = np.array(values, "<f4").tobytes()
            fmt = (3).to_bytes(2, "little") + (1).to_bytes(2, "little") + (8000).to_bytes(4, "little") + \
                (32000).to_bytes(4, "little") + (4).to_bytes(2, "little") + (32).to_bytes(2, "little")
            chunks = b"fmt " + len(fmt).to_bytes(4, "little") + fmt + b"data" + len(samples).to_bytes(4, "little") + \
                samples
            return b"RIFF" + (4 + len(chunks)).to_bytes(4, "little") + b"WAVE" + chunks
        for name, values, clipped in (("over.wav", [1.5] * 7 + [0.25] * 5, 7),
                                      ("under.wav", [0.25] * 5 + [-1.5] * 3, 3),
                                      ("both.wav", [1.5, -1.5, 0.0, -2.0], 3)):
            with self.subTest(name):
                with open(self.path(name), "wb") as f:
                    f.write(float_wav(values))
                _, _, errors = self.convert(self.path(name), "--sample", "s16", "--no-dither")
                self.assertRegex(errors.decode(), r"^quendrel-cli: \S*%s: %d samples clipped in the conversion%s$"
                                 % (name.replace(".", r"\."), clipped, ERROR_LINE_END))

    @unittest.skipIf(UNDER_WINE, "a limit of open files is a POSIX process's")
    def test_converted_sounds_hold_no_descriptors(self):
        """Hundreds of converted sounds in one header, and a header each for
        many, under a low limit of open files; no temporary file stays."""
        spool = self.path("spool")
        os.mkdir(spool)
        environment = dict(os.environ, TMPDIR=spool)

        def run_limited(limit, *arguments):
            def lower():
                resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
            return subprocess.run([CLI, *arguments], capture_output=True, timeout=300, cwd=self.folder,
                                  preexec_fn=lower, env=environment)

        names = []
        for i in range(1000):
            names.append("s%04d.wav" % i)
            write_pcm16_wav(self.path(names[-1]), 8000, np.array([i, -i, 2 * i], "<i2").tobytes())
        together = run_limited(64, "--firmware", "--sample", "u8", "--no-dither", "-o", "all.h", "--table", "all",
                               *names)
        self.assertEqual((together.returncode, together.stderr), (0, b""))
        with open(self.path("all.h"), "rb") as f:
            _, arrays = read_firmware_header(f.read())
        self.assertEqual(len(arrays), 1000)
        # Plain rounding to u8, halves up, as the exact cases give it.
        self.assertEqual(arrays["s0999"], bytes([132, 124, 136]))
        self.assertEqual(os.listdir(spool), [])
        each = run_limited(24, "--firmware", "--sample", "u8", *names[:40])
        self.assertEqual((each.returncode, each.stderr), (0, b""))
        self.assertEqual(sum(os.path.exists(self.path(name + ".h")) for name in names[:40]), 40)
        self.assertEqual(os.listdir(spool), [])



if __name__ == "__main__":
    unittest.main()

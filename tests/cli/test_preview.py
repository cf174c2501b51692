"""quendrel-cli --preview and --preview-avr: WAVs of what the chip plays,
held to what the header stores.

--preview's samples are computed here from the header's array by the rules
the help gives (u8 as (u8 - 128) x 256, s24 and s32 by their top 16 bits, f32
clipped and scaled by 32767, rounded half away from zero), G.711 by the
expansion G.711 gives (written out below: Python 3.13 has no audioop), IMA
ADPCM by sox and QOA by the npm package qoa-format. The AVR
preview's rate is the nearest 16 MHz / (prescaler x count) within 1%, found
here by trying every one; its bytes are each 16-bit sample's top byte with
the sign flipped, 8-bit samples as they are. (The AVR preview against the
player itself, under simavr: tests/player.)"""

import math
import os
import shutil
import struct
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "codecs"))
from cli_case import CliTestCase, report  # noqa: E402
from firmware_header import read_firmware_header  # noqa: E402
from wav_file import make_wav, parse_wav  # noqa: E402


def ulaw_expanded(code):
    """G.711 u-law: the complemented code's segment and step, biased by 0x84."""
    code = ~code & 0xFF
    magnitude = ((((code & 0x0F) << 3) + 0x84) << ((code >> 4) & 7)) - 0x84
    return -magnitude if code & 0x80 else magnitude


def alaw_expanded(code):
    """G.711 A-law: even bits inverted; segment 0 is linear, a half step up."""
    code ^= 0x55
    segment, step = (code >> 4) & 7, code & 0x0F
    magnitude = (step << 4) + 8 if segment == 0 else ((step << 4) + 0x108) << (segment - 1)
    return magnitude if code & 0x80 else -magnitude

CLOCK = 16000000
FORMAT_QOA = 0x514F


def tone(frames, channels, rate, seed=1):
    """16-bit samples: a tone per channel, a little noise, a few jumps near
    the end; loud, with room for a resampler's overshoot."""
    samples = []
    state = seed
    for i in range(frames):
        for c in range(channels):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            value = int(20000 * math.sin(2 * math.pi * (220 * (c + 1)) * i / rate)) + state % 2001 - 1000
            if i > frames * 9 // 10 and i % 7 == 0:
                value = 24000 if c == 0 else -24000
            samples.append(max(-32768, min(32767, value)))
    return make_wav(struct.pack("<%dh" % len(samples), *samples), rate, channels, 16)


def round_half_away(value):
    return int(math.copysign(math.floor(abs(value) + 0.5), value))


def expected_16_bit(constants, array):
    """The samples a decoder on the chip gets, by the rules, for the stored
    formats that need no decoder."""
    fmt, bits = constants["FORMAT"], constants["BITS_PER_SAMPLE"]
    count = constants["FRAMES"] * constants["CHANNELS"]
    if fmt == 7:
        return [ulaw_expanded(code) for code in array[:count]]
    if fmt == 6:
        return [alaw_expanded(code) for code in array[:count]]
    if fmt == 3:
        floats = struct.unpack("<%df" % count, array[:4 * count])
        return [round_half_away(max(-1.0, min(1.0, x)) * 32767) for x in floats]
    size = bits // 8
    samples = [array[i * size:(i + 1) * size] for i in range(count)]
    if size == 1:
        return [(s[0] - 128) * 256 for s in samples]
    return [struct.unpack("<h", s[-2:])[0] for s in samples]


def timer2_rate(asked):
    """The rate the player's begin() makes, or 0: the nearest of 16 MHz over
    a prescaler and a count of 1 to 256, within 1%, at most 31250 Hz (the
    PWM's carrier, 16 MHz / 256, at least twice the rate)."""
    error, rate = min((abs(CLOCK / (p * n) - asked), CLOCK / (p * n))
                      for p in (1, 8, 32, 64, 128, 256, 1024) for n in range(1, 257))
    return round(rate) if error <= asked / 100 and asked <= CLOCK // 512 else 0


def top_byte(sample):
    return ((sample & 0xFFFF) >> 8) ^ 0x80


def fade(last):
    """The player's fade of a frame's samples after a sound's end: on the
    k-th of 64 ticks, each sample x (64 - k) / 64, truncated toward 0."""
    return [top_byte(int(s * (64 - k) / 64)) for k in range(1, 65) for s in last]


class PreviewTest(CliTestCase):
    def convert(self, source, *options):
        """Runs the CLI on `source` with previews beside the header; the
        header's constants (without the name's prefix) and its array."""
        result = self.run_cli("--firmware", "-n", "sound", "-o", "sound.h", *options, source)
        self.assertEqual((result.returncode, result.stderr), (0, b""), options)
        constants, arrays = read_firmware_header(self.read("sound.h"))
        return {k[len("SOUND_"):]: v for k, v in constants.items() if k.startswith("SOUND_")}, arrays["sound"]

    def preview(self, name, rate, channels, bits):
        """A preview's samples, after checking it is a canonical PCM WAV."""
        data = self.read(name)
        wav = parse_wav(data)
        self.assertEqual((wav.format_tag, wav.rate, wav.channels, wav.bits), (1, rate, channels, bits), name)
        self.assertEqual((wav.block_align, wav.byte_rate), (channels * bits // 8, rate * channels * bits // 8))
        self.assertEqual(wav.data_offset, 44)
        self.assertEqual(len(data), 44 + len(wav.data) + len(wav.data) % 2)
        self.assertEqual(struct.unpack("<I", data[4:8])[0], len(data) - 8, "RIFF's size")
        if bits == 8:
            return list(wav.data)
        return list(struct.unpack("<%dh" % (len(wav.data) // 2), wav.data))

    def test_stored_samples_as_a_player_takes_them(self):
        self.write("stereo.wav", tone(3000, 2, 16000))
        cases = [("u8", ["--rate", "11025"]), ("s16", []), ("s24", ["--channels", "1"]), ("s32", []),
                 ("f32", ["--rate", "22050"]), ("ulaw", ["--rate", "8000"]), ("alaw", ["--channels", "1"])]
        for sample, options in cases:
            with self.subTest(sample=sample, options=options):
                constants, array = self.convert("stereo.wav", "--sample", sample, *options, "--preview", "p.wav")
                expected = expected_16_bit(constants, array)
                self.assertEqual(len(expected), constants["FRAMES"] * constants["CHANNELS"])
                got = self.preview("p.wav", constants["SAMPLE_RATE"], constants["CHANNELS"], 16)
                self.assertEqual(got, expected)

    def test_floats_clipped_and_scaled(self):
        values = [0.0, 1.0, -1.0, 1.5, -2.0, 0.5, -0.5, 1e-5, -0.999999, 0.25 / 32767, 0.75 / 32767]
        fmt = struct.pack("<HHIIHH", 3, 1, 8000, 32000, 4, 32)
        body = struct.pack("<%df" % len(values), *values)
        self.write("float.wav", b"RIFF" + struct.pack("<I", 4 + 24 + 8 + len(body)) + b"WAVEfmt " +
                   struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(body)) + body)
        self.convert("float.wav", "--preview", "p.wav")
        floats = struct.unpack("<%df" % len(values), body)
        self.assertEqual(self.preview("p.wav", 8000, 1, 16),
                         [0, 32767, -32767, 32767, -32767, 16384, -16384, 0, -32767, 0, 1])
        self.assertEqual(self.preview("p.wav", 8000, 1, 16),
                         [round_half_away(max(-1.0, min(1.0, x)) * 32767) for x in floats])

    def test_whole_file_previews_the_samples(self):
        samples = bytes(range(0, 256, 3)) + b"\xff"  # an odd count: the 8-bit preview's data is padded
        self.assertEqual(len(samples) % 2, 1)
        wav = make_wav(samples, 8000, 1, 8)
        # A chunk before the data: the samples are found, not assumed at byte 44.
        extra = b"LIST" + struct.pack("<I", 6) + b"INFOab"
        wav = wav[:4] + struct.pack("<I", len(wav) - 8 + len(extra)) + wav[8:36] + extra + wav[36:]
        self.write("u8.wav", wav)
        constants, array = self.convert("u8.wav", "--whole-file", "--preview", "p.wav", "--preview-avr", "a.wav")
        self.assertEqual(array, wav)
        self.assertEqual(self.preview("p.wav", 8000, 1, 16), [(b - 128) * 256 for b in samples])
        self.assertEqual(self.preview("a.wav", 8000, 1, 8), list(samples) + fade([(samples[-1] - 128) * 256]))

    @unittest.skipIf(shutil.which("sox") is None, "sox is not installed (scripts/install-deps installs it)")
    def test_ima_adpcm_as_sox_decodes_it(self):
        import codec_files as codecs
        self.write("stereo.wav", tone(3000, 2, 16000))
        for options in (["--channels", "1"], ["--block-align", "64"]):
            with self.subTest(options=options):
                constants, array = self.convert("stereo.wav", "--sample", "ima-adpcm", *options, "--preview", "p.wav")
                wav = self.write("ima.wav", codecs.ima_wav(array, {"S_" + k: v for k, v in constants.items()}, "s"))
                by_sox = codecs.decode_with_sox(wav, self.path("sox.wav"))
                count = constants["FRAMES"] * constants["CHANNELS"]
                expected = [int(v) for v in by_sox.reshape(-1)[:count]]
                self.assertEqual(len(expected), count)
                self.assertEqual(self.preview("p.wav", constants["SAMPLE_RATE"], constants["CHANNELS"], 16), expected)

    def test_qoa_as_qoa_format_decodes_it(self):
        import codec_files as codecs
        self.write("stereo.wav", tone(7000, 2, 16000))
        for options in (["--channels", "1", "--rate", "8000"], []):
            with self.subTest(options=options):
                constants, array = self.convert("stereo.wav", "--sample", "qoa", *options, "--preview", "p.wav")
                info, by_npm = codecs.decode_with_qoa_format(self.write("s.qoa", array), self.path("s.raw"))
                self.assertEqual(info["samples"], constants["FRAMES"])
                self.assertEqual(self.preview("p.wav", constants["SAMPLE_RATE"], constants["CHANNELS"], 16),
                                 [int(v) for v in by_npm.reshape(-1)])

    def test_avr_preview_rate_and_bytes(self):
        self.write("mono.wav", tone(2000, 1, 16000))
        cases = [("u8", 11025), ("s16", 22050), ("ulaw", 8000), ("alaw", 16000), ("ima-adpcm", 31250)]
        for sample, rate in cases:
            with self.subTest(sample=sample, rate=rate):
                constants, array = self.convert("mono.wav", "--sample", sample, "--rate", str(rate),
                                                "--preview", "p.wav", "--preview-avr", "a.wav")
                made = timer2_rate(rate)
                self.assertNotEqual(made, 0)
                sixteen = self.preview("p.wav", rate, 1, 16)
                expected = list(array[:constants["FRAMES"]]) if sample == "u8" else [top_byte(s) for s in sixteen]
                self.assertEqual(self.preview("a.wav", made, 1, 8), expected + fade(sixteen[-1:]))
        self.assertEqual([timer2_rate(r) for r in (8000, 11025, 16000)], [8000, 11050, 16000])

    def test_what_the_avr_player_refuses_writes_nothing(self):
        self.write("mono.wav", tone(800, 1, 16000))
        self.write("three.wav", tone(400, 3, 8000))
        self.write("slow.wav", make_wav(bytes(40), 20, 1, 16))
        cases = [
            (["--rate", "32000"], "mono.wav", "the AVR player plays at most 31250 Hz at 16 MHz, not 32000 Hz"),
            ([], "slow.wav", "the AVR player makes no rate within 1% of 20 Hz at 16 MHz"),
            (["--sample", "s24"], "mono.wav", "the AVR player does not play PCM of 24 bits a sample (it plays PCM "
                                              "u8 and s16, u-law, A-law, IMA ADPCM and QOA)"),
            ([], "three.wav", "the AVR player plays 1 or 2 channels, not 3"),
        ]
        for options, source, problem in cases:
            with self.subTest(options=options, source=source):
                before = self.names()
                result = self.run_cli("--firmware", *options, "--preview", "p.wav", "--preview-avr", "a.wav", source)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, report("quendrel-cli: %s: --preview-avr: %s\n" % (source, problem)))
                self.assertEqual(self.names(), before, "nothing written")

    def test_a_preview_that_cannot_be_written_fails_the_run(self):
        # The other preview is still written; the run's exit status is that of an output not written.
        self.write("mono.wav", tone(400, 1, 8000))
        result = self.run_cli("--firmware", "-o", "sound.h", "--preview", "missing/p.wav", "--preview-avr", "a.wav",
                              "mono.wav")
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        lines = result.stderr.splitlines(keepends=True)
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertTrue(lines[0].startswith(report("quendrel-cli: missing/p.wav: cannot be written: ")), lines[0])
        self.assertEqual(len(self.preview("a.wav", 8000, 1, 8)), 400 + 64, "the sound and its fade")

    def test_usage_errors_write_nothing(self):
        self.write("a.wav", tone(100, 1, 8000))
        self.write("b.wav", tone(100, 1, 8000))
        cases = [
            (["--firmware", "--preview", "p.wav", "a.wav", "b.wav"], "--preview is of one FILE, and 2 are given"),
            (["--firmware", "--preview-avr", "p.wav", "-o", "x.h", "a.wav", "b.wav"],
             "--preview-avr is of one FILE, and 2 are given"),
            (["--preview", "p.wav", "a.wav"], "--preview needs --firmware"),
            (["--preview-avr", "p.wav", "a.wav"], "--preview-avr needs --firmware"),
            (["--firmware", "--preview", "-", "a.wav"],
             '--preview: the PATH must be a file, not standard output ("-")'),
            (["--firmware", "--preview", "", "a.wav"], "--preview: the PATH is empty"),
            (["--firmware", "--preview", "a.wav", "a.wav"], "--preview: the PATH is the FILE itself"),
            (["--firmware", "--preview-avr", "a.wav.h", "a.wav"], "--preview-avr: the PATH is the header's"),
            (["--firmware", "--preview", "p.wav", "--preview-avr", "./p.wav", "a.wav"],
             "--preview and --preview-avr name the same file"),
        ]
        for arguments, problem in cases:
            with self.subTest(arguments=arguments):
                before = self.names()
                result = self.run_cli(*arguments)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr, report("quendrel-cli: %s; usage: quendrel-cli [OPTIONS] [--] FILE...\n"
                                                       % problem))
                self.assertEqual(self.names(), before)


if __name__ == "__main__":
    unittest.main()

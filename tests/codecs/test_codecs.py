"""IMA ADPCM and QOA arrays, as other programs decode them and as they sound.

An IMA ADPCM array wrapped as a WAV must decode to the same samples in sox,
libsndfile and the standard decoder written here from the format's
description; a QOA array written as a file must decode in the npm package
qoa-format as in the decoder written here. Our encoders must be no worse than
sox's, libsndfile's and qoa-format's own on speech and music, each compared
at the block size that tool chose. Sizes are as the formats give them.

The firmware's C decoders (include/quendrel/ima_adpcm.h, qoa.h) must give
those same samples, where QUENDREL_CODEC_DECODER names a program run as
`DECODER ima|qoa FILE` (tests/decoders/decode_file.c) that writes the frames
of an IMA ADPCM WAV or a QOA file as 16-bit little-endian samples to
standard output.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from firmware_header import read_firmware_header  # noqa: E402
import codec_files as codecs  # noqa: E402

CLI = os.environ["QUENDREL_CLI"]
# The Linux builds also hold our firmware decoders to the others; the Windows
# builds, run under Wine, test the encoders in the program.
C_DECODER = os.environ.get("QUENDREL_CODEC_DECODER")
SPEECH = ("Quendrel turns sound into headers for firmware. The quick brown fox jumps over the lazy dog, "
          "and the five boxing wizards jump quickly. A small speaker plays it back from flash.")


class CodecTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="quendrel-codecs-")
        long_speech = cls.path("speech-long.wav")
        subprocess.run(["espeak-ng", "-w", long_speech, SPEECH], check=True)
        subprocess.run(["sox", long_speech, cls.path("speech.wav"), "trim", "0", "10"], check=True)
        subprocess.run(["sox", "-n", "-r", "16000", "-c", "1", cls.path("music.wav"), "synth", "5", "pluck", "C3",
                        "pluck", "E3", "pluck", "G3", "pluck", "C4", "tremolo", "5", "40", "gain", "-6"], check=True)
        subprocess.run(["sox", "-n", "-r", "22050", "-c", "2", cls.path("stereo.wav"), "synth", "3", "sine", "330",
                        "square", "220", "gain", "-12", "fade", "0", "3", "0.5"], check=True)
        subprocess.run(["sox", "-n", "-r", "8000", "-c", "3", cls.path("three.wav"), "synth", "0.2", "sine", "440"],
                       check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    @classmethod
    def path(cls, name):
        return os.path.join(cls.folder, name)

    def cli(self, *arguments):
        return subprocess.run([CLI, *arguments], capture_output=True, timeout=300, cwd=self.folder)

    def header(self, source, *options):
        """(constants, the array, the sound's name) of `source` converted."""
        result = self.cli("--firmware", *options, "-n", "sound", "-o", "-", source)
        self.assertEqual((result.returncode, result.stderr), (0, b""), options)
        constants, arrays = read_firmware_header(result.stdout)
        return constants, arrays["sound"]

    def pcm16(self, source, *options):
        """The 16-bit samples the codecs start from: the same conversion as s16."""
        if "--block-align" in options:
            at = options.index("--block-align")
            options = options[:at] + options[at + 2:]
        constants, array = self.header(source, *options, "--sample", "s16")
        return np.frombuffer(array, "<i2").reshape(-1, constants["SOUND_CHANNELS"])

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def wav16(self, name, samples, rate):
        fmt = struct.pack("<HHIIHH", 1, samples.shape[1], rate, rate * 2 * samples.shape[1], 2 * samples.shape[1], 16)
        return self.write(name, codecs.riff([(b"fmt ", fmt), (b"data", samples.astype("<i2").tobytes())]))

    def decode_ours_ima(self, constants, array, tag):
        """Our IMA ADPCM array through every decoder, which must agree; the
        frames and the padding's frames."""
        frames = constants["SOUND_FRAMES"]
        wav = self.write(tag + ".wav", codecs.ima_wav(array, constants, "sound"))
        by_sox = codecs.decode_with_sox(wav, self.path(tag + "-sox.wav"))
        by_sndfile = codecs.decode_with_sndfile(wav, self.path(tag + "-sndfile.wav"))
        here = codecs.decode_ima(array, constants["SOUND_CHANNELS"], constants["SOUND_BLOCK_ALIGN"])
        # sox plays every block to its end; libsndfile stops at the fact chunk's count.
        self.assertGreaterEqual(min(len(by_sox), len(by_sndfile)), frames)
        np.testing.assert_array_equal(by_sox[:frames], by_sndfile[:frames])
        np.testing.assert_array_equal(by_sox[:frames], here[:frames])
        if C_DECODER:
            # The firmware's decoder, which stops at the fact chunk's count.
            decoded = subprocess.run([C_DECODER, "ima", wav], check=True, capture_output=True).stdout
            ours = np.frombuffer(decoded, "<i2").reshape(-1, constants["SOUND_CHANNELS"])
            np.testing.assert_array_equal(ours, here[:frames])
        return here[:frames], here[frames:]

    def test_ima_adpcm_decodes_alike_everywhere_and_sizes(self):
        cases = [
            # source, options, frames per block
            ("speech.wav", ["--rate", "16000", "--channels", "1"], 505),
            ("music.wav", ["--block-align", "512"], 1017),
            ("stereo.wav", [], 505),
            ("stereo.wav", ["--block-align", "16"], 9),
            ("stereo.wav", ["--rate", "8000", "--block-align", "8192"], 8185),
            ("music.wav", ["--channels", "2", "--block-align", "24"], 17),
            ("speech.wav", ["--channels", "1", "--block-align", "8"], 9),
        ]
        for source, options, per_block in cases:
            with self.subTest(source=source, options=" ".join(options)):
                constants, array = self.header(self.path(source), *options, "--sample", "ima-adpcm")
                reference = self.pcm16(self.path(source), *options)
                channels, align = constants["SOUND_CHANNELS"], constants["SOUND_BLOCK_ALIGN"]
                frames = len(reference)
                blocks = -(-frames // per_block)
                self.assertEqual((constants["SOUND_FORMAT"], constants["SOUND_BITS_PER_SAMPLE"],
                                  constants["SOUND_FRAMES_PER_BLOCK"], constants["SOUND_FRAMES"]),
                                 (0x11, 4, per_block, frames))
                self.assertEqual(len(array), blocks * align)
                self.assertEqual(constants["SOUND_LENGTH"], len(array))
                decoded, padding = self.decode_ours_ima(constants, array, "case")
                # Each block starts on its sample exactly.
                np.testing.assert_array_equal(decoded[::per_block], reference[::per_block])
                if per_block > 1:
                    self.assertGreater(codecs.snr(decoded, reference), 12)
                if len(padding):
                    self.assert_held(padding, decoded[-1])

    def test_ima_adpcm_codes_follow_the_decoder(self):
        # The encoder chooses each code by the standard decoder's arithmetic:
        # then no decoded sample strays from its source by more than the
        # step it was coded with, unless even the largest code (7) fell short.
        # An encoder whose arithmetic differs drifts off unseen.
        t = np.arange(32000)
        for amplitude in (40, 300, 3000, 20000, 60000):  # the last held at full scale, where decoders clamp
            with self.subTest(amplitude=amplitude):
                tone = np.clip(np.sin(2 * np.pi * 150 * t / 16000) * amplitude, -32768, 32767)
                tone = tone.astype(np.int16).reshape(-1, 1)
                constants, array = self.header(self.wav16("tone.wav", tone, 16000), "--sample", "ima-adpcm")
                steps, codes = np.zeros(0, int), np.zeros(0, int)
                decoded = codecs.decode_ima(array, 1, 256, len(tone), steps, codes)
                error = np.abs(decoded.astype(int) - tone.astype(int))
                stray = (error > steps[:len(tone)]) & ((codes[:len(tone)] & 7) != 7)
                self.assertFalse(stray.any(), "%d samples stray" % stray.sum())

    def test_padding_holds_a_loud_ending(self):
        # A sound cut off at a loud moment ends with a large step: codes that
        # merely pad with zeros would ramp away from it.
        t = np.arange(5000)
        loud = (np.sin(2 * np.pi * 900 * t / 16000) * 30000).astype(np.int16).reshape(-1, 1)
        source = self.wav16("loud.wav", loud, 16000)
        constants, array = self.header(source, "--sample", "ima-adpcm")
        decoded, padding = self.decode_ours_ima(constants, array, "loud")
        self.assertEqual(len(padding), 505 * 10 - 5000)
        self.assertGreater(np.abs(np.diff(decoded[-8:, 0].astype(int))).max(), 5000)  # it ends loud
        self.assert_held(padding, decoded[-1])

    def assert_held(self, padding, last):
        """The padding holds the last sample: it swings about it while the
        step shrinks, as it can shrink by one index a sample, but must not
        wander off (zero codes ramp one way, and the sound would end on a
        step)."""
        deviation = np.abs(padding.astype(int) - last.astype(int))
        self.assertLessEqual(np.abs((padding.astype(int) - last.astype(int)).mean(axis=0)).max(), 64)
        half = len(deviation) // 2
        self.assertLessEqual(deviation[half:].max(), max(16, deviation[:half].max() // 2), deviation[-20:].T)

    def test_ima_adpcm_at_least_as_good_as_sox_and_libsndfile(self):
        for source, options in (("speech.wav", ["--rate", "16000", "--channels", "1"]), ("music.wav", []),
                                ("stereo.wav", [])):
            reference = self.pcm16(self.path(source), *options)
            rate = self.header(self.path(source), *options, "--sample", "s16")[0]["SOUND_SAMPLE_RATE"]
            pcm = self.wav16("reference.wav", reference, rate)
            tools = {
                "sox": ["sox", "-D", pcm, "-e", "ima-adpcm", self.path("tool.wav")],
                "libsndfile": ["sndfile-convert", "-ima-adpcm", pcm, self.path("tool.wav")],
            }
            for tool, command in tools.items():
                with self.subTest(source=source, tool=tool):
                    subprocess.run(command, check=True, capture_output=True)
                    align = codecs.fmt_of(self.path("tool.wav"))[3]
                    theirs = codecs.decode_with_sox(self.path("tool.wav"), self.path("tool-decoded.wav"))
                    constants, array = self.header(self.path(source), *options, "--sample", "ima-adpcm",
                                                   "--block-align", str(align))
                    ours, _ = self.decode_ours_ima(constants, array, "quality")
                    ours_snr, their_snr = codecs.snr(ours, reference), codecs.snr(theirs, reference)
                    print("%s %s at %d bytes a block: ours %.2f dB, %s %.2f dB"
                          % (source, "IMA ADPCM", align, ours_snr, tool, their_snr), file=sys.stderr)
                    self.assertGreaterEqual(ours_snr, their_snr)

    def test_qoa_plays_in_qoa_format_and_sizes(self):
        cases = [
            ("speech.wav", ["--rate", "16000", "--channels", "1"]),
            ("music.wav", []),
            ("stereo.wav", []),
            ("music.wav", ["--channels", "2", "--rate", "8000"]),
        ]
        for source, options in cases:
            with self.subTest(source=source, options=" ".join(options)):
                constants, array = self.header(self.path(source), *options, "--sample", "qoa")
                reference = self.pcm16(self.path(source), *options)
                channels, frames = reference.shape[1], len(reference)
                full, rest = divmod(frames, 5120)
                size = 8 + full * (8 + 16 * channels + 8 * 256 * channels)
                if rest:
                    size += 8 + 16 * channels + 8 * (-(-rest // 20)) * channels
                self.assertEqual(len(array), size)
                self.assertEqual((constants["SOUND_FORMAT"], constants["SOUND_BITS_PER_SAMPLE"],
                                  constants["SOUND_BLOCK_ALIGN"], constants["SOUND_FRAMES_PER_BLOCK"],
                                  constants["SOUND_FRAMES"], constants["SOUND_LENGTH"]),
                                 (0x514F, 3, 8 + 16 * channels + 2048 * channels, 5120, frames, size))
                qoa = self.write("ours.qoa", array)
                info, by_npm = codecs.decode_with_qoa_format(qoa, self.path("ours.raw"))
                self.assertEqual((info["channels"], info["sampleRate"], info["samples"]),
                                 (channels, constants["SOUND_SAMPLE_RATE"], frames))
                _, rate, here = codecs.decode_qoa(array)
                np.testing.assert_array_equal(by_npm, here)
                if C_DECODER:
                    decoded = subprocess.run([C_DECODER, "qoa", qoa], check=True, capture_output=True).stdout
                    np.testing.assert_array_equal(np.frombuffer(decoded, "<i2").reshape(-1, channels), here)
                self.assertGreater(codecs.snr(here, reference), 15)

    def test_qoa_lengths_and_the_short_last_slice(self):
        # Every length a frame and a slice can end on: the last slice of
        # fewer than 20 samples keeps its residuals at the top of its word.
        for frames in (1, 2, 19, 20, 21, 5119, 5120, 5121, 5137, 10240 + 13):
            with self.subTest(frames=frames):
                t = np.arange(frames)
                tone = (np.sin(2 * np.pi * 441 * t / 16000) * 10000).astype(np.int16).reshape(-1, 1)
                source = self.wav16("tone.wav", tone, 16000)
                constants, array = self.header(source, "--sample", "qoa")
                full, rest = divmod(frames, 5120)
                self.assertEqual(len(array), 8 + full * 2072 + (8 + 16 + 8 * -(-rest // 20) if rest else 0))
                _, _, here = codecs.decode_qoa(array)
                info, by_npm = codecs.decode_with_qoa_format(self.write("tone.qoa", array), self.path("tone.raw"))
                np.testing.assert_array_equal(by_npm, here)
                error = np.abs(here.astype(int) - tone.astype(int))
                self.assertLessEqual(error[-20:].max(), 1000, error[-20:].T)

    def test_qoa_at_least_as_good_as_qoa_format(self):
        for source, options in (("speech.wav", ["--rate", "16000", "--channels", "1"]), ("music.wav", []),
                                ("stereo.wav", [])):
            with self.subTest(source=source):
                reference = self.pcm16(self.path(source), *options)
                constants, array = self.header(self.path(source), *options, "--sample", "qoa")
                _, ours = codecs.decode_with_qoa_format(self.write("ours.qoa", array), self.path("ours.raw"))
                codecs.encode_with_qoa_format(reference, constants["SOUND_SAMPLE_RATE"], self.path("in.raw"),
                                              self.path("theirs.qoa"))
                _, theirs = codecs.decode_with_qoa_format(self.path("theirs.qoa"), self.path("theirs.raw"))
                self.assertEqual(os.path.getsize(self.path("theirs.qoa")), len(array))
                ours_snr, their_snr = codecs.snr(ours, reference), codecs.snr(theirs, reference)
                print("%s QOA: ours %.2f dB, qoa-format %.2f dB" % (source, ours_snr, their_snr), file=sys.stderr)
                self.assertGreaterEqual(ours_snr, their_snr)

    def test_usage_errors(self):
        speech = self.path("speech.wav")
        cases = [
            (["--sample", "ima-adpcm", "--block-align", "258"], "--block-align: '258' is not a multiple of 4"),
            (["--sample", "ima-adpcm", "--block-align", "4"], "--block-align: '4' is not a multiple of 4"),
            (["--sample", "ima-adpcm", "--block-align", "8196"], "--block-align: '8196' is not a multiple of 4"),
            (["--sample", "ima-adpcm", "--block-align", "-8"], "--block-align: '-8' is not a multiple of 4"),
            (["--sample", "ima-adpcm", "--block-align", "x"], "--block-align: 'x' is not a multiple of 4"),
            (["--block-align", "256"], "--block-align needs --sample ima-adpcm"),
            (["--sample", "qoa", "--block-align", "256"], "--block-align needs --sample ima-adpcm"),
            (["--sample", "s16", "--block-align", "256"], "--block-align needs --sample ima-adpcm"),
            (["--sample", "ima-adpcm", "--channels", "2", "--block-align", "260"],
             "--block-align: a block of 260 bytes does not fit 2 channels"),
            (["--sample", "ima-adpcm", "--channels", "2", "--block-align", "8"],
             "--block-align: a block of 8 bytes does not fit 2 channels"),
            (["--sample", "ima-adpcm", "--whole-file"], "--whole-file embeds a file as it is"),
            (["--sample", "qoa", "--whole-file"], "--whole-file embeds a file as it is"),
            (["--sample", "ima"], "--sample: 'ima' is not one of u8, s16, s24, s32, f32, ulaw, alaw, ima-adpcm, qoa"),
        ]
        for options, message in cases:
            with self.subTest(options=" ".join(options)):
                result = self.cli("--firmware", *options, "-o", "never.h", speech)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr.decode())
                self.assertFalse(os.path.exists(self.path("never.h")))
        # Without --firmware the conversion options are refused as before.
        result = self.cli("--block-align", "256", speech)
        self.assertEqual(result.returncode, 2)
        self.assertIn("--block-align needs --firmware", result.stderr.decode())

    def test_file_errors(self):
        # What does not fit a FILE's own channels is that FILE's error; the
        # other FILEs of the run are still written.
        stereo, three, speech = self.path("stereo.wav"), self.path("three.wav"), self.path("speech.wav")
        cases = [
            (["--sample", "ima-adpcm", "--block-align", "260"], stereo,
             "a block of 260 bytes does not fit 2 channels"),
            (["--sample", "ima-adpcm", "--block-align", "8"], stereo, "a block of 8 bytes does not fit 2 channels"),
            (["--sample", "qoa"], three, "it has 3 channels: QOA is written for 1 or 2"),
            # Enough for one channel, not for three: 12 bytes a step, 24 at least.
            (["--sample", "ima-adpcm", "--block-align", "20"], three,
             "a block of 20 bytes does not fit 3 channels: IMA ADPCM needs a multiple of 12 bytes, from 24 to 8192"),
        ]
        for options, bad, message in cases:
            with self.subTest(options=" ".join(options), file=os.path.basename(bad)):
                result = self.cli("--firmware", *options, bad, speech)
                self.assertEqual(result.returncode, 1)
                self.assertTrue(result.stderr.decode().startswith("quendrel-cli: %s: %s" % (bad, message)),
                                result.stderr)
                self.assertEqual(result.stderr.count(b"\n"), 1)
                self.assertFalse(os.path.exists(bad + ".h"))
                self.assertTrue(os.path.exists(speech + ".h"))
                os.remove(speech + ".h")
        # Three channels fit IMA ADPCM, 256 bytes each by default.
        constants, array = self.header(three, "--sample", "ima-adpcm")
        self.assertEqual((constants["SOUND_BLOCK_ALIGN"], constants["SOUND_FRAMES_PER_BLOCK"]), (768, 505))

    def test_ima_adpcm_wav_as_it_is(self):
        # A WAV sox encoded: the constants count its frames as a player does.
        cases = [("speech.wav", []), ("stereo.wav", []), ("music.wav", ["-r", "11025"])]
        for source, sox_options in cases:
            with self.subTest(source=source):
                ima = self.path("sox-ima.wav")
                subprocess.run(["sox", self.path(source), *sox_options, "-e", "ima-adpcm", ima], check=True)
                with open(ima, "rb") as f:
                    chunks = codecs.wav_chunks(f.read())
                fact = struct.unpack("<I", chunks[b"fact"][:4])[0]
                per_block = struct.unpack("<H", chunks[b"fmt "][18:20])[0]
                constants, array = self.header(ima)
                self.assertEqual((constants["SOUND_FORMAT"], constants["SOUND_FRAMES"],
                                  constants["SOUND_FRAMES_PER_BLOCK"]), (0x11, fact, per_block))
                self.assertEqual(array, chunks[b"data"])
                self.assertIn(b", IMA ADPCM, %d frames," % fact, self.cli("--firmware", "-o", "-", ima).stdout)


if __name__ == "__main__":
    unittest.main()

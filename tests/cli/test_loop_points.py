"""Loop points: the first loop of a WAV's smpl chunk as NAME_LOOP_FIRST and
NAME_LOOP_END, in frames, the end not counted in; none for a loop that does
not fit the sound; scaled with the rate where the sound is resampled. The
WAVs are made here, and sndfile-info confirms that their chunks are real
smpl chunks; the expected values come from the rules below."""

import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from cli_case import CliTestCase  # noqa: E402
from firmware_header import read_firmware_header  # noqa: E402
from wav_file import make_wav, with_sampler_chunk  # noqa: E402

RATE = 8000
FRAMES = 100
# A ramp, so that a resampled sound is not silence.
PLAIN = make_wav(b"".join((i * 100).to_bytes(2, "little", signed=True) for i in range(FRAMES)), rate=RATE)

# name, loops as the chunk stores them (start, end counted in), the loops the
# chunk claims (None: as many as it holds; no chunk at all for "absent"), bytes
# of its body left off, and the loop the header gives: (first, end) or None.
CASES = [
    ("one loop", [(10, 49)], None, 0, (10, 50)),
    ("two loops: the first counts", [(20, 29), (0, 99)], None, 0, (20, 30)),
    ("the whole sound", [(0, 99)], None, 0, (0, 100)),
    ("one frame", [(50, 50)], None, 0, (50, 51)),
    ("no loop", [], None, 0, None),
    ("no smpl chunk", "absent", None, 0, None),
    ("start after end", [(50, 49)], None, 0, None),
    ("end past the sound", [(10, 100)], None, 0, None),
    ("fewer loops than claimed", [(10, 49)], 2, 0, None),
    ("a record cut short", [(10, 49)], None, 1, None),
]

# Rates to resample to: halves (4000), a ratio with remainders (11025), and
# one at which a one-frame loop would shrink to nothing (3000).
RATES = [4000, 11025, 3000, 16000]


def nearest(frame, from_rate, to_rate):
    """frame * to_rate / from_rate to the nearest frame, a half up."""
    return (2 * frame * to_rate + from_rate) // (2 * from_rate)


def scaled(loop, from_rate, to_rate, frames):
    """The loop resampled, within the sound, and never shorter than a frame."""
    end = min(nearest(loop[1], from_rate, to_rate), frames)
    first = min(nearest(loop[0], from_rate, to_rate), end)
    if first == end:
        if end < frames:
            end += 1
        else:
            first -= 1
    return first, end


def loop_of(constants, name):
    first, end = name.upper() + "_LOOP_FIRST", name.upper() + "_LOOP_END"
    if first not in constants and end not in constants:
        return None
    return constants[first], constants[end]


class LoopPointsTest(CliTestCase):
    def make(self, name, loops, claimed, cut):
        wav = PLAIN if loops == "absent" else with_sampler_chunk(PLAIN, loops, claimed, cut)
        return self.write(name + ".wav", wav)

    def header(self, *arguments):
        result = self.run_cli("--firmware", "-o", "-", *arguments)
        self.assertEqual((result.returncode, result.stderr), (0, b""), arguments)
        return result.stdout

    def converts(self):
        """Whether this build converts: a Windows build without the audio DLLs does not."""
        self.write("probe.wav", PLAIN)
        return b"built without libsndfile" not in self.run_cli("--firmware", "--rate", "8000", "-o", "-",
                                                                "probe.wav").stderr

    @unittest.skipUnless(shutil.which("sndfile-info"), "sndfile-info (sndfile-programs) is not installed")
    def test_the_fixtures_are_smpl_chunks_as_libsndfile_reads_them(self):
        for name, loops, claimed, cut, _ in CASES:
            if loops == "absent" or claimed is not None or cut:
                continue
            with self.subTest(name):
                info = subprocess.run(["sndfile-info", self.make("s", loops, claimed, cut)], capture_output=True,
                                      timeout=60).stdout.decode()
                self.assertIn("smpl : %d\n" % (36 + 24 * len(loops)), info)
                self.assertRegex(info, r"Loop Count\s*:\s*%d\n" % len(loops))
                found = re.findall(r"Start :\s*(\d+)\s+End :\s*(\d+)", info)
                self.assertEqual([(int(s), int(e)) for s, e in found], loops)

    def test_the_first_loop_that_fits(self):
        for name, loops, claimed, cut, loop in CASES:
            with self.subTest(name):
                self.make("chime", loops, claimed, cut)
                for options in ([], ["--whole-file"], ["--literal"]):
                    constants, _ = read_firmware_header(self.header(*options, "chime.wav"))
                    self.assertEqual(loop_of(constants, "chime"), loop, options)

    def test_after_the_frames_in_the_constants_style(self):
        self.make("chime", [(10, 49)], None, 0)
        self.assertIn(b"#define CHIME_FRAMES 100u\r\n#define CHIME_LOOP_FIRST 10u\r\n#define CHIME_LOOP_END 50u\r\n"
                      b"#define CHIME_LENGTH 200u\r\n", self.header("chime.wav"))

    def test_resampled_loops_are_scaled_and_held(self):
        if not self.converts():
            self.skipTest("this build does not convert")
        for name, loops, claimed, cut, loop in CASES:
            for rate in RATES:
                with self.subTest(name, rate=rate):
                    self.make("chime", loops, claimed, cut)
                    constants, _ = read_firmware_header(self.header("--rate", str(rate), "chime.wav"))
                    frames = constants["CHIME_FRAMES"]
                    self.assertEqual(constants["CHIME_SAMPLE_RATE"], rate)
                    expected = scaled(loop, RATE, rate, frames) if loop else None
                    self.assertEqual(loop_of(constants, "chime"), expected)
        # A conversion that keeps the rate keeps the loop.
        self.make("chime", [(10, 49)], None, 0)
        constants, _ = read_firmware_header(self.header("--sample", "ima-adpcm", "chime.wav"))
        self.assertEqual(loop_of(constants, "chime"), (10, 50))

    @unittest.skipUnless(shutil.which("sox"), "sox is not installed")
    def test_a_converted_flac_has_no_loop(self):
        if not self.converts():
            self.skipTest("this build does not convert")
        wav = self.make("chime", [(10, 49)], None, 0)
        subprocess.run(["sox", wav, self.path("chime.flac")], check=True, capture_output=True, timeout=60)
        constants, _ = read_firmware_header(self.header("--rate", "8000", "chime.flac"))
        self.assertIn("CHIME_FRAMES", constants)
        self.assertIsNone(loop_of(constants, "chime"))

    def test_loop_names_are_claimed_by_every_sound(self):
        # The clash is refused whether or not the file has a loop: what a
        # build accepts must not change with the sound's contents.
        self.make("chime", "absent", None, 0)
        for suffix in ("_LOOP_FIRST", "_LOOP_END"):
            with self.subTest(suffix):
                result = self.run_cli("--firmware", "-o", "sounds.h", "--table", "CHIME" + suffix, "chime.wav")
                self.assertEqual(result.returncode, 2)
                self.assertIn(b"FILE chime.wav and --table both give the name CHIME%s;" % suffix.encode(),
                              result.stderr)


if __name__ == "__main__":
    unittest.main()

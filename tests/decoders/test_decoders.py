"""The firmware decoders (include/quendrel/) on the host, through
decode_file: IMA ADPCM against sox and libsndfile, QOA against qoa-format,
sample for sample; seeking against reading from the start; damaged and
random data ending the stream without a crash (the sanitize preset runs
this under ASan and UBSan)."""

import os
import random
import struct
import subprocess
import tempfile
import unittest

import references as ref

DECODE = os.environ["QUENDREL_DECODE_FILE"]


def decode(kind, path, *options):
    """(PCM bytes, the decoder's report as a dict, exit status)."""
    result = subprocess.run([DECODE, kind, path] + [str(o) for o in options], capture_output=True, timeout=300)
    report = {}
    for field in result.stderr.decode().split():
        if "=" in field:
            name, value = field.split("=", 1)
            report[name] = int(value) if value.isdigit() else value
    if result.returncode not in (0, 2, 3):
        raise AssertionError("decode_file %s %s %s: exit %d\n%s" % (kind, path, options, result.returncode,
                                                                  result.stderr.decode(errors="replace")))
    return result.stdout, report, result.returncode


def mono_qoa_stream(history, weights, slices):
    """A QOA stream of one mono frame at 44100 Hz: its predictor's history and
    weights, then `slices` (64-bit words) of 20 samples each."""
    samples = 20 * len(slices)
    frame = struct.pack(">B3sHH", 1, (44100).to_bytes(3, "big"), samples, 8 + 16 + 8 * len(slices))
    frame += struct.pack(">4h4h", *history, *weights)
    frame += b"".join(struct.pack(">Q", word) for word in slices)
    return b"qoaf" + struct.pack(">I", samples) + frame


def ima_wav(path, channels, block_align, frames, data):
    """An IMA ADPCM WAV around `data`, with `frames` in its fact chunk."""
    fmt = struct.pack("<HHIIHHHH", 0x11, channels, 22050, 22050 * block_align // (2 * (block_align // channels - 4) + 1),
                      block_align, 4, 2, 2 * (block_align // channels - 4) + 1)
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<II", 4, frames)
            + b"data" + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b""))
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


class Sounds:
    """The test sounds: (name, channels, frames)."""
    CASES = [("mono", 1, 30011), ("stereo", 2, 20011), ("short", 1, 7), ("stereo-short", 2, 3)]


@unittest.skipIf(ref.missing("sox", "sndfile-convert"),
                 "sox or sndfile-convert is not installed (packages sox, sndfile-programs)")
class ImaAdpcmTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.files = {}
        for name, channels, frames in Sounds.CASES:
            source = os.path.join(cls.folder.name, name + ".wav")
            ref.write_wav(source, frames, channels, seed=channels * 7 + frames)
            for tool, encode in (("sox", ref.sox_encode), ("sndfile", ref.sndfile_encode)):
                target = os.path.join(cls.folder.name, "%s-%s.wav" % (name, tool))
                encode(source, target)
                cls.files[name, tool] = (target, channels, frames)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_same_samples_as_sox(self):
        for name, _, frames in Sounds.CASES:
            with self.subTest(name):
                path, channels, _ = self.files[name, "sox"]
                expected = ref.sox_decode(path)
                self.assertEqual(ref.ima_chunks(path)[2], frames)  # sox's fact chunk holds the true count
                ours, report, status = decode("ima", path)
                self.assertEqual((status, report["damaged"], report["frames"]), (0, 0, frames))
                self.assertEqual(ours, expected[:frames * channels * 2])

    def test_the_same_samples_as_libsndfile(self):
        # libsndfile's fact chunk counts the last block's padding (and halves
        # it for stereo): the count it decodes is passed instead.
        for name, _, frames in Sounds.CASES:
            with self.subTest(name):
                path, channels, _ = self.files[name, "sndfile"]
                expected = ref.sndfile_decode(path, self.folder.name)
                whole = len(expected) // (2 * channels)
                self.assertGreaterEqual(whole, frames)
                ours, report, status = decode("ima", path, "--frames", whole)
                self.assertEqual((status, report["damaged"], report["frames"]), (0, 0, whole))
                self.assertEqual(ours, expected)
                ours, _, _ = decode("ima", path, "--frames", frames)
                self.assertEqual(ours, expected[:frames * channels * 2])

    def test_any_read_size(self):
        for name in ("mono", "stereo"):
            path = self.files[name, "sox"][0]
            whole = decode("ima", path)[0]
            for chunk in (1, 2, 3, 1016, 1017, 1018, 100000):
                with self.subTest(name=name, chunk=chunk):
                    self.assertEqual(decode("ima", path, "--chunk", chunk)[0], whole)

    def test_seek_reads_what_follows_that_frame(self):
        for name in ("mono", "stereo"):
            path, channels, frames = self.files[name, "sox"]
            _, block_align, _, _ = ref.ima_chunks(path)
            per_block = 2 * (block_align // channels - 4) + 1
            whole = decode("ima", path)[0]
            for frame in (0, 1, 2, per_block - 1, per_block, per_block + 1, 3 * per_block + 77, frames - 1, frames):
                with self.subTest(name=name, frame=frame):
                    ours, report, status = decode("ima", path, "--seek", frame, "--chunk", 333)
                    self.assertEqual((status, report["damaged"]), (0, 0))
                    self.assertEqual(ours, whole[frame * channels * 2:])
            with self.subTest(name=name, frame=frames + 1):
                self.assertEqual(decode("ima", path, "--seek", frames + 1)[2], 3)

    def test_bad_parameters_are_refused(self):
        cases = [(3, 1024), (0, 1024), (1, 4), (1, 6), (1, 8196), (2, 12), (2, 1028), (2, 8)]
        for channels, block_align in cases:
            with self.subTest(channels=channels, block_align=block_align):
                path = os.path.join(self.folder.name, "bad-parameters.wav")
                ima_wav(path, 1, 8, 10, bytes(64))
                with open(path, "r+b") as f:
                    f.seek(22)
                    f.write(struct.pack("<H", channels))
                    f.seek(32)
                    f.write(struct.pack("<H", block_align))
                self.assertEqual(decode("ima", path)[2], 2)
        for channels, block_align in ((1, 8), (1, 8192), (2, 16), (2, 8192)):
            with self.subTest(channels=channels, block_align=block_align):
                path = os.path.join(self.folder.name, "good-parameters.wav")
                ima_wav(path, channels, block_align, 1, bytes(block_align))
                self.assertEqual(decode("ima", path)[:2], (b"\0\0" * channels, {"frames": 1, "damaged": 0,
                                                                                 "channels": channels, "rate": 0}))

    def test_a_step_index_above_88_ends_the_stream_at_its_block(self):
        for name in ("mono", "stereo"):
            path, channels, frames = self.files[name, "sox"]
            _, block_align, fact, data = ref.ima_chunks(path)
            per_block = 2 * (block_align // channels - 4) + 1
            whole = decode("ima", path)[0]
            for channel in range(channels):
                for index in (89, 255):
                    with self.subTest(name=name, channel=channel, index=index):
                        damaged = bytearray(data)
                        damaged[3 * block_align + 4 * channel + 2] = index
                        target = os.path.join(self.folder.name, "step.wav")
                        ima_wav(target, channels, block_align, fact, bytes(damaged))
                        ours, report, status = decode("ima", target, "--chunk", 100)
                        self.assertEqual((status, report["damaged"], report["frames"]), (0, 1, 3 * per_block))
                        self.assertEqual(ours, whole[:3 * per_block * channels * 2])
                        # Seeking into that block finds the damage too.
                        self.assertEqual(decode("ima", target, "--seek", 3 * per_block + 5)[2], 3)
            # 88 is the last good index.
            good = bytearray(data)
            good[2] = 88
            target = os.path.join(self.folder.name, "step88.wav")
            ima_wav(target, channels, block_align, fact, bytes(good))
            self.assertEqual(decode("ima", target)[1]["damaged"], 0)

    def test_data_that_ends_before_the_frames_is_damaged(self):
        path, channels, frames = self.files["stereo", "sox"]
        _, block_align, fact, data = ref.ima_chunks(path)
        per_block = 2 * (block_align // channels - 4) + 1
        whole = decode("ima", path)[0]
        cases = [  # bytes kept, frames the decoder can still give
            (0, 0), (1, 0), (7, 0), (8, 1), (15, 1), (16, 9), (block_align, per_block),
            (block_align + 7, per_block), (block_align + 8, per_block + 1), (block_align + 16 + 8, per_block + 17),
            (len(data) - block_align, None)]
        for kept, expected_frames in cases:
            with self.subTest(kept=kept):
                target = os.path.join(self.folder.name, "cut.wav")
                ima_wav(target, channels, block_align, fact, data[:kept])
                ours, report, status = decode("ima", target, "--chunk", 5)
                self.assertEqual((status, report["damaged"]), (0, 1))
                if expected_frames is not None:
                    self.assertEqual(report["frames"], expected_frames)
                self.assertEqual(ours, whole[:len(ours)])

    def test_a_last_block_cut_short_plays_what_it_holds(self):
        path, channels, frames = self.files["mono", "sox"]
        _, block_align, fact, data = ref.ima_chunks(path)
        per_block = 2 * (block_align // channels - 4) + 1
        blocks = frames // per_block
        rest = frames - blocks * per_block  # frames of the last block that count
        kept = blocks * block_align + 4 + ((rest - 1 + 7) // 8) * 4
        target = os.path.join(self.folder.name, "short-last-block.wav")
        ima_wav(target, channels, block_align, fact, data[:kept])
        ours, report, _ = decode("ima", target)
        self.assertEqual((report["damaged"], report["frames"]), (0, frames))
        self.assertEqual(ours, decode("ima", path)[0])

    def test_random_data_never_crashes(self):
        rng = random.Random(11)
        target = os.path.join(self.folder.name, "random.wav")
        for case in range(150):
            channels = rng.choice((1, 2))
            block_align = rng.choice((8, 16, 256, 1024)) * channels
            data = bytes(rng.getrandbits(8) for _ in range(rng.randrange(0, 3000)))
            frames = rng.choice((0, 1, rng.randrange(0, 10000), 0xFFFFFFFF))
            ima_wav(target, channels, block_align, frames, data)
            with self.subTest(case=case):
                options = ["--chunk", rng.choice((1, 7, 4096))]
                if rng.random() < 0.3:
                    options += ["--seek", rng.randrange(0, 5000)]
                decode("ima", target, *options)


@unittest.skipIf(ref.missing("node"), "node is not installed (packages nodejs, npm)")
class QoaTest(unittest.TestCase):
    CASES = Sounds.CASES + [("two-full-frames", 2, 10240), ("one-full-frame", 1, 5120), ("frame-and-one", 1, 5121)]

    @classmethod
    def setUpClass(cls):
        ref.qoa_format.node_modules()  # fails at once, with npm's reason, where the package could not be had
        cls.folder = tempfile.TemporaryDirectory()
        cls.files = {}
        for name, channels, frames in cls.CASES:
            pcm = ref.samples(frames, channels, channels * 5 + frames)
            target = os.path.join(cls.folder.name, name + ".qoa")
            ref.qoa_encode(struct.pack("<%dh" % len(pcm), *pcm), channels, 44100, target, cls.folder.name)
            cls.files[name] = (target, channels, frames)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def read(self, name):
        with open(self.files[name][0], "rb") as f:
            return f.read()

    def write(self, data, name="changed.qoa"):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_the_same_samples_as_qoa_format(self):
        for name, channels, frames in self.CASES:
            with self.subTest(name):
                path = self.files[name][0]
                expected = ref.qoa_decode(path, self.folder.name)
                self.assertEqual(len(expected), frames * channels * 2)
                ours, report, status = decode("qoa", path)
                self.assertEqual((status, report["damaged"], report["frames"], report["channels"], report["rate"]),
                                 (0, 0, frames, channels, 44100))
                self.assertEqual(ours, expected)

    def test_any_read_size(self):
        for name in ("mono", "stereo"):
            path = self.files[name][0]
            whole = decode("qoa", path)[0]
            for chunk in (1, 19, 20, 21, 5119, 5120, 5121, 100000):
                with self.subTest(name=name, chunk=chunk):
                    self.assertEqual(decode("qoa", path, "--chunk", chunk)[0], whole)

    def test_seek_reads_what_follows_that_frame(self):
        for name in ("mono", "stereo", "two-full-frames", "frame-and-one"):
            path, channels, frames = self.files[name]
            whole = decode("qoa", path)[0]
            for frame in sorted({0, 1, 19, 20, 21, 5119, 5120, 5121, 10239, 10240, 12345, frames - 1, frames}):
                if frame > frames:
                    continue
                with self.subTest(name=name, frame=frame):
                    ours, report, status = decode("qoa", path, "--seek", frame, "--chunk", 777)
                    self.assertEqual((status, report["damaged"]), (0, 0))
                    self.assertEqual(ours, whole[frame * channels * 2:])
            with self.subTest(name=name, frame=frames + 1):
                self.assertEqual(decode("qoa", path, "--seek", frames + 1)[2], 3)

    def test_files_it_does_not_play_are_refused(self):
        stereo = self.read("stereo")
        cases = {
            "empty": b"",
            "the file header alone": stereo[:8],
            "another magic": b"qoag" + stereo[4:],
            "a streaming file": stereo[:4] + bytes(4) + stereo[8:],
            "no channels": stereo[:8] + b"\0" + stereo[9:],
            "three channels": stereo[:8] + b"\3" + stereo[9:],
        }
        for name, data in cases.items():
            with self.subTest(name):
                self.assertEqual(decode("qoa", self.write(data))[2], 2)

    def test_a_frame_unlike_the_first_ends_the_stream(self):
        stereo = self.read("stereo")
        whole = decode("qoa", self.files["stereo"][0])[0]
        second = 8 + 8 + 2 * 16 + 256 * 2 * 8  # the second frame's header
        cases = {
            "channels": (second, b"\1"),
            "sample rate": (second + 3, b"\x45"),
            "samples": (second + 4, struct.pack(">H", 5119)),
            "size": (second + 6, struct.pack(">H", 8 + 32 + 2 * 8 * 256 - 8)),
            "size too large": (second + 6, struct.pack(">H", 0xFFFF)),
        }
        for name, (offset, value) in cases.items():
            with self.subTest(name):
                path = self.write(stereo[:offset] + value + stereo[offset + len(value):])
                ours, report, status = decode("qoa", path, "--chunk", 1000)
                self.assertEqual((status, report["damaged"], report["frames"]), (0, 1, 5120))
                self.assertEqual(ours, whole[:5120 * 2 * 2])
                self.assertEqual(decode("qoa", path, "--seek", 5121)[2], 3)
                self.assertEqual(decode("qoa", path, "--seek", 5119)[0], whole[5119 * 2 * 2:5120 * 2 * 2])

    def test_data_that_ends_early_is_damaged(self):
        mono = self.read("mono")
        whole = decode("qoa", self.files["mono"][0])[0]
        full = 8 + 16 + 256 * 8
        for kept in (16, 17, 8 + full - 1, 8 + full, 8 + full + 7, len(mono) - 1):
            with self.subTest(kept=kept):
                ours, report, status = decode("qoa", self.write(mono[:kept]), "--chunk", 999)
                self.assertEqual((status, report["damaged"]), (0, 1))
                self.assertEqual(ours, whole[:len(ours)])
        # A file header that promises more than the frames hold.
        more = mono[:4] + struct.pack(">I", 30011 + 1) + mono[8:]
        self.assertEqual(decode("qoa", self.write(more))[1]["damaged"], 1)

    def test_extreme_weights_decode_or_end_without_overflow(self):
        mono = bytearray(self.read("mono"))
        for history, weight in ((-32768, -32768), (32767, 32767), (-32768, 32767), (0, -32768)):
            with self.subTest(history=history, weight=weight):
                changed = bytearray(mono)
                for frame in range(6):
                    at = 8 + frame * (8 + 16 + 256 * 8) + 8
                    if at + 16 <= len(changed):
                        changed[at:at + 16] = struct.pack(">4h4h", *([history] * 4 + [weight] * 4))
                ours, report, status = decode("qoa", self.write(bytes(changed)))
                self.assertEqual(status, 0)

    def test_a_weight_that_grows_past_16_bits_within_a_slice(self):
        # One frame of two slices at scale factor 1, every code 7 (residual
        # -7, weight step -1), from a history of -32768: each sample clamps
        # to -32768, and each weight grows by 1 a sample. The last weight
        # starts 20 short of 32768, so it ends the first slice at 32768, past
        # 16 bits; the weights are 32-bit, so the second slice predicts from
        # +32768 and every sample is -32768 again (a decoder with 16-bit
        # weights wraps to -32768 there and swings to +32767).
        path = self.write(mono_qoa_stream([-32768] * 4, [0, 0, 0, 32768 - 20],
                                          [(1 << 60) - 1] * 2))  # scale factor index 0, twenty 7s
        self.assert_decodes_at_every_read_size(path, 40, damaged=0, frames=40, sample=-32768)

    def test_weights_that_would_overflow_the_prediction_end_the_stream_there(self):
        # One slice at scale factor 2048, every code 7 (residual -14336,
        # weight step -896), from a history of -32768 and weights 0, 0, 0,
        # 14000: each sample clamps to -32768 and each weight grows by 896,
        # so the prediction's sum is -32768 * (14000 + 3584 * k) at sample k.
        # That fits 32 bits up to k = 14; sample 15 would overflow it, so 15
        # samples come out and the stream ends there as damaged.
        path = self.write(mono_qoa_stream([-32768] * 4, [0, 0, 0, 14000],
                                          [(1 << 64) - 1]))  # scale factor index 15, twenty 7s
        self.assert_decodes_at_every_read_size(path, 20, damaged=1, frames=15, sample=-32768)

    def assert_decodes_at_every_read_size(self, path, samples, damaged, frames, sample):
        """Read 1, 7 and all `samples` at a time, the stream gives `frames` frames, each `sample`."""
        for chunk in (1, 7, samples):
            with self.subTest(chunk=chunk):
                ours, report, status = decode("qoa", path, "--chunk", chunk)
                self.assertEqual((status, report["damaged"], report["frames"]), (0, damaged, frames))
                self.assertEqual(ours, struct.pack("<h", sample) * frames)

    def test_random_data_never_crashes(self):
        rng = random.Random(12)
        stereo = self.read("stereo")
        for case in range(150):
            kind = case % 3
            if kind == 0:  # random bytes after a real file header and first frame header
                data = stereo[:16] + bytes(rng.getrandbits(8) for _ in range(rng.randrange(0, 6000)))
            elif kind == 1:  # a real file with random bytes changed
                data = bytearray(stereo)
                for _ in range(rng.randrange(1, 50)):
                    data[rng.randrange(len(data))] = rng.getrandbits(8)
                data = bytes(data)
            else:  # a real file cut anywhere
                data = stereo[:rng.randrange(len(stereo))]
            with self.subTest(case=case):
                path = self.write(data, "random.qoa")
                options = ["--chunk", rng.choice((1, 7, 4096))]
                if rng.random() < 0.3:
                    options += ["--seek", rng.randrange(0, 25000)]
                decode("qoa", path, *options)


if __name__ == "__main__":
    unittest.main()

"""WAVs written by real tools (sox, espeak-ng, Python's wave) through quendrel-cli.

The sample bytes are checked against the file's own "data" chunk, found by an
independent chunk walk, and for Python's wave also against its readframes; the
banner against the file's first 44 bytes.
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from header_file import data_chunk, read_header_file  # noqa: E402

CLI = os.environ["QUENDREL_CLI"]


def read(path) -> bytes:
    with open(path, "rb") as f:
        return f.read()


def identifier(raw: bytes) -> str:
    return "".join(chr(b) if 0x20 <= b <= 0x7E else "\\x%02x" % b for b in raw)


def expected_banner(wav: bytes):
    (riff, file_size, form, fmt, fmt_size, audio_format, channels, rate, byte_rate, block_align, bits,
     data_id, data_size) = struct.unpack("<4si4s4siHHiiHH4si", wav[:44])
    return {"riff ID": identifier(riff), "fileSize": str(file_size), "Format": identifier(form),
            "fmt": identifier(fmt), "fmtChunkSize": str(fmt_size), "AudioFormat": str(audio_format),
            "NumChannels": str(channels), "SampleRate": str(rate), "ByteRate": str(byte_rate),
            "BlockAlign": str(block_align), "BitsPerSample": str(bits), "dataID": identifier(data_id),
            "dataSize": str(data_size)}


class RealWavTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def convert(self, path):
        result = subprocess.run([CLI, path], capture_output=True, timeout=60)
        self.assertEqual(result.stdout, b"Success to open file!\nSuccess to save data!\n", result.stderr)
        self.assertEqual(result.returncode, 0)
        wav = read(path)
        fields, values = read_header_file(read(path + ".h"))
        self.assertEqual(fields, expected_banner(wav))
        self.assertEqual(values, data_chunk(wav))
        return values

    def test_sox(self):
        # 16-bit mono is canonical; u-law writes an 18-byte fmt and a fact chunk;
        # 24-bit stereo and 8-bit 6-channel write the 40-byte extensible fmt.
        formats = [
            ["-b", "16", "-c", "1"],
            ["-e", "u-law", "-c", "1"],
            ["-b", "24", "-c", "2"],
            ["-b", "8", "-c", "6"],
        ]
        for number, options in enumerate(formats):
            with self.subTest(options=options):
                path = os.path.join(self.folder.name, "sox%d.wav" % number)
                subprocess.run(["sox", "-n", "-r", "8000", *options, path, "synth", "0.3", "sine", "440"],
                               check=True, timeout=60)
                self.assertGreater(len(self.convert(path)), 1000)

    def test_espeak_ng(self):
        path = os.path.join(self.folder.name, "speech.wav")
        subprocess.run(["espeak-ng", "-w", path, "Firmware sound test"], check=True, timeout=60,
                       capture_output=True)
        self.assertGreater(len(self.convert(path)), 1000)

    def test_espeak_ng_to_a_pipe(self):
        # Written to a pipe, the file carries a placeholder size: every sample
        # is there, but the size fields claim about 2 GB.
        path = os.path.join(self.folder.name, "streamed.wav")
        with open(path, "wb") as f:
            subprocess.run(["espeak-ng", "--stdout", "hello"], stdout=f, check=True, timeout=60)
        wav = read(path)
        samples = data_chunk(wav)
        claimed = int.from_bytes(wav[40:44], "little")
        self.assertGreater(claimed, len(samples))
        short = ("Data ends early: saved %d of %d bytes!\n" % (len(samples), claimed)).encode()

        refused = subprocess.run([CLI, path], capture_output=True, timeout=60)
        self.assertEqual(refused.stdout, b"Success to open file!\n" + short)
        self.assertEqual(refused.returncode, 1)
        self.assertIn(b"--allow-short", refused.stderr)

        accepted = subprocess.run([CLI, "--allow-short", path], capture_output=True, timeout=60)
        self.assertEqual(accepted.stdout, b"Success to open file!\n" + short)
        self.assertEqual((accepted.returncode, accepted.stderr), (0, b""))
        self.assertEqual(read_header_file(read(path + ".h"))[1], samples)
        # The output holds the disk its bytes need, not what the size field claims.
        status = os.stat(path + ".h")
        whole_blocks = -(-status.st_size // status.st_blksize) * status.st_blksize
        self.assertLessEqual(status.st_blocks * 512, whole_blocks + status.st_blksize)

    def test_python_wave(self):
        path = os.path.join(self.folder.name, "python.wav")
        frames = bytes((i * 7) & 0xFF for i in range(12345))
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(1)
            w.setframerate(11025)
            w.writeframes(frames)
        self.assertEqual(self.convert(path), frames)


if __name__ == "__main__":
    unittest.main()

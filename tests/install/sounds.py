"""The example projects' sounds, made with sox and espeak-ng, and what an
independent reading of each WAV finds in it."""

import os
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from wav_file import read_wav  # noqa: E402

# name in the examples -> how it is made
SOUNDS = {
    "chime.wav": ["sox", "-n", "-r", "16000", "-b", "16", "-c", "1", "{path}", "synth", "0.2", "sine", "880"],
    "low-battery.wav": ["sox", "-n", "-r", "8000", "-b", "8", "-c", "2", "{path}", "synth", "0.3", "square", "300"],
    "hello.wav": ["espeak-ng", "-w", "{path}", "hello"],
}


def make_sounds(folder):
    os.makedirs(folder, exist_ok=True)
    for name, command in SOUNDS.items():
        subprocess.run([part.replace("{path}", os.path.join(folder, name)) for part in command], check=True,
                       capture_output=True, timeout=60)


def report_line(name, path):
    """The line the sound board prints for a sound."""
    wav = read_wav(path)
    return "%s %d %d %d %d %08x" % (name, len(wav.data), wav.rate, wav.channels, wav.bits, zlib.crc32(wav.data))

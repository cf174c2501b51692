"""The audio libraries built for WebAssembly (scripts/build-audio wasm32):
a probe built with emcc against their cache, through its pkg-config files,
and run by Node decodes a WAV, a FLAC, an Ogg Vorbis, an Opus and an MP3
made by real tools, whole, and resamples one with libsoxr."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CACHE = os.environ.get("QUENDREL_WEB_AUDIO_DIR") or os.path.join(
    os.environ.get("QUENDREL_WEB_AUDIO_CACHE") or os.path.expanduser("~/.cache/quendrel/web-audio"))
# Debian's emcc runs JavaScript tools that need its node-acorn, from there.
EMCC_ENVIRONMENT = dict(os.environ, NODE_PATH=os.pathsep.join(filter(None, ["/usr/share/nodejs", os.environ.get("NODE_PATH")])))


def run(*command, cwd=None, env=None):
    done = subprocess.run(command, capture_output=True, text=True, timeout=600, cwd=cwd, env=env)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)}: exit status {done.returncode}\n{done.stderr}")
    return done.stdout


class WebAudioLibraries(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(os.path.join(CACHE, "sources.txt")):
            raise AssertionError(f"no web audio libraries in {CACHE}: scripts/build-audio wasm32 builds them")
        cls.folder = tempfile.mkdtemp(prefix="web-audio-")
        flags = run("pkg-config", "--static", "--cflags", "--libs", "sndfile", "soxr",
                    env=dict(os.environ, PKG_CONFIG_LIBDIR=os.path.join(CACHE, "lib", "pkgconfig"), PKG_CONFIG_PATH=""))
        run("emcc", "-O1", os.path.join(HERE, "probe.c"), *flags.split(), "-sNODERAWFS=1", "-sSINGLE_FILE=1",
            "-sALLOW_MEMORY_GROWTH=1", "-o", os.path.join(cls.folder, "probe.js"), env=EMCC_ENVIRONMENT)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def probe(self, *arguments):
        """{name: (frames said, frames decoded, rate, channels, frames resampled or None)}"""
        lines = run("node", self.path("probe.js"), *arguments, cwd=self.folder).splitlines()
        fields = (line.split() for line in lines)
        return {f[0]: tuple(int(x) for x in f[1:5]) + ((int(f[5]) if len(f) > 5 else None),) for f in fields}

    def test_each_format_decodes_whole(self):
        # name, how it is made, its frames, rate and channels by the rules of
        # what was asked; the MP3's frames are what Linux's own libsndfile
        # says and decodes (it says more than it decodes)
        sox = lambda rate, channels, seconds, *options: lambda name: run(
            "sox", "-n", "-r", str(rate), "-c", str(channels), *options, self.path(name), "synth", str(seconds), "sine", "440", "gain", "-3")
        cases = [
            ("tone.wav", sox(44100, 2, 1, "-b", "16"), 44100, 44100, 2),
            ("tone.flac", sox(48000, 1, 0.5, "-b", "24"), 24000, 48000, 1),
            ("tone.ogg", sox(22050, 2, 1), 22050, 22050, 2),
            ("tone.opus", self.opus_of_one_second, 48000, 48000, 1),
            ("speech.mp3", self.speech_mp3, None, 22050, 1),
        ]
        for name, make, frames, rate, channels in cases:
            make(name)
        found = self.probe("--resample", "16000", "tone.wav", *(case[0] for case in cases[1:]))
        for name, _, frames, rate, channels in cases:
            with self.subTest(name):
                expected = (frames, frames) if frames else self.frames_by_linux_libsndfile(name)
                self.assertEqual(found[name][:4], (*expected, rate, channels))
        # One second at 16 kHz.
        self.assertEqual(found["tone.wav"][4], 16000)

    def frames_by_linux_libsndfile(self, name):
        """(frames said, frames decoded) by this machine's libsndfile."""
        said = int(re.search(r"^Frames\s*:\s*(\d+)", run("sndfile-info", self.path(name)), re.M)[1])
        run("sndfile-convert", "-pcm16", self.path(name), self.path(name + ".wav"))
        return said, int(run("soxi", "-s", self.path(name + ".wav")))

    def opus_of_one_second(self, name):
        # sox writes no Opus: libsndfile's own converter of this machine does.
        run("sox", "-n", "-r", "48000", "-c", "1", "-b", "16", self.path("opus-source.wav"), "synth", "1", "sine", "440", "gain", "-3")
        run("sndfile-convert", self.path("opus-source.wav"), self.path(name))

    def speech_mp3(self, name):
        run("espeak-ng", "-w", self.path("speech.wav"), "Quendrel turns sounds into headers")
        run("sox", self.path("speech.wav"), self.path(name))


if __name__ == "__main__":
    unittest.main()

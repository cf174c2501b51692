"""The web page in Chromium, against the native quendrel-cli: the page runs the
CLI compiled to WebAssembly, so every header and preview it downloads must be
the native CLI's for the same options (byte for byte, but where a sound is
resampled: then the text is the same and each PCM sample within one step of
its last bit, as libsoxr's SIMD paths differ). Opened from file:// with every
request but the page's own file refused; one browser, one page load a group.

Environment: QUENDREL_PAGE (the built page), QUENDREL_CLI (the native CLI),
QUENDREL_NPM_DIR (playwright-core's folder), QUENDREL_WEB_SHOTS (where the
screenshots are kept)."""

import json
import math
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import playwright_core  # noqa: E402
from firmware_header import read_firmware_header  # noqa: E402

PAGE = os.path.abspath(os.environ["QUENDREL_PAGE"])
CLI = os.environ["QUENDREL_CLI"]
SHOTS = os.environ.get("QUENDREL_WEB_SHOTS", tempfile.gettempdir())
CHROMIUM = "/usr/bin/chromium"

# The page's controls by the CLI option they stand for.
VALUE_CONTROLS = {"--sample": "Sample", "--channels": "Channels", "--rate": "Rate", "--block-align": "Block align",
                  "-n": "Name", "--attribute": "Attribute", "--align": "Align", "--table": "Table"}
FLAG_CONTROLS = {"--no-dither": ("Dither", False), "--literal": ("Literal", True), "--whole-file": ("Whole file", True)}
DEFAULTS = {"Sample": "keep", "Channels": "keep", "Rate": "", "Block align": "", "Name": "", "Attribute": "",
            "Align": "", "Table": "", "Dither": True, "Literal": False, "Whole file": False}

# (files, options in the order the CLI's help lists them, resampled). Every
# sample format, rate and channel conversions, a table, --literal and --whole-file.
HEADER_CASES = [
    (["speech.wav"], [], False),
    (["speech.wav"], ["--sample", "u8"], False),
    (["speech.wav"], ["--sample", "s24", "--literal"], False),
    (["stereo.wav"], ["--sample", "s32", "--channels", "1"], False),
    (["u8.wav"], ["--sample", "f32", "--channels", "2"], False),
    (["chord.flac"], ["--sample", "ulaw", "--no-dither"], False),
    (["stereo.wav"], ["--sample", "alaw", "--rate", "8000", "--channels", "1"], True),
    (["speech.wav"], ["--sample", "ima-adpcm", "--block-align", "512"], False),
    (["chord.flac"], ["--sample", "qoa"], False),
    (["chord.flac"], ["--sample", "s16", "--rate", "11025", "--no-dither"], True),
    (["speech.wav"], ["-n", "voice", "--attribute", "PROGMEM", "--align", "4", "--whole-file"], False),
    (["speech.wav", "stereo.wav"], ["--sample", "u8", "--rate", "16000", "--channels", "1", "--table", "sounds"], True),
]
# (file, options): the page's preview downloads against the CLI's.
PREVIEW_CASES = [
    ("speech.wav", ["--sample", "ima-adpcm"]),
    ("u8.wav", []),
]
# The page's limits (web/page/limits.js says why): files up to 128 MiB,
# headers up to 256 MiB at about 6.25 characters a byte of samples.
LIMIT_FILE_BYTES = 128 * 1024 * 1024
LIMIT_HEADER_BYTES = 256 * 1024 * 1024
# Fifteen seconds at 8 kHz, asked for at 384 kHz in stereo as s32: a header
# just over the limit, from a small file.
LONG_SECONDS = 15
TOO_LARGE_OPTIONS = ["--sample", "s32", "--rate", "384000", "--channels", "2"]
# The Compare table's formats, in its order.
COMPARED = ["u8", "s16", "ulaw", "alaw", "ima-adpcm", "qoa"]
# The flash each board leaves for sounds (web/page/budgets.js says why), in the
# Compare table's column order.
BOARD_BYTES = [32256 - 10600 - 3000, 253952 - 11700 - 3000, 1310720 - 300000]
# A 6 kHz whistle at 44.1 kHz, asked for at 8 kHz: above the new rate's 4 kHz
# Nyquist limit, the resampler takes it all away, so what the chip plays is
# near silence while the original is loud.
WHISTLE_OPTIONS = ["--rate", "8000"]
DAMAGED = {"damaged.wav": b"RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00",
           "notes.txt": b"Not a sound at all, just words.\n",
           "empty.wav": b""}


def page_options(args, sound=None):
    options = dict(DEFAULTS)
    position = 0
    while position < len(args):
        if args[position] in FLAG_CONTROLS:
            label, value = FLAG_CONTROLS[args[position]]
            options[label] = value
            position += 1
        else:
            options[VALUE_CONTROLS[args[position]]] = args[position + 1]
            position += 2
    if sound is not None:
        options["Sound"] = sound
    return options


def cli_args(args, files):
    """The arguments the page's options stand for, with -o before --table as the page puts it."""
    if "--table" in args:
        at = args.index("--table")
        args = args[:at] + ["-o", args[at + 1] + ".h"] + args[at:]
    return ["--firmware"] + args + files


def header_name(args, files):
    return args[args.index("--table") + 1] + ".h" if "--table" in args else files[0] + ".h"


def make_sounds(folder):
    def run(*command):
        subprocess.run(command, check=True, capture_output=True, cwd=folder)
    run("espeak-ng", "-w", "speech-streamed.wav", "Seven bells, the doors will close.")
    run("sox", "speech-streamed.wav", "speech.wav")  # the real sizes in its header
    run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "stereo.wav", "synth", "0.6", "sine", "440",
        "sine", "660", "vol", "0.5")
    run("sox", "-n", "-r", "8000", "-c", "1", "-b", "8", "-e", "unsigned-integer", "u8.wav", "synth", "0.4",
        "triangle", "300", "vol", "0.6")
    run("sox", "-n", "-r", "48000", "-c", "2", "-b", "24", "chord.flac", "synth", "0.5", "pluck", "C3",
        "pluck", "E3", "vol", "0.7")
    run("sox", "-n", "-r", "44100", "-c", "1", "-b", "16", "whistle.wav", "synth", "0.5", "sine", "6000", "vol", "0.8")
    run("sox", "-n", "-r", "8000", "-c", "1", "-b", "8", "-e", "unsigned-integer", "long.wav", "synth",
        str(LONG_SECONDS), "sine", "300", "vol", "0.5")
    with open(os.path.join(folder, "huge.wav"), "wb") as f:
        f.truncate(LIMIT_FILE_BYTES + 1024 * 1024)  # sparse: nothing is written to the disk
    for name, data in DAMAGED.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def wav_samples(path):
    """A 16-bit mono WAV's samples as integers, and its rate."""
    with wave.open(path) as sound:
        assert sound.getsampwidth() == 2 and sound.getnchannels() == 1, path
        data = sound.readframes(sound.getnframes())
        return [int.from_bytes(data[at:at + 2], "little", signed=True) for at in range(0, len(data), 2)], \
            sound.getframerate()


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        modules = playwright_core.node_modules()  # fails at once, with npm's reason, where it could not be had
        cls.folder = tempfile.mkdtemp(prefix="quendrel-web-")
        cls.sounds = os.path.join(cls.folder, "sounds")
        cls.downloads = os.path.join(cls.folder, "downloads")
        os.makedirs(cls.sounds)
        os.makedirs(cls.downloads)
        os.makedirs(SHOTS, exist_ok=True)
        make_sounds(cls.sounds)
        sound = lambda name: os.path.join(cls.sounds, name)  # noqa: E731
        saved = lambda name: os.path.join(cls.downloads, name)  # noqa: E731

        one_file = [{"open": [sound(n) for n in ("speech.wav", "stereo.wav", "u8.wav", "chord.flac", "whistle.wav")]},
                    {"options": page_options(WHISTLE_OPTIONS, "whistle.wav"), "canvases": True}]
        for number, (files, args, _) in enumerate(HEADER_CASES):
            if len(files) == 1:
                one_file.append({"options": page_options(args, files[0]),
                                 "downloads": [["Download header", saved("header-%d" % number)]]})
        for number, (name, args) in enumerate(PREVIEW_CASES):
            one_file.append({"options": page_options(args, name),
                             "downloads": [["Download preview", saved("preview-%d" % number)],
                                           ["Download AVR preview", saved("avr-%d" % number)]]})
        one_file.append({"options": page_options([], "stereo.wav")})  # 44100 Hz: no AVR preview
        one_file.append({"options": page_options(["--align", "3"], "speech.wav")})  # a usage error
        one_file.append({"options": page_options(["--sample", "qoa"], "speech.wav"),
                         "compare": len(COMPARED), "screenshot": os.path.join(SHOTS, "web-page.png"),
                         "fullPage": True,
                         "gone": ["speech.wav.h", "stereo.wav.h", "u8.wav.h", "chord.flac.h", "speech-chip.wav",
                                  "speech-avr.wav", "u8-chip.wav", "u8-avr.wav", "stereo-chip.wav", "whistle-chip.wav"]})
        table = [{"open": [sound("speech.wav"), sound("stereo.wav")]}]
        for number, (files, args, _) in enumerate(HEADER_CASES):
            if len(files) > 1:
                # A Name typed first is one sound's option: a header of several leaves it out.
                table.append({"options": dict(page_options(args), Name="voice"),
                              "downloads": [["Download header", saved("header-%d" % number)]],
                              "gone": ["sounds.h", "speech-chip.wav", "speech-avr.wav"]})
        damaged = [{"open": [sound(name) for name in DAMAGED]},
                   {"open": [sound("huge.wav")]},
                   {"open": [sound("long.wav")], "options": page_options(TOO_LARGE_OPTIONS, "long.wav")},
                   {"open": [sound("speech.wav")], "options": page_options(["--sample", "u8"], "speech.wav"),
                    "downloads": [["Download header", saved("after-damaged")]],
                    "gone": [*DAMAGED, "huge.wav", "speech.wav.h"]}]
        plan = {"page": "file://" + PAGE, "chromium": CHROMIUM,
                "groups": [{"name": "one file", "steps": one_file}, {"name": "table", "steps": table},
                           {"name": "damaged", "steps": damaged}]}
        with open(os.path.join(cls.folder, "plan.json"), "w") as f:
            json.dump(plan, f)
        result = os.path.join(cls.folder, "result.json")
        subprocess.run(["node", os.path.join(HERE, "drive_page.mjs"), os.path.join(cls.folder, "plan.json"), result],
                       check=True, timeout=1500, env=dict(os.environ, PLAYWRIGHT_MODULES=modules))
        with open(result) as f:
            cls.result = json.load(f)
        cls.groups = {group["name"]: group for group in cls.result["groups"]}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def native(self, *args):
        """Runs the native CLI in a fresh copy of the sounds' folder: (result, folder)."""
        folder = tempfile.mkdtemp(dir=self.folder)
        for name in os.listdir(self.sounds):
            shutil.copy(os.path.join(self.sounds, name), folder)
        result = subprocess.run([CLI, *args], capture_output=True, cwd=folder, timeout=300)
        return result, folder

    def read(self, *path):
        with open(os.path.join(*path), "rb") as f:
            return f.read()

    def steps(self, group):
        found = self.groups[group]
        self.assertEqual(found["errors"], [], "the page's script failed")
        return found["steps"]

    def assert_same_resampled(self, page, native):
        page_constants, page_arrays = read_firmware_header(page)
        native_constants, native_arrays = read_firmware_header(native)
        self.assertEqual(page_constants, native_constants)
        self.assertEqual(page_arrays.keys(), native_arrays.keys())
        for name, expected in native_arrays.items():
            got = page_arrays[name]
            width = native_constants[name.upper() + "_BITS_PER_SAMPLE"] // 8
            self.assertEqual(len(got), len(expected), name)
            signed = width > 1
            for at in range(0, len(expected), width):
                a = int.from_bytes(got[at:at + width], "little", signed=signed)
                b = int.from_bytes(expected[at:at + width], "little", signed=signed)
                self.assertLessEqual(abs(a - b), 1, "%s: sample %d" % (name, at // width))
        # The text around the arrays is the same.
        strip = lambda text: b"\n".join(line for line in text.split(b"\n")  # noqa: E731
                                         if not line.lstrip().startswith((b"0x", b'"')))
        self.assertEqual(strip(page), strip(native))

    def test_no_request_is_made(self):
        self.assertEqual(self.result["requests"], [])

    def test_headers_are_the_native_clis(self):
        downloads = {}
        for step in self.steps("one file") + self.steps("table"):
            downloads.update(step["downloads"])
        commands = [step["command"] for step in self.steps("one file") + self.steps("table")]
        for number, (files, args, resampled) in enumerate(HEADER_CASES):
            with self.subTest(files=files, args=args):
                command = cli_args(args, files)
                self.assertIn(shlex.join(["quendrel-cli", *command]), commands)
                result, folder = self.native(*command)
                self.assertEqual(result.returncode, 0, result.stderr)
                native = self.read(folder, header_name(args, files))
                page = self.read(self.downloads, "header-%d" % number)
                if resampled and not ("--sample" in args and args[args.index("--sample") + 1] in ("ulaw", "alaw")):
                    self.assert_same_resampled(page, native)
                elif resampled:
                    # G.711 codes: the text and the length; the codes may step once near a boundary.
                    self.assertEqual(read_firmware_header(page)[0], read_firmware_header(native)[0])
                else:
                    self.assertEqual(page, native)
        self.assertEqual(downloads["Download header"], "sounds.h")

    def test_previews_are_the_native_clis(self):
        for number, (name, args) in enumerate(PREVIEW_CASES):
            with self.subTest(name=name, args=args):
                result, folder = self.native("--firmware", *args, "-o", "out.h", "--preview", "chip.wav",
                                             "--preview-avr", "avr.wav", name)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(self.read(self.downloads, "preview-%d" % number), self.read(folder, "chip.wav"))
                self.assertEqual(self.read(self.downloads, "avr-%d" % number), self.read(folder, "avr.wav"))

    def test_an_avr_preview_the_player_refuses_is_said(self):
        step = self.steps("one file")[-3]
        result, _ = self.native("--firmware", "-o", "out.h", "--preview-avr", "avr.wav", "stereo.wav")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(step["avrMessage"], result.stderr.decode().strip())
        self.assertFalse(step["playAvrEnabled"])

    def test_a_usage_error_shows_the_clis_message(self):
        step = self.steps("one file")[-2]
        result, _ = self.native("--firmware", "--align", "3", "speech.wav")
        self.assertEqual(result.returncode, 2)
        self.assertIn(result.stderr.decode().strip(), step["alerts"])

    def test_unreadable_files_show_the_clis_line_and_the_page_goes_on(self):
        opened, _, _, after = self.steps("damaged")
        expected = []
        for name in DAMAGED:
            result, _ = self.native("--firmware", "--sample", "s16", name)
            self.assertEqual(result.returncode, 1)
            expected.append(result.stderr.decode().strip())
        self.assertEqual(opened["alerts"], expected)
        result, folder = self.native("--firmware", "--sample", "u8", "speech.wav")
        self.assertEqual(self.read(self.downloads, "after-damaged"), self.read(folder, "speech.wav.h"))

    def test_files_and_headers_past_the_limits_are_refused_and_the_page_goes_on(self):
        _, huge, long, after = self.steps("damaged")
        size = (LIMIT_FILE_BYTES + 1024 * 1024) // (1024 * 1024)
        expected = "huge.wav: is %d MB, more than the %d MB this page takes on" % (size, LIMIT_FILE_BYTES >> 20)
        self.assertTrue(any(alert.startswith(expected) for alert in huge["alerts"]), huge["alerts"])
        header = LONG_SECONDS * 384000 * 2 * 4 * 6.25
        self.assertGreater(header, LIMIT_HEADER_BYTES)
        expected = "long.wav: makes a header of about %.0f MB, more than the %d MB this page takes on" % (
            header / (1 << 20), LIMIT_HEADER_BYTES >> 20)
        self.assertTrue(any(alert.startswith(expected) for alert in long["alerts"]), long["alerts"])
        self.assertIn("after-damaged", os.listdir(self.downloads))

    def test_the_compare_table_gives_the_clis_lengths_snrs_and_seconds(self):
        rows = self.steps("one file")[-1]["compare"]
        self.assertEqual([row[0] for row in rows], COMPARED)
        original, rate = wav_samples(os.path.join(self.sounds, "speech.wav"))
        for row in rows:
            with self.subTest(sample=row[0]):
                result, folder = self.native("--firmware", "--sample", row[0], "--preview", "chip.wav", "speech.wav")
                self.assertEqual(result.returncode, 0, result.stderr)
                constants, _ = read_firmware_header(self.read(folder, "speech.wav.h"))
                length = constants["SPEECH_LENGTH"]
                self.assertEqual(int(row[1].replace(",", "")), length)
                # speech.wav is 16-bit mono: s16 at its own rate is the original itself, and every
                # other preview is measured against its samples as they are.
                played, _ = wav_samples(os.path.join(folder, "chip.wav"))
                signal = sum(x * x for x in original[:len(played)])
                noise = sum((y - x) ** 2 for x, y in zip(original, played))
                if noise == 0:
                    self.assertEqual(row[2], "exact")
                else:
                    # Shown to a tenth of a dB: a sum in another order may round the other way.
                    self.assertRegex(row[2], r"^-?\d+\.\d dB$")
                    self.assertAlmostEqual(float(row[2].removesuffix(" dB")), 10 * math.log10(signal / noise),
                                           delta=0.06)
                seconds_per_byte = len(original) / rate / length
                for shown, budget in zip(row[3:], BOARD_BYTES):
                    seconds = budget * seconds_per_byte
                    self.assertAlmostEqual(float(shown.removesuffix(" s")), seconds,
                                           delta=0.5 if seconds >= 100 else 0.05)

    def test_each_header_download_ends_its_progress_bar(self):
        for step in self.steps("one file") + self.steps("table") + self.steps("damaged"):
            if "Download header" in step["downloads"]:
                self.assertEqual(step["progress"], 1)

    def test_the_engine_keeps_only_the_open_sounds(self):
        for group in ("one file", "table", "damaged"):
            self.assertEqual(self.steps(group)[-1]["kept"], [], group)

    def test_the_preview_waveform_is_what_the_chip_plays(self):
        canvases = self.steps("one file")[1]["canvases"]
        self.assertGreater(canvases["Waveform of the original"], 0.05)
        self.assertLess(canvases["Waveform of what the chip plays"], 0.03)

    def test_the_waveforms_are_drawn(self):
        step = self.steps("one file")[-1]
        for name, share in step["canvases"].items():
            # A sound's waveform covers a good part of its canvas, not a line.
            self.assertGreater(share, 0.05, name)


if __name__ == "__main__":
    unittest.main()

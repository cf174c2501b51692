"""The Arduino library as a user gets it: scripts/arduino-library makes the
zip, which is unpacked into a sketchbook's libraries/ folder, as the IDE's
"Add .ZIP Library" does; Debian's arduino-builder builds every example for
the Uno and the Mega, and the examples that play by themselves run under
simavr (tests/player/avr_watch), where the pin must carry every sample of
their sound."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(HERE, "..", "player"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from firmware_header import read_firmware_header  # noqa: E402
from test_player import CLOCK, WATCH, WATCH_ENVIRONMENT, Run, decode16, fade, follow, top_byte  # noqa: E402

CLI = os.environ.get("QUENDREL_CLI", "")
BOARDS = {"arduino:avr:uno": "atmega328p", "arduino:avr:mega:cpu=atmega2560": "atmega2560"}
# Debian 12's core does not build with its own avr-gcc 5.4: WString.cpp wants
# DECIMAL_DIG, which that compiler's <float.h> lacks in C++.
CORE_FLAGS = "compiler.cpp.extra_flags=-DDECIMAL_DIG=__DECIMAL_DIG__"
# The examples that play a sound by themselves: the sound's header and name.
PLAYING = {"PlayChime": "chime", "SayPrompt": "prompt", "PlayQoa": "bells", "LongSpeech": "speech"}
# The examples for the Mega alone, and what they say on the Uno.
MEGA_ONLY = {"LongSpeech": "LongSpeech plays from the Mega's far flash: choose the board Arduino Mega or Mega 2560"}
UNO_FLASH = 32256


def needs_core_flags():
    version = subprocess.run(["avr-gcc", "-dumpversion"], capture_output=True, text=True).stdout.strip()
    return int(version.split(".")[0]) < 7


class ArduinoTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not shutil.which("arduino-builder") or not os.path.isdir("/usr/share/arduino/hardware/arduino/avr"):
            raise unittest.SkipTest("arduino-builder or arduino-core-avr is not installed "
                                    "(scripts/install-deps installs them)")
        cls.temp = tempfile.TemporaryDirectory()
        made = subprocess.run([os.path.join(ROOT, "scripts", "arduino-library"), CLI, cls.temp.name],
                              capture_output=True, text=True, check=True)
        cls.zip = made.stdout.strip().splitlines()[-1]
        cls.sketchbook = os.path.join(cls.temp.name, "sketchbook")
        libraries = os.path.join(cls.sketchbook, "libraries")
        os.makedirs(libraries)
        with zipfile.ZipFile(cls.zip) as z:
            z.extractall(libraries)
        cls.library = os.path.join(libraries, "Quendrel")
        cls.examples = sorted(os.listdir(os.path.join(cls.library, "examples")))
        cls.built = {}
        cls.figures = []

    @classmethod
    def tearDownClass(cls):
        for line in cls.figures:
            print(line)
        cls.temp.cleanup()

    def run_builder(self, example, fqbn, build):
        """arduino-builder on an example, into the folder build."""
        os.makedirs(build)
        command = ["arduino-builder", "-compile", "-hardware", "/usr/share/arduino/hardware",
                   "-hardware", "/usr/share/arduino-builder", "-tools", "/usr/share/arduino-builder",
                   "-libraries", os.path.join(self.sketchbook, "libraries"), "-fqbn", fqbn,
                   "-build-path", build, "-warnings", "all"]
        if needs_core_flags():
            command.append("-prefs=" + CORE_FLAGS)
        sketch = os.path.join(self.library, "examples", example, example + ".ino")
        return subprocess.run(command + [sketch], capture_output=True, text=True, timeout=600)

    def build(self, example, fqbn):
        key = (example, fqbn)
        if key not in self.built:
            build = os.path.join(self.temp.name, "build", example, fqbn.replace(":", "-").replace("=", "-"))
            result = self.run_builder(example, fqbn, build)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            flash = int(re.search(r"Sketch uses (\d+) bytes", result.stdout).group(1))
            ram = int(re.search(r"Global variables use (\d+) bytes", result.stdout).group(1))
            self.built[key] = (os.path.join(build, example + ".ino.elf"), flash, ram, result.stdout + result.stderr)
            self.figures.append("%s on %s: %d bytes of flash, %d of RAM" % (example, fqbn, flash, ram))
        return self.built[key]

    def test_the_zip_is_a_library(self):
        with zipfile.ZipFile(self.zip) as z:
            names = set(z.namelist())
        for name in ("Quendrel/library.properties", "Quendrel/src/Quendrel.h", "Quendrel/src/quendrel/avr_player.h",
                     "Quendrel/src/quendrel/ima_adpcm.h", "Quendrel/src/quendrel/qoa.h", "Quendrel/README.md"):
            self.assertIn(name, names)
        with open(os.path.join(self.library, "library.properties")) as f:
            properties = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        # The library's version is the player's, from its numbers.
        with open(os.path.join(ROOT, "include", "quendrel", "avr_player.h"), encoding="utf-8") as f:
            numbers = dict(re.findall(r"^#define QUENDREL_AVR_PLAYER_VERSION_(MAJOR|MINOR|PATCH) (\d+)$", f.read(),
                                      re.M))
        self.assertEqual(properties["version"], "%(MAJOR)s.%(MINOR)s.%(PATCH)s" % numbers)
        self.assertEqual(os.path.basename(self.zip), "Quendrel-Arduino-%s.zip" % properties["version"])
        self.assertEqual(properties["name"], "Quendrel")
        self.assertEqual(self.examples, ["FourVoices", "LongSpeech", "PlayChime", "PlayQoa", "SayPrompt", "SoundBoard"])

    def test_every_example_builds_for_both_boards(self):
        for example in self.examples:
            for fqbn in BOARDS:
                with self.subTest(example=example, board=fqbn):
                    if example in MEGA_ONLY and fqbn == "arduino:avr:uno":
                        result = self.run_builder(example, fqbn, os.path.join(self.temp.name, "uno-" + example))
                        self.assertNotEqual(result.returncode, 0)
                        self.assertIn(MEGA_ONLY[example], result.stdout + result.stderr)
                        continue
                    _, flash, _, log = self.build(example, fqbn)
                    ours = [line for line in log.splitlines() if "warning:" in line and "Quendrel" in line]
                    self.assertEqual(ours, [], "warnings in the library or its examples")
                    if fqbn == "arduino:avr:uno":
                        self.assertLessEqual(flash, UNO_FLASH)

    def test_a_board_the_player_does_not_play_on_says_which_it_does(self):
        result = self.run_builder("PlayChime", "arduino:avr:leonardo", os.path.join(self.temp.name, "leonardo"))
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("Quendrel's player plays on the Uno and Nano (ATmega328P) and the Mega (ATmega2560)",
                      result.stdout + result.stderr)

    def test_the_examples_play_their_sound(self):
        if not WATCH:
            self.skipTest("libsimavr-dev is not installed (scripts/install-deps installs it)")
        for example, name in PLAYING.items():
            with open(os.path.join(self.library, "examples", example, name + ".h"), "rb") as f:
                constants, arrays = read_firmware_header(f.read())
            prefix = name.upper() + "_"
            constants = {k[len(prefix):]: v for k, v in constants.items() if k.startswith(prefix)}
            folder = os.path.join(self.temp.name, "decode-" + example)
            os.makedirs(folder)
            frames, _ = decode16(folder, constants, arrays[name])
            expected = [tuple(top_byte(s) for s in frame) for frame in frames]
            rate = constants["SAMPLE_RATE"]
            seconds = constants["FRAMES"] / rate + 0.3
            for fqbn, chip in BOARDS.items():
                if example in MEGA_ONLY and fqbn == "arduino:avr:uno":
                    continue
                with self.subTest(example=example, board=fqbn):
                    elf, _, _, _ = self.build(example, fqbn)
                    watch = subprocess.run([WATCH, chip, elf, str(int(seconds * CLOCK))], capture_output=True,
                                           timeout=300, env=WATCH_ENVIRONMENT)
                    run = Run(watch.stdout.decode(errors="replace"))
                    self.assertEqual(run.end, "limit")
                    values, _ = run.ticks(rate, 1, 0, run.end_cycle - 4 * CLOCK // rate)
                    # begin() ramps up to the middle, the sound follows, then its fade.
                    ramp = [(v,) for v in range(1, 129)]
                    start = next((i for i in range(len(values)) if values[i:i + len(ramp)] == ramp), None)
                    self.assertIsNotNone(start, "begin() ramps the output up a step a tick")
                    after, _ = follow(values, start + len(ramp), expected, True, rate // 10, example)
                    faded = fade(frames[-1])
                    self.assertEqual(values[after:after + len(faded)], faded)
                    self.assertEqual(set(values[after + len(faded):]), {(128,)})
                    self.assertLessEqual(run.isr_max, 80)
                    if example in ("SayPrompt", "LongSpeech"):
                        self.assertIn("done, underruns 0", [line for _, line in run.lines])
                    if example == "LongSpeech":
                        # The Arduino IDE's build (C++, LTO) puts it where the player needs ELPM to read it.
                        said = [line for _, line in run.lines if line.startswith("speech at 0x")]
                        self.assertEqual(len(said), 1)
                        self.assertGreater(int(said[0].split("0x")[1], 16) + len(arrays[name]), 0x10000)


if __name__ == "__main__":
    unittest.main()

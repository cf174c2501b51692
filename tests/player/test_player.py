"""The AVR player (include/quendrel/avr_player.h) watched from outside the
chip: firmware.c, built with avr-gcc around sounds quendrel-cli wrote, runs
under simavr in avr_watch, which writes down every change of OCR1A and OCR1B
with its cycle. At every sample tick the value on the pin must be the
sound's next sample as this machine decodes the same array (G.711 expanded
here, from its rules), in order, none missing or repeated; the changes must
come on the ticks of the rate begin() returned; and no tick may find the
buffer empty while the program does 1 ms of work of its own between calls
to pump() and sends a line every 100 ms."""

import bisect
import os
import random
import re
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "codecs"))
sys.path.insert(0, os.path.join(HERE, "..", "decoders"))
from codec_files import ima_wav  # noqa: E402
from firmware_header import read_firmware_header  # noqa: E402
from wav_file import read_wav  # noqa: E402
import references as ref  # noqa: E402

CLI = os.environ.get("QUENDREL_CLI", "")
DECODE_FILE = os.environ.get("QUENDREL_DECODE_FILE", "")
WATCH = os.environ.get("QUENDREL_AVR_WATCH", "")
CLOCK = 16000000
# simavr's library keeps what it allocates to the end: under the sanitize
# preset, LeakSanitizer is not to count that.
WATCH_ENVIRONMENT = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
FORMAT_QOA = 0x514F
MAX_HOLD_S = 0.020  # a new sound starts within 20 ms
# play()'s result codes, as the header names them.
WRONG_CHANNELS, WRONG_RATE, BAD_DATA, UNKNOWN_FORMAT = -4, -5, -6, -3
MARK_BEGUN, MARK_PLAY, MARK_EVENT, MARK_END, MARK_IDLE, MARK_IDLE_END = 1, 2, 3, 4, 5, 6
# Port B's bits of OC1A and OC1B, from each chip's datasheet.
PWM_PINS = {"atmega328p": (1, 2), "atmega2560": (5, 6)}


def ulaw(code):
    """G.711 u-law: the code inverted; sign, a 3-bit segment and a 4-bit
    step; each segment doubles the step, from a bias of 132 taken off."""
    x = ~code & 0xFF
    magnitude = (((x & 0x0F) << 3) + 132 << ((x >> 4) & 7)) - 132
    return -magnitude if x & 0x80 else magnitude


def alaw(code):
    """G.711 A-law: the even bits inverted; the sign bit set for positive
    samples; segment 0 linear, the others doubling from 256, each code the
    middle of its step."""
    x = code ^ 0x55
    segment, step = (x >> 4) & 7, (x & 0x0F) << 4
    magnitude = step + 8 if segment == 0 else (step + 0x108) << (segment - 1)
    return magnitude if x & 0x80 else -magnitude


def top_byte(sample):
    """A 16-bit sample as the PWM's byte: its top byte, the sign flipped."""
    return ((sample & 0xFFFF) >> 8) ^ 0x80


def fade(last):
    """What follows a sound's last frame (or the frame a stop found), 16-bit
    samples: on the k-th of 64 ticks each sample x (64 - k) / 64, truncated
    toward 0, as bytes; then the middle."""
    return [tuple(top_byte(int(s * (64 - k) / 64)) for s in last) for k in range(1, 65)]


def write_source(path, seconds, channels, seed):
    """A 16 kHz 16-bit source: tones with noise, then full-scale jumps."""
    ref.write_wav(path, int(16000 * seconds), channels, rate=16000, seed=seed)


def make_header(folder, name, source, rate, channels, sample, options=()):
    path = os.path.join(folder, name + ".h")
    # --far places its sounds in flash itself.
    attribute = [] if "--far" in options else ["--attribute", "PROGMEM"]
    subprocess.run([CLI, "--firmware", *attribute, "--rate", str(rate), "--channels", str(channels),
                    "--sample", sample, "-n", name, "-o", path, *options, source], check=True, capture_output=True)
    with open(path, "rb") as f:
        constants, arrays = read_firmware_header(f.read())
    prefix = name.upper() + "_"
    return {key[len(prefix):]: value for key, value in constants.items() if key.startswith(prefix)}, arrays[name]


def decode16(folder, constants, data):
    """The frames this machine's decoders give for an array, as tuples of
    16-bit samples (8-bit PCM as (u8 - 128) * 256, G.711 expanded), and
    whether the decoder took it at all."""
    frames, channels, bits = constants["FRAMES"], constants["CHANNELS"], constants["BITS_PER_SAMPLE"]
    fmt = constants["FORMAT"]
    if fmt in (0x11, FORMAT_QOA):
        path = os.path.join(folder, "coded.bin")
        with open(path, "wb") as f:
            f.write(ima_wav(data, {"S_" + k: v for k, v in constants.items()}, "s") if fmt == 0x11 else data)
        run = subprocess.run([DECODE_FILE, "ima" if fmt == 0x11 else "qoa", path], capture_output=True)
        if run.returncode == 2:
            return [], False
        assert run.returncode == 0, run.stderr
        values = list(struct.unpack("<%dh" % (len(run.stdout) // 2), run.stdout))
    elif fmt == 1 and bits == 16:
        values = list(struct.unpack("<%dh" % (len(data) // 2), data))
    elif fmt == 1 and bits == 8:
        values = [(b - 128) * 256 for b in data]
    elif fmt == 7:
        values = [ulaw(b) for b in data]
    elif fmt == 6:
        values = [alaw(b) for b in data]
    else:
        raise AssertionError("no expectation for format %d" % fmt)
    values = values[:frames * channels]
    return [tuple(values[i:i + channels]) for i in range(0, len(values) - channels + 1, channels)], True


def decode(folder, constants, data):
    """The same frames as the bytes a voice alone at full volume puts on the pins."""
    frames, taken = decode16(folder, constants, data)
    return [tuple(top_byte(s) for s in frame) for frame in frames], taken


def write_sound(folder, name, constants, data):
    """A header like the CLI's, for arrays the test makes itself (after the
    player's header, which defines the descriptor's type)."""
    with open(os.path.join(folder, name + ".h"), "w") as f:
        f.write("#include <stdint.h>\n")
        for key, value in constants.items():
            f.write("#define %s_%s %du\n" % (name.upper(), key, value))
        f.write("static const uint8_t %s[%d] PROGMEM = {%s};\n" % (name, max(len(data), 1),
                                                                    ", ".join(str(b) for b in data) or "0"))
        fields = ["LENGTH", "SAMPLE_RATE", "FRAMES", "FRAMES_PER_BLOCK", "CHANNELS", "BITS_PER_SAMPLE", "FORMAT",
                  "BLOCK_ALIGN"]
        f.write("static const struct quendrel_sound_v2 %s_sound PROGMEM = {%s, %s};\n" % (
            name, name, ", ".join("%s_%s" % (name.upper(), field) for field in fields)))


class Run:
    """What avr_watch saw."""

    def __init__(self, text):
        self.text = text
        self.changes = {"A": [], "B": []}
        self.marks, self.lines = [], []
        for line in text.splitlines():
            word, *rest = line.split(" ", 3)
            if word == "pwm":
                self.changes[rest[0]].append((int(rest[1]), int(rest[2])))
            elif word == "mark":
                self.marks.append((int(rest[0]), int(rest[1])))
            elif word == "uart":
                self.lines.append((int(rest[0]), " ".join(rest[1:])))
            elif word == "isr":
                self.isr_max, self.isr_count, self.isr_total = map(int, rest)
            elif word == "pins":
                self.pin_errors = int(rest[0])
            elif word == "end":
                self.end_cycle, self.end = int(rest[0]), rest[1]

    def said(self, name):
        for _, line in self.lines:
            if line.split(" ")[0] == name:
                return int(line.split(" ")[1])
        raise AssertionError("the firmware never said %r:\n%s" % (name, self.text[-3000:]))

    def mark(self, value):
        return next(cycle for cycle, v in self.marks if v == value)

    def ticks(self, rate, channels, start, end, begun_inside=False, clock=CLOCK):
        """The values on the pins at each tick between two cycles (sampled
        half a period after the tick), and the tick of any cycle. The ticks'
        phase comes from the first change after start; every change must
        sit within 200 cycles after one of them. With begun_inside, a first
        change to 128 is begin()'s, off the ticks."""
        period = clock / rate
        end += 4 * period  # the last sample's tick may come just after the program saw the end
        changes = sorted(self.changes["A"] + self.changes["B"])
        if begun_inside and changes and changes[0][1] == 128:
            changes = [(c, v) for c, v in changes if c != changes[0][0]]
        after = [c for c, _ in changes if start <= c <= end]
        assert after, "no change of the outputs after the sound was played"
        first = min(after)
        for cycle in after:
            offset = (cycle - first) % period
            assert min(offset, period - offset) <= 200, "a change at cycle %d is %.0f cycles off the ticks" % (
                cycle, offset)
        k0 = -int((first - start) // period)
        k1 = int((end - first) // period)
        points = [first + (k + 0.5) * period for k in range(k0, k1)]
        values = []
        cycles_of = {channel: [c for c, _ in self.changes[channel]] for channel in "AB"}
        for point in points:
            frame = []
            for channel in "AB"[:channels]:
                cycles = cycles_of[channel]
                i = bisect.bisect_right(cycles, point)
                frame.append(self.changes[channel][i - 1][1] if i else 128)
            values.append(tuple(frame))
        return values, lambda cycle: int((cycle - first) // period) - k0


def follow(values, at, expected, whole, max_hold, what):
    """Matches expected after `at` in values, after a hold of the value
    before `at` of at most max_hold ticks. Returns the index after the
    match and how many samples matched (all of them when whole)."""
    held = values[at - 1] if at > 0 else values[0]
    j = at
    while j < len(values) and values[j] == held and j - at < max_hold + 1:
        j += 1
    best = (0, j)
    for start in range(j, max(at, j - len(expected)) - 1, -1):
        n = 0
        while n < len(expected) and start + n < len(values) and values[start + n] == expected[n]:
            n += 1
        if n == len(expected):
            return start + n, n
        if n > best[0]:
            best = (n, start)
    if whole:
        n, start = best
        raise AssertionError("%s: %d of %d samples played in order, then tick %d has %r, not %r" % (
            what, n, len(expected), start + n, values[start + n:start + n + 3], expected[n:n + 3]))
    return best[1] + best[0], best[0]


class PlayerCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not WATCH:
            raise unittest.SkipTest("libsimavr-dev is not installed (scripts/install-deps installs it)")
        lacking = ref.missing("avr-gcc")
        if lacking:
            raise unittest.SkipTest("avr-gcc is not installed (scripts/install-deps installs it)")
        cls.temp = tempfile.TemporaryDirectory()
        cls.sources = {}
        for channels in (1, 2):
            path = os.path.join(cls.temp.name, "source-%d.wav" % channels)
            write_source(path, 0.15, channels, seed=channels)
            cls.sources[channels] = path
        cls.long_source = os.path.join(cls.temp.name, "long.wav")
        write_source(cls.long_source, 0.4, 1, seed=7)
        cls.figures = []

    @classmethod
    def tearDownClass(cls):
        for line in cls.figures:
            print(line)
        cls.temp.cleanup()

    def folder(self, name):
        path = os.path.join(self.temp.name, name)
        os.makedirs(path)
        return path

    def build_and_run(self, folder, chip, case, defines=(), clock=CLOCK):
        """Builds the firmware for a chip at clock Hz (F_CPU) and runs it;
        simavr counts cycles, which is all the tests look at."""
        elf = os.path.join(folder, "firmware.elf")
        subprocess.run(["avr-gcc", "-mmcu=" + chip, "-DF_CPU=%dUL" % clock, "-std=c99", "-Os", "-Wall", "-Wextra",
                        "-Werror", "-DCASE_" + case, *["-D" + d for d in defines],
                        "-I", os.path.join(ROOT, "include"), "-I", folder,
                        os.path.join(HERE, "firmware.c"), "-o", elf], check=True)
        watch = subprocess.run([WATCH, chip, elf], capture_output=True, timeout=300, env=WATCH_ENVIRONMENT)
        run = Run(watch.stdout.decode(errors="replace"))
        self.assertEqual(run.end, "done", "the firmware did not end:\n" + run.text[-2000:])
        self.assertEqual(run.pin_errors, 0, "an output changed while its pin was no PWM output")
        for cycle, line in run.lines:
            self.assertLessEqual(len(line) + 1, 16, line)
        return run

    def check_lines(self, run, start, end):
        """A line every 100 ms while it played."""
        lines = [c for c, text in run.lines if text.startswith("t ") and start <= c <= end]
        expected = int((end - start) / (CLOCK / 10))
        self.assertGreaterEqual(len(lines), expected - 1, "lines sent while it played")

    def sound(self, folder, name, rate, channels, sample, source=None):
        """The constants, the array, its frames as the pins' bytes and as
        16-bit samples."""
        constants, data = make_header(folder, name, source or self.sources[channels], rate, channels, sample)
        frames, _ = decode16(folder, constants, data)
        self.assertEqual(len(frames), constants["FRAMES"])
        return constants, data, [tuple(top_byte(s) for s in frame) for frame in frames], frames

    def assert_fades(self, values, after, last, what):
        """From after on: the fade of the 16-bit frame `last`, then the middle."""
        faded = fade(last)
        self.assertEqual(values[after:after + len(faded)], faded[:len(values) - after], what)
        self.assertEqual(set(values[after + len(faded):]) - {(128,) * len(last)}, set(), what)

    def play_whole(self, chip, rate, channels, sample, defines=(), clock=CLOCK):
        folder = self.folder("-".join(["%s-%d-%d-%s-%d" % (chip, rate, channels, sample, clock), *defines]))
        constants, _, expected, frames = self.sound(folder, "sound", rate, channels, sample)
        run = self.build_and_run(folder, chip, "PLAY", defines, clock)
        self.assertEqual(run.said("rate"), rate)
        self.assertEqual(run.said("play"), 0)
        start, end = run.mark(MARK_PLAY), run.mark(MARK_END)
        values, _ = run.ticks(rate, channels, start, end, clock=clock)
        after, _ = follow(values, 0, expected, True, int(MAX_HOLD_S * rate), "the sound")
        self.assert_fades(values, after, frames[-1], "after the last sample the output fades")
        self.assertEqual(run.said("under"), 0)
        self.assertEqual(run.said("pump"), 0)
        self.assertEqual(run.said("cli"), 0, "underruns() left the interrupts off")
        self.check_lines(run, start, end)
        return run


class PlaybackTest(PlayerCase):
    """Every format at 8 and 16 kHz on both chips."""

    def test_every_sample_on_its_tick(self):
        cases = [(sample, rate, 1) for sample in ("u8", "s16", "ulaw", "alaw", "ima-adpcm") for rate in (8000, 16000)]
        cases += [("ima-adpcm", 8000, 2), ("s16", 16000, 2), ("qoa", 8000, 1)]
        for chip in ("atmega328p", "atmega2560"):
            for sample, rate, channels in cases:
                with self.subTest(chip=chip, sample=sample, rate=rate, channels=channels):
                    run = self.play_whole(chip, rate, channels, sample)
                    self.assertLessEqual(run.isr_max, 80)
                    self.figures.append("%s %s %d Hz %d ch: interrupt at most %d cycles" % (
                        chip, sample, rate, channels, run.isr_max))



    def test_an_8_mhz_board(self):
        """Built for 8 MHz (F_CPU), Timer2 counts from that clock: every
        sample on its tick of 1,000 cycles at 8 kHz."""
        run = self.play_whole("atmega328p", 8000, 1, "ima-adpcm", clock=8000000)
        self.assertLessEqual(run.isr_max, 80)


class ControlTest(PlayerCase):
    """stop(), a second play(), a table entry, what it refuses."""

    chip = "atmega328p"

    def test_stop_fades_the_last_value(self):
        folder = self.folder("stop")
        _, _, expected, frames = self.sound(folder, "sound", 16000, 1, "s16")
        run = self.build_and_run(folder, self.chip, "STOP", ["STOP_MS=60"])
        start, event, end = run.mark(MARK_PLAY), run.mark(MARK_EVENT), run.mark(MARK_END)
        values, tick = run.ticks(16000, 1, start, end + CLOCK // 100)
        after, n = follow(values, 0, expected, False, int(MAX_HOLD_S * 16000), "the sound until stop()")
        self.assertLess(n, len(expected))
        self.assertTrue(0 <= after - tick(event) <= MAX_HOLD_S * 16000 + 2, "it stops within 20 ms of stop()")
        self.assert_fades(values, after, frames[n - 1], "stop() fades what it found")
        self.assertEqual(run.said("under"), 0)

    def test_a_second_play_replaces_the_sound(self):
        folder = self.folder("second")
        _, _, first, _ = self.sound(folder, "sound", 8000, 1, "ulaw")
        _, _, second, second16 = self.sound(folder, "second", 8000, 1, "ima-adpcm", self.sources[1])
        run = self.build_and_run(folder, self.chip, "SECOND", ["STOP_MS=50"])
        self.assertEqual(run.said("second"), 0)
        start, event, end = run.mark(MARK_PLAY), run.mark(MARK_EVENT), run.mark(MARK_END)
        values, tick = run.ticks(8000, 1, start, end)
        after, n = follow(values, 0, first, False, int(MAX_HOLD_S * 8000), "the first sound")
        self.assertTrue(0 <= after - tick(event) <= MAX_HOLD_S * 8000 + 2, "the second within 20 ms")
        after, _ = follow(values, after, second, True, int(MAX_HOLD_S * 8000), "the second sound")
        self.assert_fades(values, after, second16[-1], "the second sound fades at its end")
        self.assertEqual(run.said("under"), 0)

    def test_a_stereo_sound_after_a_mono_one(self):
        """A mono sound of an odd number of frames, then begin() again in
        stereo: every frame of the stereo sound on both pins, and the other
        port B pins the program made outputs still outputs. end() then gives
        back the pins' directions and the timers as the program set them
        (on the Mega OC1B's pin was an output before: it stays one)."""
        rng = random.Random(5)
        # Timer1 and Timer2 as an Arduino core leaves them (datasheet bits):
        # 8-bit phase correct PWM (WGM10, WGM20), Timer1 clock / 64 (CS11 |
        # CS10), Timer2 clock / 64 (CS22); Timer2's TOP a value of the program's.
        timers = {"t1a": 1, "t1b": 3, "t2a": 1, "t2b": 4, "top2": 90, "mask2": 0}
        timer_defines = ["TIMER1A=1", "TIMER1B=3", "TIMER2A=1", "TIMER2B=4", "TIMER2TOP=90"]
        for chip, keep_b in (("atmega328p", False), ("atmega2560", True)):
            with self.subTest(chip):
                folder = self.folder("restart-" + chip)
                for name, channels, frames in (("sound", 1, 201), ("second", 2, 600)):
                    data = bytes(rng.randrange(1, 256) for _ in range(frames * channels))
                    write_sound(folder, name, {"SAMPLE_RATE": 8000, "CHANNELS": channels, "BITS_PER_SAMPLE": 8,
                                               "BLOCK_ALIGN": channels, "FRAMES_PER_BLOCK": 1, "FORMAT": 1,
                                               "FRAMES": frames, "LENGTH": len(data)}, data)
                expected = [tuple(data[i:i + 2]) for i in range(0, len(data), 2)]  # u8: the samples as they are
                a, b = PWM_PINS[chip]
                others = 0xFF & ~(1 << a | (0 if keep_b else 1 << b))
                run = self.build_and_run(folder, chip, "RESTART", ["OTHER_PINS=%d" % others] + timer_defines)
                self.assertEqual(run.said("ddrb"), others | 1 << a)
                self.assertEqual(run.said("ddrb2"), others | 1 << a | 1 << b)
                self.assertEqual((run.said("again"), run.said("second")), (8000, 0))
                values, _ = run.ticks(8000, 2, run.mark(MARK_EVENT), run.mark(MARK_END))
                after, _ = follow(values, 0, expected, True, int(MAX_HOLD_S * 8000), "the stereo sound")
                self.assert_fades(values, after, [(b - 128) * 256 for b in expected[-1]], "the stereo sound fades")
                self.assertEqual(run.said("under"), 0)
                self.assertEqual(run.said("ddrb3"), others, "end() gives the pins back as begin() found them")
                self.assertEqual({name: run.said(name) for name in timers}, timers, "end() gives the timers back")

    def test_a_smaller_buffer_and_piece(self):
        """The sizes a program may set: a 64-byte ring decoded 8 frames at a
        time plays every sample on its tick, mono and stereo (where a frame
        must not straddle the ring's end), and takes 64 bytes of RAM."""
        sizes = ["QUENDREL_PLAYER_BUFFER=64u", "QUENDREL_PLAYER_PIECE=8u"]
        for sample, channels in (("u8", 1), ("ima-adpcm", 2)):
            with self.subTest(sample=sample, channels=channels):
                run = self.play_whole(self.chip, 8000, channels, sample, sizes)
                self.assertLessEqual(run.isr_max, 80)
                name = "-".join(["%s-8000-%d-%s-%d" % (self.chip, channels, sample, CLOCK), *sizes])
                elf = os.path.join(self.temp.name, name, "firmware.elf")
                symbols = subprocess.run(["avr-nm", "-S", elf], capture_output=True, text=True, check=True).stdout
                ring = re.search(r"^[0-9a-f]+ ([0-9a-f]+) \w quendrel_player__ring$", symbols, re.M)
                self.assertEqual(int(ring.group(1), 16), 64)

    def test_what_it_cannot_play_leaves_the_sound_playing(self):
        cases = [("stereo", 2, "u8", WRONG_CHANNELS), ("32-bit", 1, "s32", UNKNOWN_FORMAT),
                 ("float", 1, "f32", UNKNOWN_FORMAT)]
        for name, channels, sample, code in cases:
            with self.subTest(name):
                folder = self.folder("refused-" + name)
                _, _, expected, _ = self.sound(folder, "sound", 8000, 1, "alaw")
                make_header(folder, "second", self.sources[channels], 8000, channels, sample)
                run = self.build_and_run(folder, self.chip, "REFUSED", ["STOP_MS=40"])
                self.assertEqual(run.said("second"), code)
                values, _ = run.ticks(8000, 1, run.mark(MARK_PLAY), run.mark(MARK_END))
                follow(values, 0, expected, True, int(MAX_HOLD_S * 8000), "the sound")
                self.assertEqual(run.said("under"), 0)

    def test_a_program_too_slow_to_keep_up(self):
        """30 ms between calls to pump(), more than the buffer holds: the
        ticks that find it empty hold the value and are counted, the stereo
        path and the underrun path stay within 80 cycles."""
        for chip in ("atmega328p", "atmega2560"):
            with self.subTest(chip):
                folder = self.folder("starved-" + chip)
                _, _, expected, frames = self.sound(folder, "sound", 16000, 2, "s16")
                run = self.build_and_run(folder, chip, "PLAY", ["WORK_MS=30"])
                values, _ = run.ticks(16000, 2, run.mark(MARK_PLAY), run.mark(MARK_END))
                played = [v for i, v in enumerate(values) if i == 0 or v != values[i - 1]]
                expected = expected + fade(frames[-1])
                heard = [v for i, v in enumerate(expected) if i == 0 or v != expected[i - 1]]
                self.assertEqual(played[-len(heard):], heard, "every sample, some held longer")
                self.assertGreater(run.said("under"), 0)
                self.assertLessEqual(run.isr_max, 80)
                self.figures.append("%s s16 16000 Hz 2 ch, starved: interrupt at most %d cycles" % (chip, run.isr_max))

    def test_damaged_data_plays_as_far_as_the_decoder_goes(self):
        rng = random.Random(3)
        constants, data = make_header(self.folder("source"), "sound", self.sources[1], 8000, 1, "qoa")
        cases = [("ima noise", {"SAMPLE_RATE": 8000, "CHANNELS": 1, "BITS_PER_SAMPLE": 4, "BLOCK_ALIGN": 256,
                                "FRAMES_PER_BLOCK": 505, "FORMAT": 0x11, "FRAMES": 2000, "LENGTH": 1024},
                  bytes([0, 0, 3, 0]) + bytes(rng.randrange(256) for _ in range(1020))),
                 ("u8 of fewer frames than bytes", {"SAMPLE_RATE": 8000, "CHANNELS": 1, "BITS_PER_SAMPLE": 8,
                                                    "BLOCK_ALIGN": 1, "FRAMES_PER_BLOCK": 1, "FORMAT": 1,
                                                    "FRAMES": 300, "LENGTH": 1000},
                  bytes(rng.randrange(256) for _ in range(1000))),
                 ("qoa cut short", dict(constants, LENGTH=len(data) // 2), data[:len(data) // 2]),
                 ("qoa noise", constants, data[:16] + bytes(rng.randrange(256) for _ in range(len(data) - 16))),
                 # What the codecs' decoders refuse at once: BAD_DATA for both.
                 ("ima of a block the rule refuses", {"SAMPLE_RATE": 8000, "CHANNELS": 1, "BITS_PER_SAMPLE": 4,
                                                      "BLOCK_ALIGN": 250, "FRAMES_PER_BLOCK": 493, "FORMAT": 0x11,
                                                      "FRAMES": 400, "LENGTH": 250},
                  bytes([0, 0, 3, 0]) + bytes(rng.randrange(256) for _ in range(246))),
                 ("qoa without its magic", constants, b"qoaF" + data[4:]),
                 # A descriptor of more frames than its bytes hold: the frames the bytes hold.
                 ("u8 of more frames than bytes", {"SAMPLE_RATE": 8000, "CHANNELS": 1, "BITS_PER_SAMPLE": 8,
                                                   "BLOCK_ALIGN": 1, "FRAMES_PER_BLOCK": 1, "FORMAT": 1,
                                                   "FRAMES": 1000, "LENGTH": 300},
                  bytes(rng.randrange(256) for _ in range(300)))]
        refused = {"ima of a block the rule refuses", "qoa without its magic"}
        for name, sound_constants, sound_data in cases:
            with self.subTest(name):
                folder = self.folder("damaged-" + name.replace(" ", "-"))
                write_sound(folder, "sound", sound_constants, sound_data)
                expected16, taken = decode16(folder, sound_constants, sound_data)
                expected = [tuple(top_byte(s) for s in frame) for frame in expected16]
                self.assertEqual(taken, name not in refused, "this machine's decoder takes it")
                run = self.build_and_run(folder, self.chip, "PLAY")
                self.assertEqual(run.said("play"), 0 if taken else BAD_DATA)
                self.assertEqual(run.said("pump"), 0)
                if expected:
                    values, _ = run.ticks(8000, 1, run.mark(MARK_PLAY), run.mark(MARK_END))
                    after, _ = follow(values, 0, expected, True, int(MAX_HOLD_S * 8000), name)
                    self.assert_fades(values, after, expected16[-1], "the voice fades where its data ends")
                self.assertEqual(run.said("under"), 0)


class CompileTest(unittest.TestCase):
    """What the player's implementation refuses to compile: a decoder's
    header before it that reads RAM, and sizes it cannot use; on both chips,
    the Mega's reading all of flash left out where the program reads
    sounds itself."""

    def compile(self, chip, program):
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "program.c")
            with open(source, "w") as f:
                f.write(program)
            return subprocess.run(["avr-gcc", "-mmcu=" + chip, "-std=c99", "-Os", "-Wall", "-Wextra", "-Werror",
                                   "-I", os.path.join(ROOT, "include"), "-c", source, "-o", source + ".o"],
                                  capture_output=True, text=True)

    def test_what_stops_the_compile(self):
        if ref.missing("avr-gcc"):
            self.skipTest("avr-gcc is not installed (scripts/install-deps installs it)")
        player = "#define QUENDREL_AVR_PLAYER_IMPLEMENTATION\n#include <quendrel/avr_player.h>\n"
        qoa, ima = "#include <quendrel/qoa.h>\n", "#include <quendrel/ima_adpcm.h>\n"
        flash_reader = "#include <avr/pgmspace.h>\n#define QUENDREL_READ_BYTE(p) pgm_read_byte(p)\n"
        first = "a decoder's header came first and reads RAM"
        cases = [("qoa.h first", qoa + player, first),
                 ("ima_adpcm.h first", ima + player, first),
                 ("the player first", player + qoa + ima, None),
                 ("a flash reader before the decoders", flash_reader + ima + qoa + player, None),
                 ("a buffer of 100 bytes", "#define QUENDREL_PLAYER_BUFFER 100u\n" + player, "a power of two up to 256"),
                 ("a buffer of 512 bytes", "#define QUENDREL_PLAYER_BUFFER 512u\n" + player, "a power of two up to 256"),
                 ("a piece over a quarter", "#define QUENDREL_PLAYER_BUFFER 64u\n#define QUENDREL_PLAYER_PIECE 17u\n"
                  + player, "from 1 to a quarter of QUENDREL_PLAYER_BUFFER"),
                 ("a piece of 0", "#define QUENDREL_PLAYER_PIECE 0u\n" + player,
                  "from 1 to a quarter of QUENDREL_PLAYER_BUFFER"),
                 ("no voice", "#define QUENDREL_PLAYER_VOICES 0u\n" + player, "from 1 to 8"),
                 ("nine voices", "#define QUENDREL_PLAYER_VOICES 9u\n" + player, "from 1 to 8"),
                 ("one voice, 14 bits", "#define QUENDREL_PLAYER_VOICES 1u\n#define QUENDREL_PLAYER_14BIT\n" + player,
                  None)]
        for chip in ("atmega328p", "atmega2560"):
            for name, program, refusal in cases:
                with self.subTest(name, chip=chip):
                    result = self.compile(chip, program)
                    if refusal is None:
                        self.assertEqual(result.returncode, 0, result.stderr)
                    else:
                        self.assertNotEqual(result.returncode, 0)
                        self.assertIn(refusal, result.stderr)


def timer2_rate(clock, rate):
    """The nearest rate clock over a prescaler (1, 8, 32, 64, 128, 256, 1024)
    and a count of 1 to 256 makes, in whole Hz; 0 beyond 1%, and above
    clock / 512, where the 8-bit PWM's carrier is less than twice the rate."""
    best = min((abs(clock / (p * n) - rate), clock / (p * n))
               for p in (1, 8, 32, 64, 128, 256, 1024) for n in range(1, 257))
    return round(best[1]) if best[0] <= rate / 100 and rate <= clock // 512 else 0


class FormatsLeftOutTest(PlayerCase):
    def test_a_program_links_only_the_decoders_it_keeps(self):
        """QUENDREL_PLAYER_NO_QOA and _NO_IMA_ADPCM leave a decoder out of
        the program, and a sound of that format is refused."""
        folder = self.folder("left-out")
        make_header(folder, "sound", self.sources[1], 8000, 1, "qoa")
        sizes = {}
        for defines in ([], ["QUENDREL_PLAYER_NO_QOA"], ["QUENDREL_PLAYER_NO_QOA", "QUENDREL_PLAYER_NO_IMA_ADPCM"]):
            with self.subTest(defines=defines):
                elf = os.path.join(folder, "firmware-%d.elf" % len(defines))
                subprocess.run(["avr-gcc", "-mmcu=atmega328p", "-DF_CPU=16000000UL", "-std=c99", "-Os", "-Wall",
                                "-Wextra", "-Werror", "-DCASE_PLAY", *["-D" + d for d in defines],
                                "-I", os.path.join(ROOT, "include"), "-I", folder, os.path.join(HERE, "firmware.c"),
                                "-o", elf], check=True)
                symbols = subprocess.run(["avr-nm", elf], capture_output=True, text=True, check=True).stdout
                self.assertEqual("quendrel_qoa__" in symbols, not defines)
                self.assertEqual("quendrel_ima_adpcm__" in symbols, len(defines) < 2)
                sizes[len(defines)] = int(subprocess.run(["avr-size", elf], capture_output=True, text=True,
                                                         check=True).stdout.split("\n")[1].split()[0])
        run = self.build_and_run(folder, "atmega328p", "PLAY", ["QUENDREL_PLAYER_NO_QOA"])
        self.assertEqual(run.said("play"), UNKNOWN_FORMAT)
        self.figures.append("flash of the player's test program: %d bytes with every format, %d without QOA, "
                            "%d without QOA and IMA ADPCM" % (sizes[0], sizes[1], sizes[2]))


class RateTest(PlayerCase):
    def test_the_rates_timer2_makes(self):
        """What begin() returns on the chip, 0 for what it refuses, and a
        refused begin() leaves the player unbegun."""
        asked = [8000, 11025, 16000, 22050, 31250, 32000, 44100]
        folder = self.folder("rates")
        make_header(folder, "sound", self.sources[1], 8000, 1, "u8")
        run = self.build_and_run(folder, "atmega328p", "RATES", ["RATES=" + ",".join("%dul" % r for r in asked)])
        made = [int(line.split()[1]) for _, line in run.lines if line.startswith("begin ")]
        self.assertEqual(made, [timer2_rate(CLOCK, rate) for rate in asked])
        self.assertEqual(made, [8000, 11050, 16000, 21978, 31250, 0, 0])
        self.assertEqual(run.said("stereo"), 8000)
        self.assertEqual(run.said("three"), 0)
        self.assertEqual(run.said("play"), -1)  # QUENDREL_PLAYER_NOT_BEGUN
        self.figures.append("rates made at 16 MHz: " + ", ".join("%d Hz for %d" % (m, a) for a, m in zip(asked, made)))


class RuleTest(unittest.TestCase):
    """The player's rules, which also compile on this machine for the CLI's
    previews: the rates at 16 and 8 MHz, a sample at a volume, the fade."""

    def test_the_rules_compiled_here(self):
        rates = [8000, 11025, 15625, 16000, 22050, 31250, 32000, 100, 58, 30, 2000000]
        samples = [-32768, -32767, -257, -256, -255, -129, -128, -1, 0, 1, 127, 255, 256, 12345, 32767]
        volumes = [0, 1, 100, 128, 255, 256, 300]
        program = "#include <stdio.h>\n#include <quendrel/avr_player.h>\nint main(void) {\n"
        for clock in (16000000, 8000000):
            for rate in rates:
                program += '    printf("%%lu\\n", (unsigned long)quendrel_player__timer_for(%dul, %dul, 1).rate);\n' % (
                    clock, rate)
        for s in samples:
            for v in volumes:
                program += '    printf("%%d\\n", quendrel_player__scaled(%d, %du));\n' % (s, v)
            for k in (1, 32, 63, 64):
                program += '    printf("%%d\\n", quendrel_player__faded(%d, %d));\n' % (s, k)
        program += "    return 0;\n}\n"
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "rules.c")
            with open(source, "w") as f:
                f.write(program)
            subprocess.run(["gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-I", os.path.join(ROOT, "include"),
                            source, "-o", source + ".run"], check=True)
            got = [int(line) for line in subprocess.run([source + ".run"], capture_output=True, text=True,
                                                        check=True).stdout.split()]
        expected = [timer2_rate(clock, rate) for clock in (16000000, 8000000) for rate in rates]
        for s in samples:
            expected += [(s * min(v, 256)) >> 8 for v in volumes]  # floor(s x volume / 256)
            expected += [int(s * (64 - k) / 64) for k in (1, 32, 63, 64)]  # toward 0
        self.assertEqual(got, expected)
        self.assertEqual(expected[11:15], [8000, 10989, 15625, 0], "8 MHz boards: up to 15625 Hz")


class PreviewTest(PlayerCase):
    """quendrel-cli --preview-avr is what the pins play: its bytes the ticks'
    values, its rate the one begin() returned."""

    def test_the_avr_preview_is_what_the_pins_play(self):
        for sample, rate, channels in (("u8", 11025, 1), ("ima-adpcm", 8000, 2), ("qoa", 16000, 1)):
            with self.subTest(sample=sample, rate=rate, channels=channels):
                folder = self.folder("preview-%s-%d-%d" % (sample, rate, channels))
                preview = os.path.join(folder, "avr.wav")
                make_header(folder, "sound", self.sources[channels], rate, channels, sample,
                            ["--preview-avr", preview])
                wav = read_wav(preview)
                self.assertEqual((wav.format_tag, wav.channels, wav.bits), (1, channels, 8))
                expected = [tuple(wav.data[i:i + channels]) for i in range(0, len(wav.data), channels)]
                run = self.build_and_run(folder, "atmega328p", "PLAY")
                self.assertEqual(run.said("play"), 0)
                self.assertEqual(wav.rate, run.said("rate"))
                values, _ = run.ticks(wav.rate, channels, run.mark(MARK_PLAY), run.mark(MARK_END))
                after, _ = follow(values, 0, expected, True, int(MAX_HOLD_S * wav.rate), "the preview")
                self.assertEqual(set(values[after:]), {(128,) * channels}, "nothing played after the preview's end")
                self.assertEqual(run.said("under"), 0)


class ShareTest(PlayerCase):
    """The share of the chip left to the program (figures): each format
    alone, and several voices at a volume below 256."""

    def test_share_left_to_the_program(self):
        units = 100
        cases = [(sample, rate, 1) for sample, rate in (("u8", 16000), ("s16", 16000), ("ulaw", 16000),
                                                        ("alaw", 16000), ("ima-adpcm", 16000), ("qoa", 8000))]
        cases += [("ima-adpcm", 8000, 4), ("u8", 16000, 4), ("qoa", 8000, 2)]
        for sample, rate, voices in cases:
            with self.subTest(sample=sample, rate=rate, voices=voices):
                folder = self.folder("share-%s-%d-%d" % (sample, rate, voices))
                make_header(folder, "sound", self.long_source, rate, 1, sample)
                defines = ["SHARE_UNITS=%d" % units] + (["SHARE_VOICES=%d" % voices] if voices > 1 else [])
                run = self.build_and_run(folder, "atmega328p", "SHARE", defines)
                self.assertEqual(run.said("under"), 0)
                per_unit = (run.mark(MARK_IDLE_END) - run.mark(MARK_IDLE)) / units
                busy = run.mark(MARK_END) - run.mark(MARK_PLAY)
                share = run.said("units") * per_unit / busy
                what = "mono" if voices == 1 else "%d voices of it at volume 200" % voices
                self.figures.append("atmega328p %s %d Hz %s: %.1f%% of the chip left to the program, interrupt "
                                    "at most %d cycles" % (sample, rate, what, 100 * share, run.isr_max))
                self.assertGreater(share, 0.1)


if __name__ == "__main__":
    unittest.main()

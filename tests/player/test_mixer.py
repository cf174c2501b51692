"""The player's mixer watched from outside the chip: firmware.c runs a script
of calls (start, loop, volume, stop_voice, end, ...) at their times under
simavr, and every tick's OCR1A (and OCR1B) must be what this machine computes
from the mixer's rules:

- begin() ramps the output up 1, 2, ..., 128 on consecutive ticks (14 bits:
  OCR1A 1 ... 64, OCR1B 0), end() down by 1 a tick from where it is to 0
  (a tick that falls while end() empties the ring holds the output once);
- a voice's k-th tick (0 at its first) plays frame floor(k x its rate / the
  rate begin() was asked) of its stream: frames 0 ... end-1, first ... end-1
  again `count` times (0: until stopped), then the rest;
- once its stream has ended, or it was stopped, it adds L x (64 - k) / 64 on
  the k-th of the next 64 ticks, L its last sample, truncated; then nothing;
- each sample is taken at floor(s x volume / 256); the voices are summed,
  clipped to 16 bits, and the output is the top byte, its sign flipped
  (14 bits: (mix + 32768) >> 9 on OCR1A, ((mix + 32768) >> 2) & 127 on
  OCR1B).

The tick at which a call takes effect depends on what the ring held then
(at most 20 ms): it is found as the one tick, within that reach of the call,
from which the output follows the rules; then the whole run must match.
The program does 1 ms of work between calls to pump() and sends a line on
the serial port every 100 ms, and no tick may find the ring empty while
something is left to hear."""

import bisect
import os
import random
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_player as player  # noqa: E402

FADE_TICKS = 64
RAMP = 128
RAMP_14 = 64
MARK_BEGIN, MARK_END, MARK_QUEUED, MARK_STEP = 7, 4, 8, 16
BAD_ARGUMENTS, WRONG_CHANNELS = -2, -4


def truncated(a, b):
    """C's a / b: toward 0."""
    q = abs(a) // b
    return q if a >= 0 else -q


def clip(mix):
    return max(-32768, min(32767, mix))


class Voice:
    """One start() of a sound on a voice, as the rules play it."""

    def __init__(self, frames, rate, asked, start, volume):
        self.frames, self.rate, self.asked, self.start = frames, rate, asked, start
        self.volumes = [(start, volume)]
        self.loop = None
        self.stopped = None  # the tick of a stop, or None: it fades from there
        self.cut = None      # the tick another start() on its voice cut it off at

    def copy(self):
        """The same voice, to change without changing this one."""
        clone = Voice(self.frames, self.rate, self.asked, self.start, 256)
        clone.volumes = list(self.volumes)
        clone.loop, clone.stopped, clone.cut = self.loop, self.stopped, self.cut
        return clone

    def stream_length(self):
        if self.loop is None:
            return len(self.frames)
        first, end, count = self.loop
        return float("inf") if count == 0 else len(self.frames) + count * (end - first)

    def frame(self, n):
        if self.loop is not None and n >= self.loop[1]:
            first, end, count = self.loop
            m, span = n - end, end - first
            if count == 0 or m < count * span:
                n = first + m % span
            else:
                n = end + m - count * span
        return self.frames[n]

    def volume(self, tick):
        return [v for t, v in self.volumes if t <= tick][-1]

    def fade_from(self):
        """The voice's k from which it fades: its stream's end, or its stop."""
        length = self.stream_length()
        ends = -(-length * self.asked // self.rate) if length != float("inf") else float("inf")
        if self.stopped is not None:
            ends = min(ends, max(self.stopped - self.start, 0))
        return ends

    def value(self, tick, fade_from):
        """What the voice adds at a tick, a sample per output channel."""
        k = tick - self.start
        if k < 0 or (self.cut is not None and tick >= self.cut):
            return None
        if k < fade_from:
            sample = self.frame(k * self.rate // self.asked)
        else:
            fade = k - fade_from + 1
            if fade_from == 0 or fade > FADE_TICKS:
                return None
            last = self.frame((fade_from - 1) * self.rate // self.asked)
            sample = tuple(truncated(s * (FADE_TICKS - fade), FADE_TICKS) for s in last)
        volume = self.volume(tick)
        return tuple((s * volume) >> 8 for s in sample)


class Model:
    """The output the rules give, tick by tick from begin()'s first."""

    def __init__(self, rate, channels, fourteen):
        self.rate, self.channels, self.fourteen = rate, channels, fourteen
        self.voices = {}      # voice number: its Voice, the last start
        self.history = []     # every Voice started
        self.volumes = {}
        self.end = None       # the tick end() starts its ramp down at

    def ramp_up(self):
        if self.fourteen:
            return [(v, 0) for v in range(1, RAMP_14 + 1)]
        return [(v,) * self.channels for v in range(1, RAMP + 1)]

    def encode(self, mix):
        if self.fourteen:
            offset = clip(mix[0]) + 32768
            return (offset >> 9, (offset >> 2) & 127)
        return tuple(((clip(m) & 0xFFFF) >> 8) ^ 0x80 for m in mix)

    def value_at(self, tick, fades):
        ramp = self.ramp_up()
        if tick < len(ramp):
            return ramp[tick]
        if self.end is not None and tick >= self.end:
            present = self.value_at(self.end - 1, fades)
            step = tick - self.end + 1
            if self.fourteen:
                return (max(present[0] - step, 0), 0)
            return tuple(max(p - step, 0) for p in present)
        mix = [0] * self.channels
        for voice, fade_from in fades:
            value = voice.value(tick, fade_from)
            if value is None:
                continue
            for c in range(self.channels):
                mix[c] += value[c if len(value) > 1 else 0]
        return self.encode(mix)

    def first_difference(self, observed, start, stop):
        """The first tick from start to stop where observed is not what the
        rules give, or None."""
        fades = [(v, v.fade_from()) for v in self.history]
        for tick in range(start, min(stop, len(observed))):
            if self.value_at(tick, fades) != observed[tick]:
                return tick
        return None

    def outputs(self, start, stop):
        fades = [(v, v.fade_from()) for v in self.history]
        return [self.value_at(tick, fades) for tick in range(start, stop)]

    def apply(self, steps, tick, sounds, results):
        """A group of calls made before one pump(), all taking effect at tick."""
        for index, step in steps:
            what, voice = step["what"], step.get("voice", 0)
            if what in ("start", "play_entry") and results[index] == 0:
                sound = sounds[step["sound"]]
                v = Voice(sound.frames, sound.rate, self.rate, tick, self.volumes.get(voice, 256))
                old = self.voices.get(voice)
                if old is not None and old.cut is None:
                    old.cut = tick
                self.voices[voice] = v
                self.history.append(v)
            elif what == "loop" and results[index] == 0:
                self.voices[voice].loop = (step["first"], step["end"], step["count"])
            elif what == "volume":
                self.volumes[voice] = min(step["volume"], 256)
                if voice in self.voices:
                    self.voices[voice].volumes.append((tick, self.volumes[voice]))
            elif what in ("stop_voice", "stop"):
                for number, v in self.voices.items():
                    if (what == "stop" or number == voice) and v.stopped is None:
                        v.stopped = tick
            elif what == "end":
                self.end = tick


class Sound:
    def __init__(self, name, constants, frames):
        self.name, self.constants, self.frames = name, constants, frames
        self.rate = constants["SAMPLE_RATE"]


class MixerCase(player.PlayerCase):
    """Runs scripts and holds their output to the model."""

    def make_sound(self, folder, name, source, rate, channels, sample, options=()):
        constants, data = player.make_header(folder, name, source, rate, channels, sample, options)
        frames, taken = player.decode16(folder, constants, data)
        self.assertTrue(taken)
        return Sound(name, constants, frames)

    def write_sources(self, folder, count, seconds, channels=1):
        paths = []
        for i in range(count):
            path = os.path.join(folder, "source%d-%d.wav" % (i, channels))
            player.write_source(path, seconds, channels, seed=20 + i)
            paths.append(path)
        return paths

    def write_sounds(self, folder, sounds):
        with open(os.path.join(folder, "sound.h"), "w") as f:
            for sound in sounds:
                f.write('#include "%s.h"\n' % sound.name)

    def write_script(self, folder, rate, channels, steps):
        what = {"start": "DO_START", "loop": "DO_LOOP", "volume": "DO_VOLUME", "stop_voice": "DO_STOP_VOICE",
                "stop": "DO_STOP", "end": "DO_END", "playing": "DO_PLAYING", "play_entry": "DO_PLAY_ENTRY"}
        with open(os.path.join(folder, "script.h"), "w") as f:
            f.write("#define SCRIPT_RATE %dul\n#define SCRIPT_CHANNELS %du\n" % (rate, channels))
            f.write("static const struct step script[] = {\n")
            for step in steps:
                if "entry" in step:
                    sound = "&%s[%d]" % step["entry"]
                else:
                    sound = "&%s_sound" % step["sound"] if "sound" in step else "0"
                first = step.get("first", step.get("volume", 0))
                f.write("    {%d, %s, %d, %s, %dul, %dul, %du},\n" % (
                    step["ms"], what[step["what"]], step.get("voice", 0), sound, first, step.get("end", 0),
                    step.get("count", 0)))
            f.write("};\n")

    def run_script(self, folder, chip, rate, channels, sounds, steps, defines=(), fourteen=False):
        """Runs the script; returns the run, the results of its steps, and
        the model placed where the output follows it."""
        self.assertEqual([s["ms"] for s in steps], sorted(s["ms"] for s in steps), "the firmware takes steps in order")
        self.write_sounds(folder, sounds)
        self.write_script(folder, rate, channels, steps)
        run = self.build_and_run(folder, chip, "SCRIPT", list(defines) + (["QUENDREL_PLAYER_14BIT"] if fourteen else []))
        made = run.said("rate")
        self.assertEqual(made, rate, "these scripts ask for rates Timer2 makes exactly")
        results = [run.said("s%02d" % i) for i in range(len(steps))]
        self.assertEqual(run.said("under"), 0, "a tick found the ring empty")
        self.assertLessEqual(run.isr_max, 80, "the interrupt's cycles")
        self.assertEqual(run.said("cli"), 0, "underruns() left the interrupts off")
        pins = 2 if (channels == 2 or fourteen) else 1
        values, tick_of = run.ticks(rate, pins, run.mark(MARK_BEGIN), run.mark(MARK_END))
        model = Model(rate, channels, fourteen)
        ramp = model.ramp_up()
        origin = next((i for i in range(len(values)) if values[i:i + len(ramp)] == ramp), None)
        self.assertIsNotNone(origin, "begin() ramps the output up a step a tick")
        observed = values[origin:]
        sound_of = {s.name: s for s in sounds}

        # Steps taken before one pump() act at one tick: group them by time.
        groups = []
        for index, step in enumerate(steps):
            if groups and groups[-1][0]["ms"] == step["ms"]:
                groups[-1][1].append((index, step))
            else:
                groups.append((step, [(index, step)]))
        # Where each group acts: the tick after the one playing before its
        # steps, plus what the ring held then, give or take a tick of the
        # sampling.
        queued = [cycle for cycle, value in run.marks if value == MARK_QUEUED]
        self.assertEqual(len(queued), len(groups))
        lows = [tick_of(cycle) - origin + 1 + run.said("q%02d" % group[0][0])
                for cycle, (_, group) in zip(queued, groups)]
        for number, (_, group) in enumerate(groups):
            # end() drops what is queued and ramps down at once.
            ends = [index for index, step in group if step["what"] == "end"]
            if ends:
                lows[number] = tick_of(run.mark(MARK_STEP + ends[0])) - origin + 1
        acting = [all(step["what"] != "playing" for _, step in group) for _, group in groups]
        for number, (_, group) in enumerate(groups):
            if not acting[number]:
                continue
            low = lows[number]
            later = [lows[n] for n in range(number + 1, len(groups)) if acting[n]]
            high = max(later[0] - 2, low + 25) if later else len(observed)
            found = None
            # An empty ring waits for the first piece to be mixed: up to a
            # piece's time later.
            for tick in sorted(range(low - 2, low + 25), key=lambda t: abs(t - low)):
                trial = _copy_model(model)
                trial.apply(group, tick, sound_of, results)
                if trial.first_difference(observed, max(low - 2, 0), high) is None:
                    found = trial
                    break
            if found is None:
                at = model.first_difference(observed, max(low - 2, 0), len(observed))
                self.fail("no tick from which the calls of step %d on follow the rules; without them the output "
                          "first differs at tick %s: %r" % (group[0][0], at, observed[at:at + 4] if at else None))
            model = found
        wrong = model.first_difference(observed, 0, len(observed))
        if wrong is not None:
            self.fail("tick %d: %r, the rules give %r" % (wrong, observed[wrong:wrong + 4],
                                                            model.outputs(wrong, wrong + 4)))
        return run, results, model


def _copy_model(model):
    copy = Model(model.rate, model.channels, model.fourteen)
    copy.volumes = dict(model.volumes)
    copy.end = model.end
    clones = {}
    for v in model.history:
        clone = v.copy()
        clones[id(v)] = clone
        copy.history.append(clone)
    copy.voices = {n: clones[id(v)] for n, v in model.voices.items()}
    return copy


class MixTest(MixerCase):
    def test_voices_started_at_different_times(self):
        """Two and four voices of every format, at volumes below 256, each
        ending with its fade while the others play; begin()'s and end()'s
        ramps around them. Every format on the Mega too, whose player takes
        these near descriptors field by field into its far ones."""
        for chip, formats in (("atmega328p", ("s16", "ima-adpcm")),
                              ("atmega2560", ("u8", "ulaw", "qoa", "alaw")),
                              ("atmega2560", ("s16", "ima-adpcm"))):
            with self.subTest(chip=chip, voices=len(formats)):
                folder = self.folder("mix-%s-%d" % (chip, len(formats)))
                sources = self.write_sources(folder, len(formats), 0.12)
                sounds = [self.make_sound(folder, "v%d" % i, sources[i], 8000, 1, sample)
                          for i, sample in enumerate(formats)]
                steps = []
                for i, sound in enumerate(sounds):
                    steps.append({"ms": 25 * i, "what": "volume", "voice": i, "volume": 250 - 40 * i})
                    steps.append({"ms": 25 * i, "what": "start", "voice": i, "sound": sound.name})
                steps.insert(6, {"ms": 60, "what": "playing", "voice": 0})
                steps.append({"ms": 400, "what": "playing", "voice": 0})
                steps.append({"ms": 420, "what": "end"})
                _, results, _ = self.run_script(folder, chip, 8000, 1, sounds, steps)
                self.assertEqual([r for r, s in zip(results, steps) if s["what"] == "start"], [0] * len(sounds))
                self.assertEqual([r for r, s in zip(results, steps) if s["what"] == "playing"], [1, 0])

    def test_voices_of_other_rates(self):
        """Sounds of 6000, 11025 and 16000 Hz on an 8 kHz stereo player:
        frames held and dropped by exact steps; the mono ones on both
        channels; a voice started again steps from its new sound's start."""
        folder = self.folder("rates")
        sources = self.write_sources(folder, 2, 0.1) + self.write_sources(folder, 1, 0.1, channels=2)
        sounds = [self.make_sound(folder, "slow", sources[0], 6000, 1, "s16"),
                  self.make_sound(folder, "odd", sources[1], 11025, 1, "ima-adpcm"),
                  self.make_sound(folder, "fast", sources[2], 16000, 2, "u8")]
        steps = [{"ms": 0, "what": "volume", "voice": v, "volume": 160} for v in range(3)]
        steps += [{"ms": 0, "what": "start", "voice": 0, "sound": "slow"},
                  {"ms": 10, "what": "start", "voice": 1, "sound": "odd"},
                  {"ms": 20, "what": "start", "voice": 2, "sound": "fast"},
                  {"ms": 45, "what": "start", "voice": 1, "sound": "odd"}]  # again, from its first frame's phase
        _, results, _ = self.run_script(folder, "atmega328p", 8000, 2, sounds, steps)
        self.assertEqual(results[3:], [0, 0, 0, 0])

    def test_full_volume_on_a_stereo_player(self):
        """Mono sounds at volume 256 on both channels (8-bit PCM of the
        player's rate, and 16-bit), a stereo one at 255 stopped halfway, a
        stereo QOA loop ending on the sound's last frame and cut by end(),
        which ramps down from where the output is at once; a voice started
        and stopped before a pump() is not playing, and a voice out of
        range never is."""
        folder = self.folder("stereo-full")
        sources = self.write_sources(folder, 2, 0.04) + self.write_sources(folder, 2, 0.04, channels=2)
        sounds = [self.make_sound(folder, "plain", sources[0], 8000, 1, "u8"),
                  self.make_sound(folder, "deep", sources[1], 8000, 1, "s16"),
                  self.make_sound(folder, "wide", sources[2], 8000, 2, "u8"),
                  self.make_sound(folder, "looped", sources[3], 8000, 2, "qoa")]
        frames = len(sounds[3].frames)
        steps = [{"ms": 0, "what": "start", "voice": 0, "sound": "plain"},
                 {"ms": 60, "what": "start", "voice": 1, "sound": "deep"},
                 {"ms": 120, "what": "volume", "voice": 2, "volume": 255},
                 {"ms": 120, "what": "start", "voice": 2, "sound": "wide"},
                 {"ms": 140, "what": "stop_voice", "voice": 2},
                 {"ms": 180, "what": "start", "voice": 3, "sound": "looped"},
                 {"ms": 180, "what": "loop", "voice": 3, "first": 100, "end": frames, "count": 3},
                 {"ms": 210, "what": "start", "voice": 0, "sound": "plain"},
                 {"ms": 210, "what": "stop_voice", "voice": 0},
                 {"ms": 210, "what": "playing", "voice": 0},
                 {"ms": 240, "what": "playing", "voice": 4},
                 {"ms": 270, "what": "end"}]
        _, results, _ = self.run_script(folder, "atmega328p", 8000, 2, sounds, steps)
        self.assertEqual(results, [0] * len(steps))

    def test_loops(self):
        """A loop taken twice, and one taken until its voice is stopped; the
        jump lands on the loop's first frame with no gap, in a codec too."""
        folder = self.folder("loops")
        sources = self.write_sources(folder, 2, 0.05)
        sounds = [self.make_sound(folder, "counted", sources[0], 8000, 1, "ima-adpcm"),
                  self.make_sound(folder, "forever", sources[1], 8000, 1, "qoa")]
        frames = [len(s.frames) for s in sounds]
        steps = [{"ms": 0, "what": "volume", "voice": 0, "volume": 200},
                 {"ms": 0, "what": "start", "voice": 0, "sound": "counted"},
                 {"ms": 0, "what": "loop", "voice": 0, "first": 77, "end": frames[0] - 30, "count": 2},
                 {"ms": 5, "what": "start", "voice": 1, "sound": "forever"},
                 {"ms": 5, "what": "loop", "voice": 1, "first": 123, "end": 300, "count": 0},
                 {"ms": 30, "what": "loop", "voice": 1, "first": 1, "end": 2, "count": 1},
                 {"ms": 240, "what": "stop_voice", "voice": 1}]
        _, results, _ = self.run_script(folder, "atmega328p", 8000, 1, sounds, steps)
        self.assertEqual(results[1:5], [0, 0, 0, 0])
        self.assertEqual(results[5], BAD_ARGUMENTS, "a loop after the next pump() is refused")

    def test_a_voice_cut_off_goes_back_to_the_middle(self):
        """A start() cuts what its voice played, with no fade; stopped
        before it plays, the new sound leaves nothing: the mix of nothing,
        the middle, from that tick, not the last value held."""
        folder = self.folder("cut")
        sources = self.write_sources(folder, 1, 0.1)
        sounds = [self.make_sound(folder, "cut", sources[0], 8000, 1, "s16")]
        steps = [{"ms": 0, "what": "start", "voice": 0, "sound": "cut"},
                 {"ms": 40, "what": "start", "voice": 0, "sound": "cut"},
                 {"ms": 40, "what": "stop_voice", "voice": 0}]
        _, results, _ = self.run_script(folder, "atmega328p", 8000, 1, sounds, steps)
        self.assertEqual(results, [0, 0, 0])

    def test_refusals_leave_the_others_playing(self):
        """What start() and loop() refuse changes nothing: the voice playing
        goes on."""
        folder = self.folder("refusals")
        sources = self.write_sources(folder, 1, 0.1) + self.write_sources(folder, 1, 0.1, channels=2)
        sounds = [self.make_sound(folder, "kept", sources[0], 8000, 1, "alaw"),
                  self.make_sound(folder, "wide", sources[1], 8000, 2, "u8")]
        # 256 times the player's rate: more frames a tick than a step holds.
        rushed = {"SAMPLE_RATE": 256 * 8000, "CHANNELS": 1, "BITS_PER_SAMPLE": 8, "BLOCK_ALIGN": 1,
                  "FRAMES_PER_BLOCK": 1, "FORMAT": 1, "FRAMES": 256, "LENGTH": 256}
        player.write_sound(folder, "rushed", rushed, bytes(range(256)))
        sounds.append(Sound("rushed", rushed, [((b - 128) * 256,) for b in range(256)]))
        frames = len(sounds[0].frames)
        steps = [{"ms": 0, "what": "start", "voice": 0, "sound": "kept"},
                 {"ms": 20, "what": "start", "voice": 1, "sound": "wide"},
                 {"ms": 20, "what": "start", "voice": 4, "sound": "kept"},
                 {"ms": 20, "what": "loop", "voice": 1, "first": 0, "end": 10, "count": 1},
                 {"ms": 30, "what": "start", "voice": 2, "sound": "kept"},
                 {"ms": 30, "what": "loop", "voice": 2, "first": 10, "end": 10, "count": 1},
                 {"ms": 30, "what": "loop", "voice": 2, "first": 0, "end": frames + 1, "count": 1},
                 {"ms": 30, "what": "volume", "voice": 9, "volume": 0},
                 {"ms": 30, "what": "stop_voice", "voice": 9},
                 {"ms": 30, "what": "start", "voice": 3, "sound": "rushed"}]
        _, results, _ = self.run_script(folder, "atmega328p", 8000, 1, sounds, steps)
        self.assertEqual(results, [0, WRONG_CHANNELS, BAD_ARGUMENTS, BAD_ARGUMENTS, 0, BAD_ARGUMENTS,
                                   BAD_ARGUMENTS, 0, 0, BAD_ARGUMENTS])

    def test_table_entries_and_descriptors_in_flash(self):
        """play_entry() of a --table entry in flash, of another rate than
        begin()'s: it plays at its own; a second replaces it at once; and a
        sound's NAME_sound on another voice."""
        folder = self.folder("table")
        names = []
        for i, rate in enumerate((16000, 8000, 16000)):
            path = os.path.join(folder, "entry%d.wav" % i)
            player.write_source(path, 0.06, 1, seed=10 + i)
            converted = os.path.join(folder, "e%d.wav" % i)
            subprocess.run(["sox", path, "-r", str(rate), converted], check=True)
            names.append(converted)
        subprocess.run([player.CLI, "--firmware", "--attribute", "PROGMEM", "--sample", "ima-adpcm", "--table",
                        "sounds", "-o", os.path.join(folder, "entries.h"), *names], check=True, capture_output=True)
        with open(os.path.join(folder, "entries.h"), "rb") as f:
            constants, arrays = player.read_firmware_header(f.read())
        sounds = []
        for i in range(3):
            entry = {k[3:]: v for k, v in constants.items() if k.startswith("E%d_" % i)}
            frames, _ = player.decode16(folder, entry, arrays["e%d" % i])
            sounds.append(Sound("e%d" % i, entry, frames))
        steps = [{"ms": 0, "what": "play_entry", "entry": ("sounds", 1), "sound": "e1"},
                 {"ms": 30, "what": "play_entry", "entry": ("sounds", 2), "sound": "e2"},
                 {"ms": 40, "what": "volume", "voice": 1, "volume": 100},
                 {"ms": 40, "what": "start", "voice": 1, "sound": "e0"}]
        for sound in sounds:  # each sound's header, as the script's writer takes them: the one with the table
            with open(os.path.join(folder, sound.name + ".h"), "w") as f:
                f.write('#include "entries.h"\n')
        _, results, _ = self.run_script(folder, "atmega328p", 16000, 1, sounds, steps)
        self.assertEqual(results, [0, 0, 0, 0])

    def test_every_g711_code_in_14_bits(self):
        """All 256 codes of u-law and A-law at once: 14 bits show the low
        bits of each expansion (A-law's half step of segment 0 is 8)."""
        folder = self.folder("g711")
        sounds = []
        for fmt, name in ((7, "ulaw"), (6, "alaw")):
            data = bytes(range(256)) * 2
            constants = {"SAMPLE_RATE": 8000, "CHANNELS": 1, "BITS_PER_SAMPLE": 8, "BLOCK_ALIGN": 1,
                         "FRAMES_PER_BLOCK": 1, "FORMAT": fmt, "FRAMES": len(data), "LENGTH": len(data)}
            player.write_sound(folder, name, constants, data)
            frames, _ = player.decode16(folder, constants, data)
            sounds.append(Sound(name, constants, frames))
        steps = [{"ms": 0, "what": "start", "voice": 0, "sound": "ulaw"},
                 {"ms": 100, "what": "start", "voice": 1, "sound": "alaw"}]
        self.run_script(folder, "atmega328p", 8000, 1, sounds, steps, fourteen=True)

    def test_fourteen_bits(self):
        """OC1A the top 7 bits, OC1B the next 7, from two voices; the ramps
        on OCR1A alone."""
        folder = self.folder("fourteen")
        sources = self.write_sources(folder, 2, 0.08)
        sounds = [self.make_sound(folder, "a", sources[0], 16000, 1, "s16"),
                  self.make_sound(folder, "b", sources[1], 8000, 1, "ima-adpcm")]
        steps = [{"ms": 0, "what": "volume", "voice": 1, "volume": 100},
                 {"ms": 0, "what": "start", "voice": 0, "sound": "a"},
                 {"ms": 15, "what": "start", "voice": 1, "sound": "b"},
                 {"ms": 150, "what": "end"}]
        self.run_script(folder, "atmega328p", 16000, 1, sounds, steps, fourteen=True)


class FarTest(MixerCase):
    KIB = 1024

    @staticmethod
    def symbols(folder):
        """The firmware's sized symbols: each name's address and size."""
        symbols = {}
        for line in subprocess.run(["avr-nm", "-S", os.path.join(folder, "firmware.elf")], check=True,
                                   capture_output=True, text=True).stdout.splitlines():
            fields = line.split()
            if len(fields) == 4:
                symbols[fields[3]] = (int(fields[0], 16), int(fields[1], 16))
        return symbols

    def test_far_sounds_above_128_kib(self):
        """Sounds written with --far on the Mega: a speech of more than 100
        KiB and a sound of every other format, all lying above 128 KiB
        behind a sound that is never played, each sample on its tick; the
        speech crosses 192 KiB, where the 16 bits of an address carry into
        the third byte. Their descriptors and the decoders' tables stay in
        the first 64 KiB."""
        folder = self.folder("far")
        sources = self.write_sources(folder, 4, 0.08)
        filler, speech = (os.path.join(folder, name + ".wav") for name in ("filler", "speech"))
        player.write_source(filler, 16.3, 1, seed=40)
        player.write_source(speech, 6.7, 1, seed=41)
        far = ("--far",)
        sounds = [self.make_sound(folder, "filler", filler, 8000, 1, "u8", far),
                  self.make_sound(folder, "speech", speech, 16000, 1, "u8", far)]
        sounds += [self.make_sound(folder, "far_" + sample.replace("-", "_"), sources[i], 8000, 1, sample, far)
                   for i, sample in enumerate(("s16", "ima-adpcm", "qoa", "ulaw"))]
        sounds.append(self.make_sound(folder, "far_alaw", sources[0], 11025, 1, "alaw", far))
        self.assertGreater(sounds[1].constants["LENGTH"], 100 * self.KIB)
        ima_frames = len(sounds[3].frames)
        steps = [{"ms": 0, "what": "start", "voice": 0, "sound": "speech"},
                 {"ms": 10, "what": "volume", "voice": 1, "volume": 180},
                 {"ms": 10, "what": "start", "voice": 1, "sound": "far_s16"},
                 {"ms": 30, "what": "start", "voice": 2, "sound": "far_ima_adpcm"},
                 {"ms": 30, "what": "loop", "voice": 2, "first": 50, "end": ima_frames - 40, "count": 1},
                 {"ms": 60, "what": "volume", "voice": 3, "volume": 90},
                 {"ms": 60, "what": "start", "voice": 3, "sound": "far_qoa"},
                 {"ms": 200, "what": "start", "voice": 1, "sound": "far_ulaw"},
                 {"ms": 300, "what": "start", "voice": 3, "sound": "far_alaw"},
                 {"ms": 3000, "what": "volume", "voice": 0, "volume": 200},
                 {"ms": 7000, "what": "playing", "voice": 0}]
        run, results, _ = self.run_script(folder, "atmega2560", 16000, 1, sounds, steps, defines=["SCRIPT_FAR"])
        self.assertEqual(results, [0] * (len(steps) - 1) + [0])
        symbols = self.symbols(folder)
        for sound in sounds[1:]:
            address, size = symbols["quendrel_far__" + sound.name]
            self.assertGreaterEqual(address, 128 * self.KIB, sound.name)
            self.assertEqual(size, sound.constants["LENGTH"], sound.name)
        address, size = symbols["quendrel_far__speech"]
        self.assertLess(address, 192 * self.KIB, "the speech crosses 192 KiB")
        self.assertGreater(address + size, 192 * self.KIB, "the speech crosses 192 KiB")
        near = [name for name in symbols if name.endswith("_sound") or name.startswith(("quendrel_ima_adpcm__",
                                                                                         "quendrel_qoa__"))]
        self.assertIn("speech_sound", near)
        self.assertIn("quendrel_ima_adpcm__differences", near)
        for name in near:
            if symbols[name][0] < 0x800000 and not name.endswith(("_run", "_read", "_mac")):
                self.assertLess(symbols[name][0] + symbols[name][1], 64 * self.KIB, name)

    def test_near_sounds_above_32_kib(self):
        """Near sounds on the Mega, whose player reads all of flash: lying
        behind 40,000 bytes of other sounds, their 16-bit addresses have the
        top bit set, and each reads as the same address in 32 bits (no sign
        carried into the high bytes), each sample on its tick."""
        folder = self.folder("near-above-32-kib")
        sources = self.write_sources(folder, 3, 0.08)
        fillers = [os.path.join(folder, "filler%d.wav" % i) for i in range(2)]
        for i, filler in enumerate(fillers):
            player.write_source(filler, 2.5, 1, seed=50 + i)
        # The compiler emits a file's arrays last first: the fillers come last,
        # and play too, or it would leave them out.
        sounds = [self.make_sound(folder, "near_" + sample.replace("-", "_"), sources[i], 8000, 1, sample)
                  for i, sample in enumerate(("u8", "ima-adpcm", "s16"))]
        sounds += [self.make_sound(folder, "filler%d" % i, filler, 8000, 1, "u8") for i, filler in enumerate(fillers)]
        steps = [{"ms": 0, "what": "volume", "voice": 2, "volume": 60},
                 {"ms": 0, "what": "start", "voice": 2, "sound": "filler0"},
                 {"ms": 0, "what": "volume", "voice": 3, "volume": 60},
                 {"ms": 0, "what": "start", "voice": 3, "sound": "filler1"},
                 {"ms": 5, "what": "start", "voice": 0, "sound": "near_u8"},
                 {"ms": 10, "what": "start", "voice": 1, "sound": "near_ima_adpcm"},
                 {"ms": 100, "what": "start", "voice": 0, "sound": "near_s16"},
                 {"ms": 200, "what": "playing", "voice": 1}]
        _, results, _ = self.run_script(folder, "atmega2560", 8000, 1, sounds, steps)
        self.assertEqual(results, [0] * len(steps))
        symbols = self.symbols(folder)
        for sound in sounds[:3]:
            address, size = symbols[sound.name]
            self.assertGreaterEqual(address, 32 * self.KIB, sound.name)
            self.assertLess(address + size, 64 * self.KIB, sound.name)


class StopsTest(MixerCase):
    MARK_START, MARK_STOP = 9, 10

    def test_thousands_of_stops_and_starts(self):
        """2,000 starts and stops of a voice, each after a wait a few cycles
        longer than the last, so that they land everywhere between two
        ticks: after each, exactly what the rules give (a start cuts what
        the voice played, a stop fades it), and no tick found empty."""
        folder = self.folder("stops")
        rng = random.Random(11)
        data = bytes(rng.randrange(256) for _ in range(1600))
        constants = {"SAMPLE_RATE": 8000, "CHANNELS": 1, "BITS_PER_SAMPLE": 8, "BLOCK_ALIGN": 1,
                     "FRAMES_PER_BLOCK": 1, "FORMAT": 1, "FRAMES": len(data), "LENGTH": len(data)}
        player.write_sound(folder, "sound", constants, data)
        frames = [((b - 128) * 256,) for b in data]
        run = self.build_and_run(folder, "atmega328p", "STOPS", ["STOPS=2000"])
        self.assertEqual(run.said("under"), 0)
        self.assertLessEqual(run.isr_max, 80)
        values, tick_of = run.ticks(8000, 1, run.mark(MARK_BEGIN), run.mark(MARK_END))
        model = Model(8000, 1, False)
        ramp = model.ramp_up()
        origin = next(i for i in range(len(values)) if values[i:i + len(ramp)] == ramp)
        observed = values[origin:]
        # Each call: where the ring's queue ended when it was made.
        calls, marks = [], run.marks
        for i, (cycle, value) in enumerate(marks):
            if value == MARK_QUEUED and i + 2 < len(marks) and marks[i + 2][1] in (self.MARK_START, self.MARK_STOP):
                calls.append((marks[i + 2][1], tick_of(cycle) - origin + 1 + marks[i + 1][1]))
        self.assertEqual(len(calls), 4000)
        # Calls with no mixing between them act at the same tick: together.
        # Mixing moves the queue's end a piece, 16 ticks, at a time; the
        # sampling of a tick may be one off.
        groups = []
        for what, low in calls:
            if groups and abs(groups[-1][1] - low) < 8:
                groups[-1][0].append(what)
            else:
                groups.append(([what], low))
        # At most one voice sounds at a time: each start cuts the last.
        voices = []
        for number, (whats, low) in enumerate(groups):
            high = groups[number + 1][1] - 2 if number + 1 < len(groups) else len(observed)
            # An empty ring (the first start) waits for its first piece to be mixed.
            for tick in sorted(range(low - 2, low + 25), key=lambda t: abs(t - low)):
                trial = list(voices)
                for what in whats:
                    if what == self.MARK_START:
                        if trial:
                            trial[-1] = _cut(trial[-1], tick)
                        trial.append(Voice(frames, 8000, 8000, tick, 256))
                    else:
                        trial[-1] = _stopped(trial[-1], tick)
                if _first_difference(trial, observed, max(low - 2, 0), max(high, low + 3)) is None:
                    voices = trial
                    break
            else:
                self.fail("calls %r follow no rule from tick %d on" % (whats, low))
        self.assertIsNone(_first_difference(voices, observed, 0, len(observed)))


def _cut(voice, tick):
    copy = voice.copy()
    copy.cut = tick
    return copy


def _stopped(voice, tick):
    copy = voice.copy()
    copy.stopped = tick
    return copy


def _first_difference(voices, observed, start, stop):
    """For voices that follow one another (each cut by the next): the first
    tick from start to stop where observed is not their output."""
    model = Model(8000, 1, False)
    starts = [v.start for v in voices]
    fades = {id(v): v.fade_from() for v in voices}
    for tick in range(start, min(stop, len(observed))):
        if tick < RAMP:
            expected = model.ramp_up()[tick]
        else:
            i = bisect.bisect_right(starts, tick) - 1
            value = voices[i].value(tick, fades[id(voices[i])]) if i >= 0 else None
            expected = model.encode([value[0] if value else 0])
        if expected != observed[tick]:
            return tick
    return None


if __name__ == "__main__":
    unittest.main()

"""Firmware headers as real compilers take them.

Programs in C99 and C++11 (-Wall -Wextra -pedantic -Werror) are built from
headers of WAVs made by sox and espeak-ng and run: they compare every byte,
every _len, every format constant, each sound's descriptor and the table
with what an independent reading of each file finds. The object files show
--attribute and --align, a Cortex-M4 build shows the arrays in flash, and an
ATmega328P build the descriptors and the table in flash with PROGMEM.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from wav_file import chunks, read_wav, with_sampler_chunk  # noqa: E402

CLI = os.environ["QUENDREL_CLI"]
HERE = os.path.dirname(os.path.abspath(__file__))
# The Cortex-M4 example's program and linker script, built here by hand.
CORTEX_M4 = os.path.join(HERE, "..", "..", "examples", "cortex-m4")
C_FLAGS = ["-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror"]
CXX_FLAGS = ["-x", "c++", "-std=c++11", "-Wall", "-Wextra", "-pedantic", "-Werror"]


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, timeout=300, **kwargs)
    if result.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s%s" % (" ".join(command), result.returncode,
                                                        result.stdout.decode(), result.stderr.decode()))
    return result.stdout.decode()


def expected(path):
    """What an independent reading of the file finds: the data chunk's
    place and size, and the fmt chunk's fields."""
    wav = read_wav(path)
    return {"path": path, "offset": wav.data_offset, "length": len(wav.data), "rate": wav.rate,
            "channels": wav.channels, "bits": wav.bits, "block_align": wav.block_align, "format": wav.encoding,
            "frames": len(wav.data) // wav.block_align}


def with_list_chunk(source, target):
    """A copy of `source` with a LIST/INFO chunk whose text says "metadata"
    before its data chunk, as tagging tools write it."""
    with open(source, "rb") as f:
        wav = f.read()
    data = [offset for name, offset, _ in chunks(wav) if name == b"data"][0] - 8
    text = b"metadata\0"
    info = b"INFO" + b"ICMT" + struct.pack("<I", len(text)) + text + b"\0"
    listed = wav[:data] + b"LIST" + struct.pack("<I", len(info)) + info + wav[data:]
    with open(target, "wb") as f:
        f.write(listed[:4] + struct.pack("<I", len(listed) - 8) + listed[8:])


class CompileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="quendrel-compile-")
        sox = {
            "beep.wav": ["-r", "16000", "-b", "16", "-c", "1"],
            "Low Battery-2.wav": ["-r", "8000", "-b", "8", "-c", "2"],
            "ulaw.wav": ["-r", "8000", "-e", "u-law", "-c", "1"],
            "float.wav": ["-r", "44100", "-e", "floating-point", "-b", "32", "-c", "1"],
            "wide.wav": ["-r", "48000", "-b", "24", "-c", "2"],
        }
        for name, options in sox.items():
            run(["sox", "-n", *options, cls.path(name), "synth", "0.05", "sine", "440"])
        run(["espeak-ng", "-w", cls.path("speech.wav"), "beep"])
        with_list_chunk(cls.path("beep.wav"), cls.path("tagged.wav"))
        cls.sounds = ["beep.wav", "Low Battery-2.wav", "ulaw.wav", "float.wav", "wide.wav", "speech.wav", "tagged.wav"]
        cls.names = ["beep", "low_battery_2", "ulaw", "float_sound", "wide", "speech", "tagged"]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    @classmethod
    def path(cls, *names):
        return os.path.join(cls.folder, *names)

    def convert(self, *arguments, cwd=None):
        result = subprocess.run([CLI, "--firmware", *arguments], capture_output=True, timeout=60,
                                cwd=cwd or self.folder)
        self.assertEqual((result.returncode, result.stderr), (0, b""), arguments)

    def build_and_check(self, mode, language, sounds=None, names=None, work=None):
        """Each sound in a header and a translation unit of its own, all of
        them in one table header, linked into one program that checks them."""
        sounds, names = sounds or self.sounds, names or self.names
        work = self.path(work or "%s-%s" % (mode, language))
        os.makedirs(work)
        options = ["--literal"] if mode == "literal" else []
        views = ["#include <stdint.h>",
                 "struct view { const uint8_t *data; unsigned long len, length, size, sample_rate, channels, bits,"
                 " block_align, format, frames; const struct quendrel_sound_v2 *descriptor; };"]
        sources = [os.path.join(HERE, "check_sounds.c")]
        for sound, name in zip(sounds, names):
            self.convert(*options, "-o", os.path.join(work, name + ".h"), sound)
            n = name.upper()
            source = os.path.join(work, name + ".c")
            with open(source, "w") as f:
                f.write('#include "%s.h"\n#include "%s.h"\n#include "views.h"\n' % (name, name))
                f.write("struct view view_%s(void) {\n    struct view v = {%s, %s_len, %s_LENGTH, sizeof %s, "
                        "%s_SAMPLE_RATE, %s_CHANNELS, %s_BITS_PER_SAMPLE, %s_BLOCK_ALIGN, %s_FORMAT, %s_FRAMES, "
                        "&%s_sound};\n"
                        "    return v;\n}\n" % (name, name, name, n, name, n, n, n, n, n, n, name))
            sources.append(source)
            views.append("struct view view_%s(void);" % name)
        views.append("static struct view (*const views[])(void) = {%s};" % ", ".join("view_" + n for n in names))
        with open(os.path.join(work, "views.h"), "w") as f:
            f.write("\n".join(views) + "\n")
        self.convert(*options, "-o", os.path.join(work, "sounds.h"), "--table", "sounds", *sounds)
        with open(os.path.join(work, "expect.txt"), "w") as f:
            for sound in sounds:
                e = expected(self.path(sound))
                f.write("%(offset)d %(length)d %(rate)d %(channels)d %(bits)d %(block_align)d %(format)d "
                        "%(frames)d %(path)s\n" % e)
        compiler, flags = ("gcc", C_FLAGS) if language == "c" else ("g++", CXX_FLAGS)
        program = os.path.join(work, "check")
        run([compiler, *flags, "-O1", "-I", work, *sources, "-o", program])
        self.assertIn("%d sounds checked" % len(sounds), run([program, os.path.join(work, "expect.txt")]))
        with open(os.path.join(work, "sounds.h"), "rb") as f:
            return f.read()

    def compile_and_run(self, work, language, text):
        """A program of one file beside the header in work, built as C or
        C++ and run: what it prints."""
        program = os.path.join(work, "check")
        with open(program + ".c", "w") as f:
            f.write(text)
        compiler, flags = ("gcc", C_FLAGS) if language == "c" else ("g++", CXX_FLAGS)
        run([compiler, *flags, "-O1", "-I", work, program + ".c", "-o", program])
        return run([program])

    def test_programs_check_every_byte_and_constant(self):
        # The formats the files hold, as the constants must give them.
        formats = [expected(self.path(s))["format"] for s in self.sounds]
        self.assertEqual(formats, [1, 1, 7, 3, 1, 1, 1])
        for mode in ("entries", "literal"):
            for language in ("c", "c++"):
                with self.subTest(mode=mode, language=language):
                    self.build_and_check(mode, language)

    def test_a_table_of_one(self):
        # A sound board starts with one sound: its table has one record, with
        # what an independent reading of the file finds (24-bit stereo, so
        # that no field is a default).
        for mode in ("entries", "literal"):
            for language in ("c", "c++"):
                with self.subTest(mode=mode, language=language):
                    header = self.build_and_check(mode, language, ["wide.wav"], ["wide"],
                                                  "one-%s-%s" % (mode, language))
                    # The program counts the records by sounds_count; the header holds the one.
                    self.assertEqual(header.count(b"    {wide, WIDE_LENGTH, "), 1)

    def test_codec_tables_compile(self):
        # Converted to codecs, with a table: each entry gives what the sound's
        # constants give, so a player can start a decoder from it. A header of
        # the old table type (struct quendrel_sound, QUENDREL_SOUND_TYPE) in the
        # same file is another type, never taken for the new one.
        rows = [
            # options, the sound's name, format, bits, block align, frames per block
            (["--rate", "16000", "--channels", "1", "--sample", "ima-adpcm"], 0x11, 4, 256, 505),
            (["--channels", "2", "--sample", "ima-adpcm", "--block-align", "64"], 0x11, 4, 64, 57),
            (["--channels", "2", "--sample", "qoa"], 0x514F, 3, 8 + 32 + 4096, 5120),
            (["--rate", "8000", "--sample", "qoa", "--literal"], 0x514F, 3, 8 + 16 + 2048, 5120),
        ]
        for index, (options, format_tag, bits, align, per_block) in enumerate(rows):
            for language in ("c", "c++"):
                with self.subTest(options=" ".join(options), language=language):
                    work = self.path("codec-%d-%s" % (index, language))
                    os.makedirs(work)
                    self.convert(*options, "-o", os.path.join(work, "sounds.h"), "--table", "sounds",
                                 "beep.wav", "speech.wav")
                    checks = []
                    for i, name in enumerate(("beep", "speech")):
                        n = name.upper()
                        checks.append("sounds[%d].data == %s && sounds[%d].length == %s_LENGTH && "
                                      "sounds[%d].format == %s_FORMAT && sounds[%d].format == %du && "
                                      "sounds[%d].bits_per_sample == %d && sounds[%d].block_align == %du && "
                                      "sounds[%d].frames_per_block == %du && sounds[%d].frames == %s_FRAMES && "
                                      "%s_FRAMES_PER_BLOCK == %du"
                                      % (i, name, i, n, i, n, i, format_tag, i, bits, i, align, i, per_block, i, n,
                                         n, per_block))
                    if format_tag == 0x514F:
                        checks.append("BEEP_FORMAT == QUENDREL_FORMAT_QOA && QUENDREL_FORMAT_QOA == 0x514F")
                    self.assertIn("entries match", self.compile_and_run(
                        work, language,
                        "#include <stdio.h>\n#include <stdint.h>\n"
                        "#define QUENDREL_SOUND_TYPE\n"
                        "struct quendrel_sound { const uint8_t *data; uint32_t length; uint32_t sample_rate;"
                        " uint16_t channels; uint16_t bits_per_sample; };\n"
                        "#include \"sounds.h\"\n#include \"sounds.h\"\n"
                        "int main(void) {\n    int ok = %s;\n    puts(ok ? \"entries match\" : \"mismatch\");\n"
                        "    return ok ? 0 : 1;\n}\n" % " &&\n        ".join(checks)))

    def test_loop_points_compile(self):
        # A sound with a loop beside one without, in one header: the looped
        # one's constants hold the first loop, its end one past the chunk's
        # (which counts its last frame in); the other defines none.
        with open(self.path("beep.wav"), "rb") as f:
            beep = f.read()
        frames = expected(self.path("beep.wav"))["frames"]
        start, last = frames // 4, frames - 2
        with open(self.path("looped.wav"), "wb") as f:
            f.write(with_sampler_chunk(beep, [(start, last), (0, 1)]))
        for mode in ("entries", "literal"):
            for language in ("c", "c++"):
                with self.subTest(mode=mode, language=language):
                    work = self.path("loop-%s-%s" % (mode, language))
                    os.makedirs(work)
                    options = ["--literal"] if mode == "literal" else []
                    self.convert(*options, "-o", os.path.join(work, "sounds.h"), "--table", "sounds",
                                 "looped.wav", "beep.wav")
                    self.assertIn("loop matches", self.compile_and_run(
                        work, language,
                        "#include <stdio.h>\n#include \"sounds.h\"\n"
                        "#if defined(BEEP_LOOP_FIRST) || defined(BEEP_LOOP_END)\n"
                        "#error \"a sound without a loop defines loop constants\"\n#endif\n"
                        "int main(void) {\n    int ok = LOOPED_LOOP_FIRST == %du && LOOPED_LOOP_END == %du"
                        " && LOOPED_LOOP_END <= LOOPED_FRAMES && LOOPED_FRAMES == %du;\n"
                        "    puts(ok ? \"loop matches\" : \"mismatch\");\n    return ok ? 0 : 1;\n}\n"
                        % (start, last + 1, frames)))

    def test_hostile_file_name(self):
        # A name with a line break, a star, question marks and a trailing
        # backslash (a POSIX name cannot hold the "/" of "*/" or "??/").
        hostile = "x*\nint y; ??\\"
        shutil.copy(self.path("beep.wav"), self.path(hostile + ".wav"))
        self.convert("-n", "hostile", "-o", "hostile.h", hostile + ".wav")
        with open(self.path("use.c"), "w") as f:
            f.write('#include "hostile.h"\nconst uint8_t *p(void) { return hostile; }\n')
        run(["gcc", *C_FLAGS, "-trigraphs", "-c", self.path("use.c"), "-o", self.path("use.o")])
        run(["g++", *CXX_FLAGS, "-c", self.path("use.c"), "-o", self.path("use.o")])

    def test_attribute_and_alignment_in_the_object_file(self):
        self.convert("--attribute", '__attribute__((section(".ext_flash")))', "-n", "external", "-o", "ext.h",
                     "beep.wav")
        self.convert("--align", "256", "-n", "aligned", "-o", "aligned.h", "speech.wav")
        with open(self.path("placed.c"), "w") as f:
            f.write('#include "ext.h"\n#include "aligned.h"\n'
                    "const uint8_t *pick(int i) { return i ? external : aligned; }\n")
        run(["gcc", *C_FLAGS, "-O2", "-fdata-sections", "-c", self.path("placed.c"), "-o", self.path("placed.o")])
        symbols = run(["objdump", "-t", self.path("placed.o")])
        self.assertRegex(symbols, r"\.ext_flash\s+[0-9a-f]+ external\n")
        self.assertRegex(symbols, r"\.rodata\.aligned\s+[0-9a-f]+ aligned\n")
        sections = run(["objdump", "-h", self.path("placed.o")])
        self.assertRegex(sections, r"\.rodata\.aligned(\s+[0-9a-f]+){4}\s+2\*\*8\b")

    def test_avr_descriptors_and_table_follow_the_attribute(self):
        # With PROGMEM the arrays, their descriptors and the table are all in
        # flash (below the data space's 0x800000 in an AVR ELF); without it in
        # RAM, as the compiler would put them. Both languages, both modes.
        if not shutil.which("avr-gcc") or not shutil.which("avr-nm"):
            self.skipTest("avr-gcc is not installed (scripts/install-deps)")
        names = ("low_battery_2", "ulaw")
        descriptor_size = 2 + 4 * 4 + 4 * 2  # a 16-bit pointer, four uint32_t, four uint16_t
        rows = [
            # attribute, the memory every object must be in, the mode, the language
            (["--attribute", "PROGMEM"], "flash", "entries", "c"),
            (["--attribute", "PROGMEM"], "flash", "literal", "c++"),
            ([], "RAM", "entries", "c++"),
            ([], "RAM", "literal", "c"),
        ]
        for attribute, memory, mode, language in rows:
            with self.subTest(attribute=" ".join(attribute), mode=mode, language=language):
                work = self.path("avr-%s-%s-%s" % (memory, mode, language))
                os.makedirs(work)
                options = attribute + (["--literal"] if mode == "literal" else [])
                self.convert(*options, "--table", "sounds", "-o", os.path.join(work, "sounds.h"),
                             "Low Battery-2.wav", "ulaw.wav")
                source = os.path.join(work, "main.c")
                with open(source, "w") as f:
                    f.write("#include <avr/pgmspace.h>\n#include \"sounds.h\"\n"
                            "const void *volatile seen;\n"
                            "int main(void) {\n    seen = sounds;\n%s    return 0;\n}\n"
                            % "".join("    seen = &%s_sound;\n" % name for name in names))
                flags = C_FLAGS if language == "c" else CXX_FLAGS
                elf = os.path.join(work, "main.elf")
                run(["avr-gcc", "-mmcu=atmega328p", "-Os", *flags, "-I", work, source, "-o", elf])
                symbols = {}
                for line in run(["avr-nm", "-S", "-C", elf]).splitlines():
                    fields = line.split()
                    if len(fields) == 4:
                        symbols[fields[3]] = (int(fields[0], 16), int(fields[1], 16))
                objects = ["sounds", *names, *(name + "_sound" for name in names)]
                for name in objects:
                    self.assertIn(name, symbols)
                    self.assertEqual("flash" if symbols[name][0] < 0x800000 else "RAM", memory, name)
                for name in names:
                    self.assertEqual(symbols[name + "_sound"][1], descriptor_size, name)
                self.assertEqual(symbols["sounds"][1], len(names) * descriptor_size)

    def test_avr_far_sounds_anywhere_in_flash(self):
        """--far for the Mega: a sound longer than any C array may be and
        two more, in a header included by two files and their table, built
        in C and in C++ with LTO and --gc-sections as the Arduino IDE builds.
        Read back from the ELF: each descriptor and table entry gives its
        file's fields and the address of its bytes, the file's samples; the
        descriptors and the table lie in the first 64 KiB, where
        pgm_read_byte reaches, and no constructor runs. The Uno refuses the
        header."""
        if not shutil.which("avr-gcc") or not shutil.which("avr-objcopy"):
            self.skipTest("avr-gcc is not installed (scripts/install-deps)")
        include = os.path.join(HERE, "..", "..", "include")
        work = self.path("far")
        os.makedirs(work)
        run(["sox", "-n", "-r", "16000", "-b", "16", "-c", "1", os.path.join(work, "lecture.wav"), "synth", "1.2",
             "sine", "300"])
        # An odd length, which the code after it must not inherit: AVR instructions lie on even addresses.
        run(["sox", "-n", "-r", "8000", "-b", "8", "-c", "1", os.path.join(work, "odd.wav"), "synth", "99s",
             "sine", "300"])
        sounds = [os.path.join(work, "odd.wav"), os.path.join(work, "lecture.wav"), self.path("ulaw.wav"),
                  self.path("Low Battery-2.wav")]
        names = ["odd", "lecture", "ulaw", "low_battery_2"]
        self.convert("--far", "--table", "all", "-o", os.path.join(work, "sounds.h"), *sounds)
        with open(os.path.join(work, "main.c"), "w") as f:
            # start() takes a far descriptor through a pointer to const or
            # not, and the table itself as a pointer to its first.
            f.write("#define QUENDREL_AVR_PLAYER_IMPLEMENTATION\n#include <quendrel/avr_player.h>\n"
                    "#include \"sounds.h\"\nint other(void);\nint main(void) {\n    int sum = other();\n"
                    "    struct quendrel_sound_far *entry = (struct quendrel_sound_far *)&all[3];\n"
                    "%s    sum += quendrel_player_start(1, &all[2]);\n    sum += quendrel_player_start(2, entry);\n"
                    "    sum += quendrel_player_start(3, all);\n"
                    "    return sum;\n}\n"
                    % "".join("    sum += quendrel_player_start(0, &%s_sound);\n" % name for name in names))
        with open(os.path.join(work, "other.c"), "w") as f:
            f.write("#include <avr/pgmspace.h>\n#include \"sounds.h\"\n"
                    "int other(void) { return pgm_read_byte(&ulaw_sound.format); }\n")
        descriptor = struct.Struct("<5I4H")
        for language in ("c", "c++"):
            with self.subTest(language=language):
                elf = os.path.join(work, "far-%s.elf" % language)
                flags = C_FLAGS if language == "c" else CXX_FLAGS
                run(["avr-gcc", "-mmcu=atmega2560", "-Os", "-flto", "-ffunction-sections", "-fdata-sections",
                     "-Wl,--gc-sections", *flags, "-I", include, "-I", work, os.path.join(work, "main.c"),
                     os.path.join(work, "other.c"), "-o", elf])
                symbols = {}
                for line in run(["avr-nm", elf]).splitlines():
                    address, _, name = line.split()
                    symbols[name] = int(address, 16)
                self.assertEqual(symbols["__ctors_start"], symbols["__ctors_end"], "a constructor runs")
                image = os.path.join(work, "far-%s.bin" % language)
                run(["avr-objcopy", "-O", "binary", "-j", ".text", elf, image])
                with open(image, "rb") as f:
                    flash = f.read()
                table = symbols["all"]
                self.assertLess(table + len(names) * descriptor.size, 0x10000)
                for i, (sound, name) in enumerate(zip(sounds, names)):
                    e, wav = expected(sound), read_wav(sound)
                    at = symbols[name + "_sound"]
                    self.assertLess(at + descriptor.size, 0x10000, name)
                    fields = descriptor.unpack_from(flash, at)
                    self.assertEqual(fields, descriptor.unpack_from(flash, table + i * descriptor.size), name)
                    self.assertEqual(fields, (symbols["quendrel_far__" + name], e["length"], e["rate"], e["frames"],
                                              1, e["channels"], e["bits"], e["format"], e["block_align"]), name)
                    self.assertEqual(flash[fields[0]:fields[0] + fields[1]], wav.data, name)
                    self.assertEqual(fields[0] % 2, 0, "%s starts on an odd address, where code cannot follow" % name)
                self.assertGreater(expected(sounds[1])["length"], 32767)
                self.assertEqual(expected(sounds[0])["length"] % 2, 1)
        # Where they cannot be read, they do not compile: on the Uno, and
        # with a player that reads through the program's 16-bit reading.
        with open(os.path.join(work, "own.c"), "w") as f:
            f.write("#include <avr/pgmspace.h>\n#define QUENDREL_READ_BYTE(p) pgm_read_byte(p)\n"
                    "#include <quendrel/avr_player.h>\n#include \"sounds.h\"\n")
        for mcu, source, message in (
                ("atmega328p", "other.c", "these sounds were written with quendrel-cli --far, for AVR chips with more "
                                          "than 64 KiB of flash"),
                ("atmega2560", "own.c", "these sounds were written with quendrel-cli --far, which the AVR player "
                                        "reads only with its own QUENDREL_READ_BYTE: define none")):
            refused = subprocess.run(["avr-gcc", "-mmcu=" + mcu, "-c", "-I", include, "-I", work, "-x", "c",
                                      os.path.join(work, source), "-o", os.devnull], capture_output=True, text=True)
            self.assertNotEqual(refused.returncode, 0, mcu)
            self.assertIn(message, refused.stderr)

    def test_cortex_m4_arrays_in_flash(self):
        if not shutil.which("arm-none-eabi-gcc"):
            self.skipTest("arm-none-eabi-gcc is not installed (scripts/install-deps)")
        for mode in ("entries", "literal"):
            with self.subTest(mode=mode):
                self.cross_build(mode)

    def cross_build(self, mode):
        work = self.path("m4-" + mode)
        os.makedirs(work)
        options = ["--literal"] if mode == "literal" else []
        self.convert(*options, "--align", "8", "--table", "sounds", "-o", os.path.join(work, "sounds.h"),
                     "beep.wav", "ulaw.wav", "wide.wav")
        self.convert(*options, "--attribute", '__attribute__((section(".ext_flash")))', "-n", "hello",
                     "-o", os.path.join(work, "hello.h"), "speech.wav")
        elf = os.path.join(work, "firmware.elf")
        run(["arm-none-eabi-gcc", "-mcpu=cortex-m4", "-mthumb", "-Os", "-ffunction-sections", "-fdata-sections",
             "-ffreestanding", "-nostdlib", *C_FLAGS, "-I", work, "-T", os.path.join(CORTEX_M4, "cortex-m4.ld"),
             "-Wl,--gc-sections", os.path.join(CORTEX_M4, "main.c"), "-o", elf])
        sections = {}
        for line in run(["arm-none-eabi-objdump", "-h", elf]).splitlines():
            fields = line.split()
            if len(fields) >= 7 and fields[0].isdigit():
                sections[fields[1]] = (int(fields[3], 16), int(fields[2], 16))  # address, size
        symbols = {}
        for line in run(["arm-none-eabi-nm", "-S", elf]).splitlines():
            fields = line.split()
            if len(fields) == 4:
                symbols[fields[3]] = (int(fields[0], 16), int(fields[1], 16))
        extra = 1 if mode == "literal" else 0

        def inside(symbol, section):
            address, size = symbols[symbol]
            start, length = sections[section]
            return start <= address and address + size <= start + length

        for sound, name in (("beep.wav", "beep"), ("ulaw.wav", "ulaw"), ("wide.wav", "wide")):
            address, size = symbols[name]
            self.assertEqual(size, expected(self.path(sound))["length"] + extra, name)
            self.assertTrue(inside(name, ".rodata"), name)
            self.assertEqual(address % 8, 0, name)
            self.assertLess(address, 0x08100000, name)  # the flash of the linker script
        self.assertEqual(symbols["hello"][1], expected(self.path("speech.wav"))["length"] + extra)
        self.assertTrue(inside("hello", ".ext_flash"))


if __name__ == "__main__":
    unittest.main()

"""Quendrel installed as a user installs it, and firmware projects that take it
from there: `cmake --install`, the man page against --help, the example
projects built with find_package, with add_subdirectory, and cross-compiled
for a Cortex-M4, and the build rules that regenerate a header exactly when its
sound changes."""

import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from sounds import make_sounds, report_line  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from firmware_header import read_firmware_header  # noqa: E402
from wav_file import make_wav, read_wav  # noqa: E402

BUILD = os.environ["QUENDREL_BUILD_DIR"]
VERSION = os.environ["QUENDREL_VERSION"]
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")


def run(command, cwd=None, expect_failure=False):
    result = subprocess.run(command, capture_output=True, text=True, cwd=cwd, timeout=600)
    if (result.returncode != 0) != expect_failure:
        raise AssertionError("%s exited %d:\n%s%s" % (" ".join(command), result.returncode, result.stdout,
                                                      result.stderr))
    return result.stdout + result.stderr


def tree(folder):
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, _, names in os.walk(folder) for name in names)


def configure_example(example, build, sounds, *options):
    run(["cmake", "-S", os.path.join(EXAMPLES, example), "-B", build, "-G", "Ninja", "-DSOUNDS_DIR=" + sounds,
         *options])
    return run(["cmake", "--build", build])


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="quendrel-install-")
        cls.prefix = os.path.join(cls.folder, "prefix")
        run(["cmake", "--install", BUILD, "--prefix", cls.prefix])
        cls.sounds = os.path.join(cls.folder, "sounds")
        make_sounds(cls.sounds)
        cls.examples_before = tree(EXAMPLES)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def tearDown(self):
        # Nothing is ever written into the source tree.
        self.assertEqual(tree(EXAMPLES), self.examples_before)

    def expected_report(self):
        return "\n".join(report_line(name, os.path.join(self.sounds, name.replace("_", "-") + ".wav"))
                         for name in ("chime", "low_battery", "hello")) + "\n"

    def test_installed_files(self):
        self.assertEqual(tree(self.prefix), [
            "bin/quendrel-cli",
            "include/quendrel/avr_player.h",
            "include/quendrel/ima_adpcm.h",
            "include/quendrel/qoa.h",
            "lib/cmake/Quendrel/QuendrelConfig.cmake",
            "lib/cmake/Quendrel/QuendrelConfigVersion.cmake",
            "lib/cmake/Quendrel/QuendrelLimits.cmake",
            "lib/cmake/Quendrel/QuendrelSounds.cmake",
            "lib/cmake/Quendrel/QuendrelTargets-release.cmake",
            "lib/cmake/Quendrel/QuendrelTargets.cmake",
            "share/doc/quendrel/LICENSE",
            "share/doc/quendrel/README.md",
            *("share/doc/quendrel/docs/" + name for name in sorted(os.listdir(os.path.join(SOURCE, "docs")))),
            "share/man/man1/quendrel-cli.1",
            # The web page, where the build was given it (scripts/package gives it).
            *(["share/quendrel/quendrel-web.html"] if os.environ.get("QUENDREL_WEB_PAGE") else []),
        ])
        self.assertEqual(run([os.path.join(self.prefix, "bin", "quendrel-cli"), "--version"]),
                         "Quendrel %s\n" % VERSION)

    def test_man_page_says_what_help_says(self):
        page = run(["groff", "-man", "-Tascii", "-P-cbou", "-rLL=2000n",
                    os.path.join(self.prefix, "share", "man", "man1", "quendrel-cli.1")])
        help_text = run([os.path.join(self.prefix, "bin", "quendrel-cli"), "--help"])
        # Word for word, but for the man page's own headings.
        lines = [line[:-1] if re.match(r"^  \S.*:$", line) else line for line in help_text.splitlines()[1:]]
        expected = " ".join(" ".join(lines).split())
        expected = expected.replace(" -o, --output", " OPTIONS -o, --output", 1).replace("Exit status:", "EXIT STATUS")
        self.assertIn("DESCRIPTION " + expected, " ".join(page.split()))
        self.assertIn("Quendrel %s" % VERSION, page)

    def test_example_with_find_package_and_its_rebuilds(self):
        build = os.path.join(self.folder, "find-package")
        configure_example("sound-board", build, self.sounds, "-DCMAKE_PREFIX_PATH=" + self.prefix)
        program = os.path.join(build, "sound_board")
        self.assertEqual(run([program]), self.expected_report())
        # Built, nothing is left to do...
        self.assertIn("no work to do", run(["ninja", "-C", build, "-n"]))
        # ...a touched sound remakes its own header and what includes it...
        chime = os.path.join(self.sounds, "chime.wav")
        later = time.time() + 5
        os.utime(chime, (later, later))
        steps = run(["ninja", "-C", build, "-v"])
        self.assertEqual([os.path.basename(h) for h in re.findall(r"--firmware .*-o (\S+)", steps)], ["chime.h"])
        self.assertEqual([os.path.basename(c) for c in re.findall(r" -c (\S+)", steps)], ["chime.c"])
        # ...and a sound that is no WAV fails the build with the CLI's words.
        low = os.path.join(self.sounds, "low-battery.wav")
        shutil.copy(low, low + ".kept")
        self.addCleanup(os.replace, low + ".kept", low)
        with open(low, "wb") as f:
            f.write(b"this is no WAV at all")
        failure = run(["cmake", "--build", build], expect_failure=True)
        self.assertIn("quendrel-cli: %s: not a RIFF/WAVE file" % low, failure)

    def test_bad_calls_stop_the_configure(self):
        chime = os.path.join(self.sounds, "chime.wav")
        hello = os.path.join(self.sounds, "hello.wav")
        cases = [
            ("SOUNDS %s/missing.wav" % self.sounds, 'sound "%s/missing.wav" not found' % self.sounds),
            ("SOUNDS %s LOUDNESS 3" % chime, 'unknown argument "LOUDNESS"'),
            ("SOUNDS %s ALIGN 6" % chime, 'ALIGN "6" is not a power of two from 1 to 4096'),
            ("SOUNDS %s ALIGN 3" % chime, 'ALIGN "3" is not a power of two from 1 to 4096'),
            ("SOUNDS %s ALIGN 8192" % chime, 'ALIGN "8192" is not a power of two from 1 to 4096'),
            ("SOUNDS %s ALIGN 0" % chime, 'ALIGN "0" is not a power of two from 1 to 4096'),
            ("SOUNDS %s RATE 100" % chime, 'RATE "100" is not a rate from 1000 to 384000 Hz'),
            ("SOUNDS %s SAMPLE s8" % chime,
             'SAMPLE "s8" is not one of u8, s16, s24, s32, f32, ulaw, alaw, ima-adpcm, qoa'),
            ("SOUNDS %s SAMPLE ima-adpcm BLOCK_ALIGN 258" % chime, 'BLOCK_ALIGN "258" is not a multiple of 4 from 8 to 8192'),
            ("SOUNDS %s SAMPLE ima-adpcm BLOCK_ALIGN 4" % chime, 'BLOCK_ALIGN "4" is not a multiple of 4 from 8 to 8192'),
            ("SOUNDS %s SAMPLE ima-adpcm BLOCK_ALIGN 8196" % chime,
             'BLOCK_ALIGN "8196" is not a multiple of 4 from 8 to 8192'),
            ("SOUNDS %s SAMPLE ima-adpcm BLOCK_ALIGN big" % chime, 'BLOCK_ALIGN "big" is not a multiple of 4'),
            ("SOUNDS %s SAMPLE qoa BLOCK_ALIGN 256" % chime, "BLOCK_ALIGN needs SAMPLE ima-adpcm"),
            ("SOUNDS %s BLOCK_ALIGN 256" % chime, "BLOCK_ALIGN needs SAMPLE ima-adpcm"),
            ("SOUNDS %s SAMPLE ima-adpcm CHANNELS 2 BLOCK_ALIGN 260" % chime,
             'BLOCK_ALIGN "260" does not fit CHANNELS 2'),
            ("SOUNDS %s SAMPLE ima-adpcm CHANNELS 2 BLOCK_ALIGN 8" % chime, 'BLOCK_ALIGN "8" does not fit CHANNELS 2'),
            ("SOUNDS %s %s HEADER ../out.h" % (chime, hello), 'HEADER "../out.h" must be a path inside'),
            ("SOUNDS %s HEADER" % chime, "HEADER needs a value"),
            ("SOUNDS %s)\nquendrel_add_sounds(app SOUNDS %s" % (chime, chime),
             "another call made chime.h for this target already"),
        ]
        for call, message in cases:
            with self.subTest(call=call[-30:]):
                project = os.path.join(self.folder, "bad-call")
                shutil.rmtree(project, ignore_errors=True)
                os.makedirs(project)
                with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
                    f.write("cmake_minimum_required(VERSION 3.25)\nproject(bad C)\nfind_package(Quendrel 1.0 REQUIRED)\n"
                            "add_executable(app main.c)\nquendrel_add_sounds(app %s)\n" % call)
                output = run(["cmake", "-S", project, "-B", os.path.join(project, "build"), "-G", "Ninja",
                              "-DCMAKE_PREFIX_PATH=" + self.prefix], expect_failure=True)
                self.assertIn("quendrel_add_sounds(app): " + message, " ".join(output.split()))

    def test_codecs_through_the_function(self):
        # SAMPLE and BLOCK_ALIGN reach the CLI: the constants say what was made.
        chime = os.path.join(self.sounds, "chime.wav")
        hello = os.path.join(self.sounds, "hello.wav")
        cases = [
            # keywords, header, the sound's name, (format, bits, block align, frames per block)
            ("SAMPLE ima-adpcm", "ima_default.h", 256, 4),
            ("SAMPLE ima-adpcm BLOCK_ALIGN 512 CHANNELS 1", "ima_512.h", 512, 4),
            ("SAMPLE ima-adpcm BLOCK_ALIGN 64 CHANNELS 2", "ima_stereo.h", 64, 4),
            ("SAMPLE qoa RATE 16000", "qoa.h", None, 3),
        ]
        project = os.path.join(self.folder, "codecs")
        os.makedirs(project)
        calls = "".join("quendrel_add_sounds(app SOUNDS %s %s HEADER %s %s)\n" % (chime, hello, header, keywords)
                        for keywords, header, _, _ in cases)
        with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.25)\nproject(codecs C)\nfind_package(Quendrel 1.0 REQUIRED)\n"
                    "add_executable(app main.c ima.c qoa.c)\n"
                    "target_link_libraries(app PRIVATE Quendrel::decoders)\n" + calls)
        # The firmware's decoders from the package play what the function made:
        # each prints the frames it decoded.
        with open(os.path.join(project, "ima.c"), "w") as f:
            f.write("#include <quendrel/ima_adpcm.h>\n#include \"ima_default.h\"\n"
                    "uint32_t ima_frames(void) {\n    quendrel_ima_adpcm s;\n    int16_t out[64];\n"
                    "    uint32_t n, total = 0;\n"
                    "    if (quendrel_ima_adpcm_init(&s, chime, CHIME_LENGTH, CHIME_CHANNELS, CHIME_BLOCK_ALIGN,"
                    " CHIME_FRAMES) != 0) return 0;\n"
                    "    while ((n = quendrel_ima_adpcm_read(&s, out, 64 / CHIME_CHANNELS)) > 0) total += n;\n"
                    "    return total;\n}\n")
        with open(os.path.join(project, "qoa.c"), "w") as f:
            f.write("#include <quendrel/qoa.h>\n#include \"qoa.h\"\n"
                    "uint32_t qoa_frames(void) {\n    quendrel_qoa q;\n    int16_t out[64];\n"
                    "    uint32_t n, total = 0;\n"
                    "    if (quendrel_qoa_init(&q, chime, CHIME_LENGTH) != 0) return 0;\n"
                    "    while ((n = quendrel_qoa_read(&q, out, 64 / q.channels)) > 0) total += n;\n"
                    "    return total;\n}\n")
        with open(os.path.join(project, "main.c"), "w") as f:
            f.write("#include <stdint.h>\n#include <stdio.h>\nuint32_t ima_frames(void);\nuint32_t qoa_frames(void);\n"
                    "int main(void) {\n    printf(\"%lu %lu\\n\", (unsigned long)ima_frames(),"
                    " (unsigned long)qoa_frames());\n    return 0;\n}\n")
        build = os.path.join(project, "build")
        run(["cmake", "-S", project, "-B", build, "-G", "Ninja", "-DCMAKE_PREFIX_PATH=" + self.prefix])
        run(["cmake", "--build", build])
        frames = {}
        for header in ("ima_default.h", "qoa.h"):
            with open(os.path.join(build, "quendrel", "app", header), "rb") as f:
                frames[header] = read_firmware_header(f.read())[0]["CHIME_FRAMES"]
        self.assertEqual(run([os.path.join(build, "app")]), "%d %d\n" % (frames["ima_default.h"], frames["qoa.h"]))
        for keywords, header, align, bits in cases:
            with self.subTest(keywords=keywords):
                with open(os.path.join(build, "quendrel", "app", header), "rb") as f:
                    constants, arrays = read_firmware_header(f.read())
                channels = constants["CHIME_CHANNELS"]
                if align is None:
                    self.assertEqual(constants["CHIME_FORMAT"], 0x514F)
                    self.assertEqual(constants["CHIME_FRAMES_PER_BLOCK"], 5120)
                    self.assertEqual(arrays["chime"][:4], b"qoaf")
                else:
                    self.assertEqual(constants["CHIME_FORMAT"], 0x11)
                    self.assertEqual(constants["CHIME_BLOCK_ALIGN"], align * (channels if "CHANNELS" not in keywords
                                                                              else 1))
                    self.assertEqual(constants["CHIME_FRAMES_PER_BLOCK"],
                                     2 * (constants["CHIME_BLOCK_ALIGN"] // channels - 4) + 1)
                    self.assertEqual(len(arrays["chime"]) % constants["CHIME_BLOCK_ALIGN"], 0)
                if "CHANNELS 2" in keywords:
                    self.assertEqual(channels, 2)
                self.assertEqual(constants["CHIME_BITS_PER_SAMPLE"], bits)

    def test_good_calls_configure(self):
        chime = os.path.join(self.sounds, "chime.wav")
        for call in ("SOUNDS %s ALIGN 1" % chime, "SOUNDS %s ALIGN 4096" % chime):
            with self.subTest(call=call[-30:]):
                project = self.project("good-call", "add_executable(app main.c)\nquendrel_add_sounds(app %s)\n" % call)
                run(["cmake", "-S", project, "-B", os.path.join(project, "build"), "-G", "Ninja",
                     "-DCMAKE_PREFIX_PATH=" + self.prefix])

    def test_a_table_of_one_sound(self):
        # A sound board starts with one sound: TABLE makes its table of one,
        # in <name>.h, each record as the sound's constants give it.
        chime = os.path.join(self.sounds, "chime.wav")
        project = self.project("one", "add_executable(app main.c)\nquendrel_add_sounds(app SOUNDS %s TABLE all)\n"
                                      % chime,
                               main='#include <stdio.h>\n#include "all.h"\nint main(void) {\n'
                                    '    printf("%u %d\\n", (unsigned)all_count, all[0].data == chime &&'
                                    ' all[0].length == CHIME_LENGTH && all[0].sample_rate == CHIME_SAMPLE_RATE &&'
                                    ' all[0].frames == CHIME_FRAMES && all[0].channels == CHIME_CHANNELS &&'
                                    ' all[0].bits_per_sample == CHIME_BITS_PER_SAMPLE && all[0].format == CHIME_FORMAT'
                                    ' && all[0].block_align == CHIME_BLOCK_ALIGN);\n    return 0;\n}\n')
        build = os.path.join(project, "build")
        run(["cmake", "-S", project, "-B", build, "-G", "Ninja", "-DCMAKE_PREFIX_PATH=" + self.prefix])
        run(["cmake", "--build", build])
        self.assertEqual(run([os.path.join(build, "app")]), "1 1\n")
        with open(os.path.join(build, "quendrel", "app", "all.h"), "rb") as f:
            constants, arrays = read_firmware_header(f.read())
        wav = read_wav(chime)
        self.assertEqual((arrays["chime"], constants["CHIME_SAMPLE_RATE"], constants["CHIME_CHANNELS"]),
                         (wav.data, wav.rate, wav.channels))

    def test_far_sounds_through_the_function(self):
        # FAR is --far: the sound's bytes as assembler data for a Mega. The
        # header compiles only for such a chip, so the build makes it and the
        # test reads it back.
        chime = os.path.join(self.sounds, "chime.wav")
        project = self.project("far", "add_executable(app main.c)\nquendrel_add_sounds(app SOUNDS %s FAR)\n"
                                      % chime)
        build = os.path.join(project, "build")
        run(["cmake", "-S", project, "-B", build, "-G", "Ninja", "-DCMAKE_PREFIX_PATH=" + self.prefix])
        run(["cmake", "--build", build])
        with open(os.path.join(build, "quendrel", "app", "chime.h"), "rb") as f:
            text = f.read()
        self.assertIn(b"extern const struct quendrel_sound_far chime_sound", text)
        self.assertEqual(read_firmware_header(text)[1]["chime"], read_wav(chime).data)

    def test_new_cli_remakes_every_header(self):
        # Sounds of this test's own, whose times no other test moves.
        sounds = os.path.join(self.folder, "new-cli-sounds")
        shutil.copytree(self.sounds, sounds, copy_function=shutil.copy)
        build = os.path.join(self.folder, "new-cli")
        configure_example("sound-board", build, sounds, "-DCMAKE_PREFIX_PATH=" + self.prefix)
        self.assertIn("no work to do", run(["ninja", "-C", build, "-n"]))
        # The file Quendrel::cli names, as a new install leaves it.
        cli = os.path.join(self.prefix, "bin", "quendrel-cli")
        kept = os.stat(cli)
        self.addCleanup(os.utime, cli, ns=(kept.st_atime_ns, kept.st_mtime_ns))
        later = time.time() + 5
        os.utime(cli, (later, later))
        steps = run(["ninja", "-C", build, "-v"])
        self.assertEqual(sorted(os.path.basename(h) for h in re.findall(r"--firmware .*-o (\S+)", steps)),
                         ["chime.h", "prompts.h"])
        self.assertEqual(run([os.path.join(build, "sound_board")]), self.expected_report())

    def test_a_thousand_sounds_in_one_header_with_few_descriptors(self):
        # 1000 sounds in one call: one command of them all, longer than the
        # 128 KiB a single argument may have on Linux (sh -c COMMAND), and one
        # CLI that must convert them without holding every file open.
        many = os.path.join(self.folder, "many-sounds-in-a-folder-with-a-long-name-" + "x" * 100)
        os.makedirs(many)
        self.assertGreater(1000 * len(os.path.join(many, "sound-0000.wav ")), 128 * 1024)
        for number in range(1000):
            with open(os.path.join(many, "sound-%04d.wav" % number), "wb") as f:
                f.write(make_wav(number.to_bytes(2, "little")))
        sounds = "".join("\n  ${SOUNDS_DIR}/sound-%04d.wav" % number for number in range(1000))
        project = self.project("many", "add_executable(app main.c)\nquendrel_add_sounds(app SOUNDS%s\n"
                                       "  HEADER all.h TABLE all)\n" % sounds,
                               main='#include <stdio.h>\n#include "all.h"\nint main(void) {\n'
                                    '    unsigned long sum = 0;\n'
                                    '    for (unsigned i = 0; i < all_count; ++i) sum += all[i].data[0] | all[i].data[1] << 8;\n'
                                    '    printf("%u %lu\\n", (unsigned)all_count, sum);\n    return 0;\n}\n')
        build = os.path.join(project, "build")
        run(["cmake", "-S", project, "-B", build, "-G", "Ninja", "-DCMAKE_PREFIX_PATH=" + self.prefix,
             "-DSOUNDS_DIR=" + many])
        result = subprocess.run(["cmake", "--build", build], capture_output=True, text=True, timeout=600,
                                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (64, 64)))
        # Expected to pass once the CLI converts FILEs one after the other;
        # until then it stops at the 60-odd-th file ("cannot be opened",
        # "Too many open files").
        self.assertEqual(result.returncode, 0, (result.stdout + result.stderr)[:3000])
        self.assertEqual(run([os.path.join(build, "app")]), "1000 %d\n" % sum(range(1000)))

    def project(self, name, calls, main="int main(void) { return 0; }\n"):
        project = os.path.join(self.folder, name)
        shutil.rmtree(project, ignore_errors=True)
        os.makedirs(project)
        with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.25)\nproject(%s C)\nfind_package(Quendrel 1.0 REQUIRED)\n%s"
                    % (name.replace("-", "_"), calls))
        with open(os.path.join(project, "main.c"), "w") as f:
            f.write(main)
        return project

    def test_example_with_add_subdirectory(self):
        build = os.path.join(self.folder, "add-subdirectory")
        configure_example("sound-board", build, self.sounds, "-DQUENDREL_SOURCE_DIR=" + SOURCE)
        self.assertEqual(run([os.path.join(build, "sound_board")]), self.expected_report())

    def test_cortex_m4_example(self):
        if not shutil.which("arm-none-eabi-gcc"):
            self.skipTest("arm-none-eabi-gcc is not installed (scripts/install-deps)")
        toolchain = os.path.join(EXAMPLES, "cortex-m4", "arm-none-eabi.cmake")
        for how, option in (("find_package", "-DCMAKE_PREFIX_PATH=" + self.prefix),
                            ("add_subdirectory", "-DQUENDREL_SOURCE_DIR=" + SOURCE)):
            with self.subTest(how=how):
                build = os.path.join(self.folder, "cortex-m4-" + how)
                configure_example("cortex-m4", build, self.sounds, "-DCMAKE_TOOLCHAIN_FILE=" + toolchain, option)
                self.check_placement(os.path.join(build, "firmware.elf"))

    def check_placement(self, elf):
        sections = {}
        for line in run(["arm-none-eabi-objdump", "-h", elf]).splitlines():
            fields = line.split()
            if len(fields) >= 7 and fields[0].isdigit():
                sections[fields[1]] = (int(fields[3], 16), int(fields[2], 16))
        symbols = {}
        for line in run(["arm-none-eabi-nm", "-S", elf]).splitlines():
            fields = line.split()
            if len(fields) == 4:
                symbols[fields[3]] = (int(fields[0], 16), int(fields[1], 16))
        # hello was made 8 kHz 8-bit on the way: its header says how long.
        hello = os.path.join(self.sounds, "hello.wav")
        with open(os.path.join(os.path.dirname(elf), "quendrel", "firmware.elf", "hello.h"), "rb") as f:
            constants, arrays = read_firmware_header(f.read())
        self.assertEqual((constants["HELLO_SAMPLE_RATE"], constants["HELLO_BITS_PER_SAMPLE"]), (8000, 8))
        source = read_wav(hello)
        self.assertLessEqual(abs(constants["HELLO_FRAMES"] - len(source.data) // source.block_align * 8000 // source.rate),
                             4096)
        lengths = {name: len(read_wav(os.path.join(self.sounds, name.replace("_", "-") + ".wav")).data)
                   for name in ("chime", "low_battery")}
        lengths["hello"] = constants["HELLO_LENGTH"]
        for name, section, alignment in (("chime", ".rodata", 8), ("low_battery", ".rodata", 8),
                                         ("hello", ".ext_flash", 1)):
            address, size = symbols[name]
            start, length = sections[section]
            self.assertEqual(size, lengths[name], name)
            self.assertTrue(start <= address and address + size <= start + length, name)
            self.assertEqual(address % alignment, 0, name)
        self.assertLess(sections[".rodata"][0], 0x08100000)  # in the flash of the linker script
        self.assertEqual(sections[".ext_flash"][0], 0x90000000)


if __name__ == "__main__":
    unittest.main()

"""The decoders on microcontrollers: examples/avr-decode on an ATmega328P
under simavr, reading the sounds from PROGMEM, and
examples/cortex-m4-decode on a Cortex-M4 under QEMU (mps2-an386), writing
the samples to the host by semihosting. Their output must be what sox and
qoa-format decode from those tools' own arrays, and what the decoders give
on this machine for the arrays quendrel-cli writes: the AVR prints checksums
(FNV-1a of the 16-bit little-endian samples), the Cortex-M4 writes the
samples."""

import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

import references as ref

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "codecs"))
from codec_files import ima_wav  # noqa: E402
from firmware_header import read_firmware_header  # noqa: E402

CLI = os.environ["QUENDREL_CLI"]
DECODE_FILE = os.environ["QUENDREL_DECODE_FILE"]

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
INCLUDE = os.path.join(ROOT, "include")
IMA_SEEK_FRAME = 700  # inside the second block
QOA_SEEK_FRAME = 5200  # inside the second QOA frame


class Sounds:
    """The sounds a firmware decodes, as sounds.h: `ima` and `qoa` with their
    constants and the frames to seek to, and what each must decode to.

    "tools": a stereo IMA ADPCM sound by sox and a stereo QOA sound of two
    frames by qoa-format, expected as those tools decode them. "ours": the
    same sources through quendrel-cli --firmware --sample ima-adpcm and qoa
    (with `attribute`, PROGMEM on the AVR), expected as the decoders decode
    those arrays on this machine."""

    def __init__(self, folder, made_by, attribute=None):
        self.folder = folder
        source = os.path.join(folder, "ima.wav")
        ref.write_wav(source, 3001, 2, seed=5)
        pcm = struct.pack("<%dh" % (5400 * 2), *ref.samples(5400, 2, 9))
        with wave.open(os.path.join(folder, "qoa.wav"), "wb") as w:
            w.setnchannels(2)
            w.setsampwidth(2)
            w.setframerate(16000)
            w.writeframes(pcm)
        sounds = os.path.join(folder, "sounds.h")
        if made_by == "tools":
            ima = os.path.join(folder, "ima-sox.wav")
            ref.sox_encode(source, ima)
            channels, block_align, frames, data = ref.ima_chunks(ima)
            self.ima = ref.sox_decode(ima)[:frames * channels * 2]
            qoa = os.path.join(folder, "sound.qoa")
            ref.qoa_encode(pcm, 2, 16000, qoa, folder)
            self.qoa = ref.qoa_decode(qoa, folder)
            with open(qoa, "rb") as f:
                qoa_bytes = f.read()
            with open(sounds, "w") as f:
                f.write("#include <stdint.h>\n")
                for name, value in (("IMA_CHANNELS", channels), ("IMA_BLOCK_ALIGN", block_align),
                                    ("IMA_FRAMES", frames)):
                    f.write("#define %s %dul\n" % (name, value))
                f.write(ref.c_array("ima", data))
                f.write(ref.c_array("qoa", qoa_bytes))
        else:
            extra = ["--attribute", attribute] if attribute else []
            for name, sample in (("ima", "ima-adpcm"), ("qoa", "qoa")):
                ref.run([CLI, "--firmware", "--sample", sample, *extra, "-o", os.path.join(folder, name + ".h"),
                         os.path.join(folder, name + ".wav")])
                # The header a firmware compiles, read here for the host's decode.
                with open(os.path.join(folder, name + ".h"), "rb") as f:
                    constants, arrays = read_firmware_header(f.read())
                if name == "ima":
                    channels = constants["IMA_CHANNELS"]
                    coded = os.path.join(folder, "ours-ima.wav")
                    with open(coded, "wb") as f:
                        f.write(ima_wav(arrays["ima"], constants, "ima"))
                else:
                    coded = os.path.join(folder, "ours.qoa")
                    with open(coded, "wb") as f:
                        f.write(arrays["qoa"])
                setattr(self, name, ref.run([DECODE_FILE, name, coded]))
            with open(sounds, "w") as f:
                f.write('#include "ima.h"\n#include "qoa.h"\n')
        with open(sounds, "a") as f:
            f.write("#define IMA_SEEK_FRAME %dul\n#define QOA_SEEK_FRAME %dul\n" % (IMA_SEEK_FRAME, QOA_SEEK_FRAME))
        self.seeks = {"ima": IMA_SEEK_FRAME * channels * 2, "qoa": QOA_SEEK_FRAME * 2 * 2}

    def expected(self):
        """The four outputs, by name."""
        return {"ima": self.ima, "ima-seek": self.ima[self.seeks["ima"]:],
                "qoa": self.qoa, "qoa-seek": self.qoa[self.seeks["qoa"]:]}


def needs(*programs):
    lacking = ref.missing(*programs)
    return unittest.skipIf(lacking, "%s not installed" % ", ".join(lacking))


class FirmwareCase(unittest.TestCase):
    attribute = None  # for the arrays quendrel-cli writes
    @classmethod
    def setUpClass(cls):
        if ref.missing("sox", "node"):
            raise unittest.SkipTest("sox or node is missing (scripts/install-deps installs them)")
        ref.qoa_format.node_modules()  # fails at once, with npm's reason, where the package could not be had
        cls.temp = tempfile.TemporaryDirectory()
        cls.made = {}
        for made_by in ("tools", "ours"):
            folder = os.path.join(cls.temp.name, made_by)
            os.makedirs(folder)
            cls.made[made_by] = Sounds(folder, made_by, cls.attribute if made_by == "ours" else None)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()


@needs("avr-gcc", "avr-nm", "simavr")
class AvrTest(FirmwareCase):
    attribute = "PROGMEM"

    def build(self, sounds, source, *flags):
        elf = os.path.join(sounds.folder, os.path.basename(source) + ".elf")
        ref.run(["avr-gcc", "-mmcu=atmega328p", *flags, "-I", INCLUDE, "-I", sounds.folder,
                 "-I", os.path.join(ROOT, "examples"), source, "-o", elf])
        return elf

    def checksums(self, elf):
        result = subprocess.run(["simavr", "-m", "atmega328p", "-f", "16000000", elf], capture_output=True,
                                timeout=300)
        # simavr prints each line the UART sends, coloured.
        text = re.sub(r"\x1b\[[0-9;]*m", "", (result.stdout + result.stderr).decode(errors="replace"))
        return dict(re.findall(r"^(ima|ima-seek|qoa|qoa-seek) ([0-9a-f]{8})", text, re.M)), text

    def test_the_avr_decodes_what_the_host_decodes(self):
        for made_by, sounds in self.made.items():
            expected = {name: "%08x" % ref.fnv1a(pcm) for name, pcm in sounds.expected().items()}
            # A program with an IMA ADPCM step table of its own, equal to the
            # decoder's, built with -Os alone: GCC may fold the two into one.
            programs = {"example": (os.path.join(ROOT, "examples", "avr-decode", "main.c"),
                                    ["-std=c99", "-Os", "-Wall", "-Wextra", "-Werror"]),
                        "own step table": (os.path.join(HERE, "own_step_table.c"), ["-Os"])}
            for program, (source, flags) in programs.items():
                with self.subTest(made_by=made_by, program=program):
                    printed, text = self.checksums(self.build(sounds, source, *flags))
                    self.assertEqual(printed, expected, text)
                    if program == "own step table":
                        self.assertIn("own-steps ok", text)

    def test_the_decoders_tables_take_no_ram(self):
        # Both decoders' tables in flash, read with pgm_read_*: nothing of
        # theirs in .data (copied to RAM at start-up) or .bss.
        sounds = self.made["ours"]
        elf = self.build(sounds, os.path.join(ROOT, "examples", "avr-decode", "main.c"), "-std=c99", "-Os")
        symbols = [line.split() for line in ref.run(["avr-nm", elf]).decode().splitlines()]
        theirs = {fields[2]: fields[1] for fields in symbols if len(fields) == 3 and fields[2].startswith("quendrel_")}
        self.assertIn("quendrel_ima_adpcm__differences", theirs)
        self.assertIn("quendrel_qoa__dequantized", theirs)
        for name, kind in theirs.items():
            with self.subTest(name):
                self.assertIn(kind, "tT", "%s is in %s" % (name, {"d": ".data", "b": ".bss"}.get(kind.lower(), kind)))


@needs("arm-none-eabi-gcc", "qemu-system-arm")
class CortexM4Test(FirmwareCase):
    def test_the_cortex_m4_writes_what_the_host_decodes(self):
        example = os.path.join(ROOT, "examples", "cortex-m4-decode")
        for made_by, sounds in self.made.items():
            elf = os.path.join(sounds.folder, "cortex-m4-decode.elf")
            ref.run(["arm-none-eabi-gcc", "-mcpu=cortex-m4", "-mthumb", "-Os", "-std=c99", "-ffreestanding", "-Wall",
                     "-Wextra", "-Wpedantic", "-Werror", "-nostdlib", "-I", INCLUDE, "-I", sounds.folder,
                     "-T", os.path.join(example, "mps2-an386.ld"), os.path.join(example, "startup.c"),
                     os.path.join(example, "main.c"), "-lgcc", "-o", elf])
            run = os.path.join(sounds.folder, "run")
            os.makedirs(run)
            ref.run(["qemu-system-arm", "-M", "mps2-an386", "-cpu", "cortex-m4", "-nographic", "-monitor", "none",
                     "-semihosting-config", "enable=on,target=native", "-kernel", elf], cwd=run)
            for name, pcm in sounds.expected().items():
                with self.subTest(made_by=made_by, output=name):
                    with open(os.path.join(run, name + ".raw"), "rb") as f:
                        self.assertEqual(f.read(), pcm)


if __name__ == "__main__":
    unittest.main()

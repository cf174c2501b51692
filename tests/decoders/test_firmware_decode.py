"""The decoders on microcontrollers: examples/avr-decode on an ATmega328P
under simavr, reading the sounds from PROGMEM, and
examples/cortex-m4-decode on a Cortex-M4 under QEMU (mps2-an386), writing
the samples to the host by semihosting. Their output must be what sox and
qoa-format decode from the same bytes: the AVR prints checksums (FNV-1a of
the 16-bit little-endian samples), the Cortex-M4 writes the samples."""

import os
import re
import struct
import subprocess
import tempfile
import unittest

import references as ref

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
INCLUDE = os.path.join(ROOT, "include")
IMA_SEEK_FRAME = 700  # inside the second block
QOA_SEEK_FRAME = 5200  # inside the second QOA frame


class Sounds:
    """A stereo IMA ADPCM sound by sox and a stereo QOA sound of two frames
    by qoa-format, as sounds.h for the firmware, and what the tools decode."""

    def __init__(self, folder):
        self.folder = folder
        source = os.path.join(folder, "source.wav")
        ref.write_wav(source, 3001, 2, seed=5)
        ima = os.path.join(folder, "ima.wav")
        ref.sox_encode(source, ima)
        channels, block_align, frames, data = ref.ima_chunks(ima)
        self.ima = ref.sox_decode(ima)[:frames * channels * 2]
        pcm = struct.pack("<%dh" % (5400 * 2), *ref.samples(5400, 2, 9))
        qoa = os.path.join(folder, "sound.qoa")
        ref.qoa_encode(pcm, 2, 16000, qoa, folder)
        self.qoa = ref.qoa_decode(qoa, folder)
        with open(qoa, "rb") as f:
            qoa_bytes = f.read()
        self.seeks = {"ima": IMA_SEEK_FRAME * channels * 2, "qoa": QOA_SEEK_FRAME * 2 * 2}
        with open(os.path.join(folder, "sounds.h"), "w") as f:
            f.write("#include <stdint.h>\n")
            for name, value in (("IMA_CHANNELS", channels), ("IMA_BLOCK_ALIGN", block_align),
                                ("IMA_FRAMES", frames), ("IMA_SEEK_FRAME", IMA_SEEK_FRAME),
                                ("QOA_SEEK_FRAME", QOA_SEEK_FRAME)):
                f.write("#define %s %dul\n" % (name, value))
            f.write(ref.c_array("ima_data", data))
            f.write(ref.c_array("qoa_data", qoa_bytes))

    def expected(self):
        """The four outputs, by name."""
        return {"ima": self.ima, "ima-seek": self.ima[self.seeks["ima"]:],
                "qoa": self.qoa, "qoa-seek": self.qoa[self.seeks["qoa"]:]}


def needs(*programs):
    lacking = ref.missing(*programs)
    return unittest.skipIf(lacking, "%s not installed" % ", ".join(lacking))


class FirmwareCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if ref.missing("sox", "node") or not ref.qoa_format_installed():
            raise unittest.SkipTest("sox, node or qoa-format (the decoders_qoa_format fixture) is missing")
        cls.temp = tempfile.TemporaryDirectory()
        cls.sounds = Sounds(cls.temp.name)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()


@needs("avr-gcc", "simavr")
class AvrTest(FirmwareCase):
    def test_the_avr_decodes_what_the_tools_decode(self):
        elf = os.path.join(self.temp.name, "avr-decode.elf")
        ref.run(["avr-gcc", "-mmcu=atmega328p", "-std=c99", "-Os", "-Wall", "-Wextra", "-Werror",
                 "-I", INCLUDE, "-I", self.temp.name, os.path.join(ROOT, "examples", "avr-decode", "main.c"),
                 "-o", elf])
        result = subprocess.run(["simavr", "-m", "atmega328p", "-f", "16000000", elf], capture_output=True,
                                timeout=300)
        # simavr prints each line the UART sends, coloured.
        text = re.sub(r"\x1b\[[0-9;]*m", "", (result.stdout + result.stderr).decode(errors="replace"))
        printed = dict(re.findall(r"^(ima|ima-seek|qoa|qoa-seek) ([0-9a-f]{8})", text, re.M))
        expected = {name: "%08x" % ref.fnv1a(pcm) for name, pcm in self.sounds.expected().items()}
        self.assertEqual(printed, expected, text)


@needs("arm-none-eabi-gcc", "qemu-system-arm")
class CortexM4Test(FirmwareCase):
    def test_the_cortex_m4_writes_what_the_tools_decode(self):
        example = os.path.join(ROOT, "examples", "cortex-m4-decode")
        elf = os.path.join(self.temp.name, "cortex-m4-decode.elf")
        ref.run(["arm-none-eabi-gcc", "-mcpu=cortex-m4", "-mthumb", "-Os", "-std=c99", "-ffreestanding", "-Wall",
                 "-Wextra", "-Wpedantic", "-Werror", "-nostdlib", "-I", INCLUDE, "-I", self.temp.name,
                 "-T", os.path.join(example, "mps2-an386.ld"), os.path.join(example, "startup.c"),
                 os.path.join(example, "main.c"), "-lgcc", "-o", elf])
        run = os.path.join(self.temp.name, "run")
        os.makedirs(run)
        ref.run(["qemu-system-arm", "-M", "mps2-an386", "-cpu", "cortex-m4", "-nographic", "-monitor", "none",
                 "-semihosting-config", "enable=on,target=native", "-kernel", elf], cwd=run)
        for name, pcm in self.sounds.expected().items():
            with self.subTest(name):
                with open(os.path.join(run, name + ".raw"), "rb") as f:
                    self.assertEqual(f.read(), pcm)


if __name__ == "__main__":
    unittest.main()

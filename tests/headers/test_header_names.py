"""What a program that includes the firmware's headers can see of them.

Every quendrel_/QUENDREL_ name is either documented API (the lists below,
written from each header's top comment) or an internal, which carries two
underscores after its header's prefix (quendrel_qoa__unpack,
QUENDREL_IMA_ADPCM__TABLE). After the headers only their include guards are
left of the internal macros: a macro that builds a table, or one that the
functions' bodies used, is undefined once its header is done with it.

The decoders are compiled by the host's gcc as C99 and g++ as C++11, alone
and after the player's header (which gives only its rules there), and with
the player by avr-gcc for an ATmega328P (the player's only home); in each,
the names come from three places: the preprocessed program's identifiers,
the macros defined after it (-dM), and the object's symbols. The headers'
own #define lines are read too, so that an internal macro that is undefined
at once still has to say it is one."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
INCLUDE = os.path.join(ROOT, "include")
HEADERS = os.path.join(INCLUDE, "quendrel")

# The documented API of each header, from its top comment.
API = {
    "ima_adpcm.h": {
        "QUENDREL_IMA_ADPCM_VERSION", "QUENDREL_IMA_ADPCM_VERSION_MAJOR", "QUENDREL_IMA_ADPCM_VERSION_MINOR",
        "QUENDREL_IMA_ADPCM_VERSION_PATCH",
        "QUENDREL_READ_BYTE",
        "quendrel_ima_adpcm", "quendrel_ima_adpcm_init", "quendrel_ima_adpcm_read", "quendrel_ima_adpcm_seek",
        "quendrel_ima_adpcm_tell", "quendrel_ima_adpcm_damaged",
        "QUENDREL_IMA_ADPCM_OK", "QUENDREL_IMA_ADPCM_INVALID_ARGUMENT", "QUENDREL_IMA_ADPCM_UNSUPPORTED_CHANNELS",
        "QUENDREL_IMA_ADPCM_INVALID_BLOCK_ALIGN", "QUENDREL_IMA_ADPCM_OUT_OF_RANGE", "QUENDREL_IMA_ADPCM_DAMAGED",
        # The block rule, which the CLI and the conversion check with too.
        "QUENDREL_IMA_ADPCM_BLOCK_MULTIPLE_PER_CHANNEL", "QUENDREL_IMA_ADPCM_MIN_BLOCK_PER_CHANNEL",
        "QUENDREL_IMA_ADPCM_MAX_BLOCK", "quendrel_ima_adpcm_block_fits",
        "QUENDREL_IMA_ADPCM_LAST_STEP_INDEX",
        # Where the data lies, which a program reading beyond 16-bit addresses sets.
        "QUENDREL_ADDRESS", "QUENDREL_DATA", "QUENDREL_ADDRESS_OF",
    },
    "qoa.h": {
        "QUENDREL_QOA_VERSION", "QUENDREL_QOA_VERSION_MAJOR", "QUENDREL_QOA_VERSION_MINOR",
        "QUENDREL_QOA_VERSION_PATCH",
        "QUENDREL_READ_BYTE", "QUENDREL_QOA_MAX_CHANNELS",
        "quendrel_qoa", "quendrel_qoa_init", "quendrel_qoa_read", "quendrel_qoa_seek", "quendrel_qoa_tell",
        "quendrel_qoa_damaged",
        "QUENDREL_QOA_OK", "QUENDREL_QOA_NOT_QOA", "QUENDREL_QOA_STREAMING", "QUENDREL_QOA_TOO_MANY_CHANNELS",
        "QUENDREL_QOA_OUT_OF_RANGE", "QUENDREL_QOA_DAMAGED",
        "QUENDREL_ADDRESS", "QUENDREL_DATA", "QUENDREL_ADDRESS_OF",
    },
    "avr_player.h": {
        "QUENDREL_AVR_PLAYER_VERSION", "QUENDREL_AVR_PLAYER_VERSION_MAJOR", "QUENDREL_AVR_PLAYER_VERSION_MINOR",
        "QUENDREL_AVR_PLAYER_VERSION_PATCH",
        "QUENDREL_AVR_PLAYER_IMPLEMENTATION", "QUENDREL_READ_BYTE",
        "quendrel_player_begin", "quendrel_player_end", "quendrel_player_start", "quendrel_player_loop",
        "quendrel_player_volume", "quendrel_player_playing", "quendrel_player_stop_voice", "quendrel_player_pump",
        "quendrel_player_underruns", "quendrel_player_play", "quendrel_player_play_entry", "quendrel_player_stop",
        "QUENDREL_PLAYER_OK", "QUENDREL_PLAYER_NOT_BEGUN", "QUENDREL_PLAYER_BAD_ARGUMENTS",
        "QUENDREL_PLAYER_UNKNOWN_FORMAT", "QUENDREL_PLAYER_WRONG_CHANNELS", "QUENDREL_PLAYER_WRONG_RATE",
        "QUENDREL_PLAYER_BAD_DATA", "QUENDREL_PLAYER_VOICES", "QUENDREL_PLAYER_BUFFER", "QUENDREL_PLAYER_PIECE",
        "QUENDREL_PLAYER_14BIT", "QUENDREL_PLAYER_NO_QOA", "QUENDREL_PLAYER_NO_IMA_ADPCM",
        # A sound table's entry, which the sound headers define too.
        "quendrel_sound_v2", "QUENDREL_SOUND_V2_TYPE", "QUENDREL_FORMAT_QOA",
        # Sounds anywhere in a big chip's flash (quendrel-cli --far), read through 32-bit addresses.
        "quendrel_sound_far", "QUENDREL_SOUND_FAR_TYPE", "QUENDREL_PLAYER_FAR",
        "QUENDREL_ADDRESS", "QUENDREL_DATA", "QUENDREL_ADDRESS_OF",
    },
}
ALL_API = set().union(*API.values())
# An internal: its header's prefix, then two underscores.
INTERNAL = re.compile(r"^(quendrel_(ima_adpcm|qoa|player)|QUENDREL_(IMA_ADPCM|QOA|PLAYER|AVR_PLAYER))__[A-Za-z0-9]")
# The only internal macros a program still sees after the headers: the
# include guards, and the decoders' mark that their QUENDREL_READ_BYTE reads
# RAM, which the player's implementation refuses to follow.
GUARDS = {"QUENDREL_IMA_ADPCM__INCLUDED", "QUENDREL_QOA__INCLUDED", "QUENDREL_AVR_PLAYER__INCLUDED",
          "QUENDREL_AVR_PLAYER__IMPLEMENTED", "QUENDREL_IMA_ADPCM__READS_RAM", "QUENDREL_QOA__READS_RAM"}
NAME = re.compile(r"\b(?:quendrel|QUENDREL)_\w+")

DECODERS = "#include <quendrel/ima_adpcm.h>\n#include <quendrel/qoa.h>\n"
PLAYER = "#define QUENDREL_AVR_PLAYER_IMPLEMENTATION\n#include <quendrel/avr_player.h>\n"
# Elsewhere the player's header gives its rules, which quendrel-cli's previews share.
PLAYER_RULES = "#include <quendrel/avr_player.h>\n" + DECODERS
WARNINGS = ["-Wall", "-Wextra", "-Werror"]
# (what, compiler, flags, source suffix, program)
BUILDS = [
    ("decoders in C99", "gcc", ["-std=c99", "-Wpedantic", "-O2"], ".c", DECODERS),
    ("decoders in C++11", "g++", ["-std=c++11", "-Wpedantic", "-O2"], ".cpp", DECODERS),
    ("player and decoders on an ATmega328P", "avr-gcc", ["-mmcu=atmega328p", "-std=c99", "-Os"], ".c", PLAYER),
    ("player and decoders on an ATmega2560", "avr-gcc", ["-mmcu=atmega2560", "-std=c99", "-Os"], ".c", PLAYER),
    ("player of 14 bits with no decoder on an ATmega328P", "avr-gcc", ["-mmcu=atmega328p", "-std=c99", "-Os"], ".c",
     "#define QUENDREL_PLAYER_14BIT\n#define QUENDREL_PLAYER_NO_QOA\n#define QUENDREL_PLAYER_NO_IMA_ADPCM\n"
     "#define QUENDREL_PLAYER_VOICES 2\n" + PLAYER),
    ("player's rules and decoders in C99", "gcc", ["-std=c99", "-Wpedantic", "-O2"], ".c", PLAYER_RULES),
    ("player's rules and decoders in C++11", "g++", ["-std=c++11", "-Wpedantic", "-O2"], ".cpp", PLAYER_RULES),
]


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError("%s failed:\n%s" % (" ".join(command), result.stderr))
    return result.stdout


def nm_for(compiler):
    return "avr-nm" if compiler == "avr-gcc" else "nm"


class HeaderNamesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="quendrel-header-names-")
        cls.seen = {}  # build: {"identifiers": set, "macros": set, "symbols": set}
        cls.missing = []
        for what, compiler, flags, suffix, program in BUILDS:
            if not shutil.which(compiler) or not shutil.which(nm_for(compiler)):
                cls.missing.append("%s (%s)" % (what, compiler))
                continue
            source = os.path.join(cls.folder.name, what.replace(" ", "-") + suffix)
            with open(source, "w", encoding="utf-8") as f:
                f.write(program)
            base = [compiler, *flags, *WARNINGS, "-I", INCLUDE]
            obj = source + ".o"
            run(base + ["-c", source, "-o", obj])
            preprocessed = run(base + ["-E", "-P", source])
            macros = run(base + ["-E", "-dM", source])
            symbols = run([nm_for(compiler), obj])
            cls.seen[what] = {
                "identifiers": set(NAME.findall(preprocessed)),
                "macros": set(re.findall(r"^#define ((?:quendrel|QUENDREL)_\w+)", macros, re.M)),
                "symbols": set(NAME.findall(symbols)),
            }

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_every_build_ran(self):
        self.assertEqual(self.missing, [], "compilers missing (scripts/install-deps installs them)")

    def test_every_name_is_api_or_internal(self):
        for what, kinds in self.seen.items():
            for kind, names in kinds.items():
                with self.subTest(build=what, names=kind):
                    stray = sorted(n for n in names if n not in ALL_API and not INTERNAL.match(n))
                    self.assertEqual(stray, [], "neither documented API nor marked internal (prefix__name)")

    def test_every_defined_name_is_api_or_internal(self):
        # Also the macros undefined before a program could see them.
        for header in API:
            with open(os.path.join(HEADERS, header), encoding="utf-8") as f:
                defined = set(re.findall(r"^\s*#\s*(?:define|undef)\s+(\w+)", f.read(), re.M))
            with self.subTest(header=header):
                stray = sorted(n for n in defined if NAME.match(n) and n not in ALL_API and not INTERNAL.match(n))
                self.assertEqual(stray, [], "neither documented API nor marked internal (prefix__name)")

    def test_no_internal_macro_is_left_defined(self):
        for what, kinds in self.seen.items():
            with self.subTest(build=what):
                left = sorted(n for n in kinds["macros"] if INTERNAL.match(n) and n not in GUARDS)
                self.assertEqual(left, [], "internal macros defined after the headers: #undef them once used")

    def test_the_api_is_there(self):
        # The lists above name what the headers give, no more.
        seen = set().union(*(names for kinds in self.seen.values() for names in kinds.values()))
        for header, names in API.items():
            with self.subTest(header=header):
                self.assertEqual(sorted(names - seen), [], "in the list, not in the header")

    def test_every_header_is_included(self):
        self.assertEqual(sorted(os.listdir(HEADERS)), sorted(API))


if __name__ == "__main__":
    unittest.main()

"""The Windows zip as a user gets it: its folders and files, programs and
libraries that need nothing but Windows' own DLLs, the licences of what is
inside, its CLI converting from the unpacked folder under Wine, the CLI's
libraries loaded from its own folder only, and the CMake package used by a
firmware project."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

import pefile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "install"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from sounds import make_sounds, report_line  # noqa: E402
from firmware_header import read_firmware_header  # noqa: E402

BUILD = os.environ["QUENDREL_BUILD_DIR"]
VERSION = os.environ["QUENDREL_VERSION"]
WINDOWS = os.environ["QUENDREL_WINDOWS"]  # win32 or win64
LIBRARIES = (os.environ["QUENDREL_SNDFILE_LIBRARY"], os.environ["QUENDREL_SOXR_LIBRARY"])
AUDIO_DIR = os.environ["QUENDREL_WINDOWS_AUDIO_DIR"]
DECOY = os.environ["QUENDREL_DECOY_DLL"]
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# The README's docs go with it, so that its links lead somewhere.
DOCS = sorted(os.listdir(os.path.join(SOURCE, "docs")))
RUN_IN_WINE = os.path.join(SOURCE, "tests", "run-in-wine")
PREFIX = os.path.join(BUILD, "wine-prefix")
MACHINES = {"win32": 0x14C, "win64": 0x8664}
# What every Windows has; the MinGW runtimes (libstdc++, libgcc, winpthread) are not among them.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "comdlg32.dll", "ole32.dll",
               "oleaut32.dll", "shell32.dll", "shlwapi.dll", "advapi32.dll", "msvcrt.dll", "uxtheme.dll",
               "ws2_32.dll"}


def run(command, cwd=None, expect_failure=False, env=None):
    result = subprocess.run(command, capture_output=True, text=True, cwd=cwd, timeout=900, env=env)
    if (result.returncode != 0) != expect_failure:
        raise AssertionError("%s exited %d:\n%s%s" % (" ".join(command), result.returncode, result.stdout,
                                                      result.stderr))
    return result.stdout + result.stderr


def source_packages():
    """The Debian source packages the DLLs were built from."""
    with open(os.path.join(AUDIO_DIR, "sources.txt")) as f:
        return [line.split()[0] for line in f if line.strip() and not line.startswith("recipe")]


class ZipPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="quendrel-zip-")
        subprocess.run(["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.folder],
                       check=True, capture_output=True, timeout=300)
        cls.top = "Quendrel-%s-%s" % (VERSION, WINDOWS)
        cls.zip = zipfile.ZipFile(os.path.join(cls.folder, cls.top + ".zip"))
        # As unzip unpacks it, with the programs' permissions.
        for entry in cls.zip.infolist():
            path = cls.zip.extract(entry, cls.folder)
            mode = entry.external_attr >> 16 & 0o777
            if mode:
                os.chmod(path, mode)
        cls.unpacked = os.path.join(cls.folder, cls.top)
        cls.sounds = os.path.join(cls.folder, "sounds")
        make_sounds(cls.sounds)

    @classmethod
    def tearDownClass(cls):
        cls.zip.close()
        shutil.rmtree(cls.folder)

    def wine(self, program, *arguments, cwd=None, env=None):
        return subprocess.run([RUN_IN_WINE, WINDOWS, PREFIX, program, *arguments], capture_output=True,
                              timeout=600, cwd=cwd, env=env)

    def test_files(self):
        files = [name[len(self.top) + 1:] for name in self.zip.namelist() if not name.endswith("/")]
        licences = [name for name in files if name.startswith("licenses/")]
        self.assertEqual(sorted(set(files) - set(licences)), sorted([
            "README.md", "LICENSE", *("docs/" + name for name in DOCS),
            "bin/Quendrel.exe", "bin/quendrel-cli.exe", "bin/" + LIBRARIES[0], "bin/" + LIBRARIES[1],
            "include/quendrel/avr_player.h", "include/quendrel/ima_adpcm.h", "include/quendrel/qoa.h",
            "lib/cmake/Quendrel/QuendrelConfig.cmake", "lib/cmake/Quendrel/QuendrelConfigVersion.cmake",
            "lib/cmake/Quendrel/QuendrelLimits.cmake",
            "lib/cmake/Quendrel/QuendrelSounds.cmake", "lib/cmake/Quendrel/QuendrelTargets.cmake",
            "lib/cmake/Quendrel/QuendrelTargets-release.cmake",
            # The web page, where the build was given it (scripts/package gives it).
            *(["quendrel-web.html"] if os.environ.get("QUENDREL_WEB_PAGE") else [])]))
        # A licence text for each library inside: libsndfile, libsoxr and every codec.
        packages = source_packages()
        for package in ("libsndfile", "libsoxr", "flac", "libogg", "libvorbis", "opus", "mpg123", "lame"):
            self.assertIn(package, packages)
        for package in packages:
            with self.subTest(package=package):
                self.assertTrue([name for name in licences if name.startswith("licenses/%s/" % package)])

    def test_programs_and_libraries_import_only_system_dlls(self):
        for program in ("Quendrel.exe", "quendrel-cli.exe") + LIBRARIES:
            with self.subTest(program=program):
                pe = pefile.PE(data=self.zip.read("%s/bin/%s" % (self.top, program)))
                self.assertEqual(pe.FILE_HEADER.Machine, MACHINES[WINDOWS])
                imports = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
                self.assertLessEqual(imports, SYSTEM_DLLS)
                if program == "Quendrel.exe":
                    # The dialog loads nothing of the CLI's either.
                    self.assertNotIn(b"sndfile", pe.__data__.lower())

    def test_unpacked_cli_converts(self):
        cli = os.path.join(self.unpacked, "bin", "quendrel-cli.exe")
        result = self.wine(cli, "--version")
        self.assertEqual((result.returncode, result.stdout), (0, ("Quendrel %s\n" % VERSION).encode()))
        flac = os.path.join(self.folder, "chime.flac")
        subprocess.run(["sox", os.path.join(self.sounds, "chime.wav"), flac], check=True)
        result = self.wine(cli, "--firmware", "--rate", "8000", "--sample", "qoa", "-o", "-", flac)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        constants, arrays = read_firmware_header(result.stdout)
        self.assertEqual((constants["CHIME_SAMPLE_RATE"], constants["CHIME_FRAMES"], arrays["chime"][:4]),
                         (8000, 1600, b"qoaf"))

    def test_libraries_only_from_the_programs_folder(self):
        """A lone quendrel-cli.exe converts nothing and says which DLL it lacks,
        however many DLLs of those names the current folder and PATH hold; it
        does all the rest."""
        alone = os.path.join(self.folder, "alone")
        work = os.path.join(self.folder, "work")
        on_path = os.path.join(self.folder, "on-path")
        for folder in (alone, work, on_path):
            os.makedirs(folder, exist_ok=True)
        cli = shutil.copy(os.path.join(self.unpacked, "bin", "quendrel-cli.exe"), alone)
        for folder in (work, on_path):
            for library in LIBRARIES:
                shutil.copy(DECOY, os.path.join(folder, library))
        chime = shutil.copy(os.path.join(self.sounds, "chime.wav"), work)
        environment = dict(os.environ, WINEPATH="Z:" + on_path.replace("/", "\\"))
        result = self.wine(cli, "--firmware", "--rate", "8000", "-o", "-", "chime.wav", cwd=work, env=environment)
        self.assertEqual(result.returncode, 1)
        self.assertIn(("cannot load %s from the program's folder" % LIBRARIES[0]).encode(), result.stderr)
        # One line, with Windows' reason for the failed load (Wine's words or
        # Windows': "Module not found", "The specified module could not be
        # found"), without the line end and full stop Windows' text has.
        self.assertRegex(result.stderr.decode(), r"^quendrel-cli: cannot load %s from the program's folder: "
                         r"[^\r\n]*not (be )?found\r\n$" % re.escape(LIBRARIES[0]))
        self.assertEqual(os.listdir(work).count("decoy-loaded") + os.listdir(on_path).count("decoy-loaded"), 0)
        # Without a conversion it needs no library.
        result = self.wine(cli, "--firmware", "-o", "-", chime, cwd=work, env=environment)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        # The decoy is seen where it is loaded: in the program's own folder.
        shutil.copy(DECOY, os.path.join(alone, LIBRARIES[0]))
        result = self.wine(cli, "--firmware", "--rate", "8000", "-o", "-", "chime.wav", cwd=work, env=environment)
        self.assertEqual(result.returncode, 1)
        self.assertIn("decoy-loaded", os.listdir(work))
        # A library without the functions is refused, naming the one it lacks.
        self.assertIn(("%s has no sf_wchar_open" % LIBRARIES[0]).encode(), result.stderr)
        # A file of that name that is no library: Windows' reason names it
        # where its text has a placeholder ("Bad EXE format for %1", "%1 is
        # not a valid Win32 application").
        with open(os.path.join(alone, LIBRARIES[0]), "wb") as f:
            f.write(b"not a library\n")
        result = self.wine(cli, "--firmware", "--rate", "8000", "-o", "-", "chime.wav", cwd=work, env=environment)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr.decode(), r"^quendrel-cli: cannot load {0} from the program's folder: "
                         r"[^%\r\n]*{0}[^%\r\n]*\r\n$".format(re.escape(LIBRARIES[0])))

    @unittest.skipUnless(WINDOWS == "win64", "the CMake package is tried from the win64 zip")
    def test_cmake_package_builds_the_examples(self):
        """Linux's CMake and compiler with the package from the zip: Windows
        programs run as commands through Debian's wine-binfmt."""
        try:
            with open("/proc/sys/fs/binfmt_misc/wine") as f:
                registered = f.readline().strip() == "enabled"
        except OSError:
            registered = False
        if not registered:
            self.skipTest("Wine is not registered with binfmt_misc here (wine-binfmt), so the CLI of the zip "
                          "cannot run as a build command")
        environment = dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all", WINEARCH="win64")
        build = os.path.join(self.folder, "sound-board")
        package = os.path.join(self.unpacked, "lib", "cmake", "Quendrel")
        run(["cmake", "-S", os.path.join(SOURCE, "examples", "sound-board"), "-B", build, "-G", "Ninja",
             "-DSOUNDS_DIR=" + self.sounds, "-DQuendrel_DIR=" + package], env=environment)
        run(["cmake", "--build", build], env=environment)
        expected = "".join(report_line(name, os.path.join(self.sounds, name.replace("_", "-") + ".wav")) + "\n"
                           for name in ("chime", "low_battery", "hello"))
        self.assertEqual(run([os.path.join(build, "sound_board")]), expected)
        self.assertIn("no work to do", run(["ninja", "-C", build, "-n"], env=environment))
        chime = os.path.join(self.sounds, "chime.wav")
        later = time.time() + 5
        os.utime(chime, (later, later))
        steps = run(["ninja", "-C", build, "-v"], env=environment)
        self.assertIn(os.path.join(self.unpacked, "bin", "quendrel-cli.exe"), steps)
        self.assertEqual([os.path.basename(h) for h in re.findall(r"--firmware .*-o (\S+)", steps)], ["chime.h"])

        # A conversion into a codec through the function.
        project = os.path.join(self.folder, "codec-project")
        os.makedirs(project, exist_ok=True)
        with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.25)\nproject(codec C)\nfind_package(Quendrel 1.0 REQUIRED)\n"
                    "add_executable(codec main.c)\ntarget_link_libraries(codec PRIVATE Quendrel::decoders)\n"
                    "quendrel_add_sounds(codec SOUNDS %s RATE 8000 SAMPLE ima-adpcm)\n" % chime)
        with open(os.path.join(project, "main.c"), "w") as f:
            f.write('#include <stdio.h>\n#include "chime.h"\n#include <quendrel/ima_adpcm.h>\n'
                    "int main(void) {\n    quendrel_ima_adpcm s;\n    int16_t out[64];\n    uint32_t n = 0, got;\n"
                    "    if (quendrel_ima_adpcm_init(&s, chime, CHIME_LENGTH, CHIME_CHANNELS, CHIME_BLOCK_ALIGN,\n"
                    "                                CHIME_FRAMES) != 0) return 1;\n"
                    "    while ((got = quendrel_ima_adpcm_read(&s, out, 64)) > 0) n += got;\n"
                    '    printf("%u %u\\n", (unsigned)CHIME_FORMAT, (unsigned)n);\n    return 0;\n}\n')
        codec_build = os.path.join(project, "build")
        run(["cmake", "-S", project, "-B", codec_build, "-G", "Ninja", "-DQuendrel_DIR=" + package], env=environment)
        run(["cmake", "--build", codec_build], env=environment)
        self.assertEqual(run([os.path.join(codec_build, "codec")]), "17 1600\n")


if __name__ == "__main__":
    unittest.main()

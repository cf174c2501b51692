"""The Windows zip as a user gets it: its files, programs that need nothing but
Windows' own DLLs, and its CLI run from the unpacked folder under Wine."""

import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

import pefile

BUILD = os.environ["QUENDREL_BUILD_DIR"]
VERSION = os.environ["QUENDREL_VERSION"]
WINDOWS = os.environ["QUENDREL_WINDOWS"]  # win32 or win64
RUN_IN_WINE = os.path.join(os.path.dirname(__file__), "..", "run-in-wine")
MACHINES = {"win32": 0x14C, "win64": 0x8664}
# What every Windows has; the MinGW runtimes (libstdc++, libgcc, winpthread) are not among them.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "comdlg32.dll", "ole32.dll",
               "oleaut32.dll", "shell32.dll", "shlwapi.dll", "advapi32.dll", "msvcrt.dll", "uxtheme.dll"}


class ZipPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="quendrel-zip-")
        subprocess.run(["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.folder],
                       check=True, capture_output=True, timeout=300)
        cls.top = "Quendrel-%s-%s" % (VERSION, WINDOWS)
        cls.zip = zipfile.ZipFile(os.path.join(cls.folder, cls.top + ".zip"))

    @classmethod
    def tearDownClass(cls):
        cls.zip.close()
        shutil.rmtree(cls.folder)

    def test_files(self):
        files = [name for name in self.zip.namelist() if not name.endswith("/")]  # folders are entries too
        self.assertEqual(sorted(files),
                         sorted("%s/%s" % (self.top, name) for name in
                                ("Quendrel.exe", "quendrel-cli.exe", "README.md", "LICENSE",
                                 "include/quendrel/ima_adpcm.h", "include/quendrel/qoa.h")))

    def test_programs_import_only_system_dlls(self):
        for program in ("Quendrel.exe", "quendrel-cli.exe"):
            with self.subTest(program=program):
                pe = pefile.PE(data=self.zip.read("%s/%s" % (self.top, program)))
                self.assertEqual(pe.FILE_HEADER.Machine, MACHINES[WINDOWS])
                imports = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
                self.assertLessEqual(imports, SYSTEM_DLLS)

    def test_unpacked_cli_runs(self):
        self.zip.extractall(self.folder)
        result = subprocess.run([RUN_IN_WINE, WINDOWS, os.path.join(BUILD, "wine-prefix"),
                                 os.path.join(self.folder, self.top, "quendrel-cli.exe"), "--version"],
                                capture_output=True, timeout=300)
        self.assertEqual((result.returncode, result.stdout), (0, ("Quendrel %s\n" % VERSION).encode()))


if __name__ == "__main__":
    unittest.main()

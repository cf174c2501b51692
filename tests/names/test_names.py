"""The names sound files give, run through both places that make them: the
CLI, which names each array after its file, and quendrel_add_sounds, which
restates the CLI's rules in CMake to name each header at configure time. Both
read the one table, sound_file_names.json, written by hand from the rules."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from firmware_header import read_firmware_header  # noqa: E402
from wav_file import make_wav  # noqa: E402

CLI = os.environ["QUENDREL_CLI"]
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

with open(os.path.join(os.path.dirname(__file__), "sound_file_names.json"), encoding="utf-8") as table:
    TABLE = json.load(table)
SOUNDS = TABLE["sounds"]
CLASHES = TABLE["clashes"]

TINY_WAV = make_wav(b"\x01\x02\x03\x04")


def write_sounds(folder, names):
    os.makedirs(folder, exist_ok=True)
    for name in names:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(TINY_WAV)
    return [os.path.join(folder, name) for name in names]


def run(command, cwd=None):
    return subprocess.run(command, capture_output=True, cwd=cwd, timeout=600)


def cmake_text(path):
    """A CMake argument that holds any path as it is."""
    assert "]==]" not in path
    return "[==[%s]==]" % path


# A project that takes the CLI under test as Quendrel::cli, as the package's
# imported target does, and the function from this source tree.
PROJECT_START = """cmake_minimum_required(VERSION 3.25)
project(names C)
add_executable(Quendrel::cli IMPORTED)
set_target_properties(Quendrel::cli PROPERTIES IMPORTED_LOCATION "${QUENDREL_CLI}")
include("${QUENDREL_SOURCE_DIR}/cmake/QuendrelSounds.cmake")
"""


class NamesTestCase(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="quendrel-names-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name


class CliNamesTest(NamesTestCase):
    def test_each_file_gives_its_array_name(self):
        write_sounds(self.folder, [row["file"] for row in SOUNDS])
        for row in SOUNDS:
            with self.subTest(file=row["file"]):
                result = run([CLI, "--firmware", "-o", "-", "--", row["file"]], cwd=self.folder)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                constants, arrays = read_firmware_header(result.stdout)
                self.assertEqual(list(arrays), [row["array"]])
                self.assertEqual(constants[row["array"].upper() + "_LENGTH"], 4)

    def test_two_files_of_one_name_are_refused(self):
        for clash in CLASHES:
            with self.subTest(files=clash["files"]):
                folder = os.path.join(self.folder, clash["name"])
                write_sounds(folder, clash["files"])
                result = run([CLI, "--firmware", "-o", "-", "--", *clash["files"]], cwd=folder)
                self.assertEqual((result.returncode, result.stdout), (2, b""))
                message = result.stderr.decode("utf-8")
                self.assertEqual(message.count("\n"), 1, message)
                for name in clash["files"]:
                    self.assertIn(name, message)
                self.assertIn("both give the name " + clash["name"], message)


class CMakeNamesTest(NamesTestCase):
    def configure(self, project, text):
        os.makedirs(project, exist_ok=True)
        with open(os.path.join(project, "CMakeLists.txt"), "w", encoding="utf-8") as f:
            f.write(PROJECT_START + text)
        return run(["cmake", "-S", project, "-B", os.path.join(project, "build"), "-G", "Ninja",
                    "-DQUENDREL_CLI=" + CLI, "-DQUENDREL_SOURCE_DIR=" + SOURCE])

    def test_each_file_gives_its_header_name(self):
        # One target per sound, as several sounds of the table share a name.
        project = os.path.join(self.folder, "project")
        paths = write_sounds(os.path.join(self.folder, "sounds"), [row["file"] for row in SOUNDS])
        calls = ""
        for number, (row, path) in enumerate(zip(SOUNDS, paths)):
            target = "sound_%d" % number
            os.makedirs(project, exist_ok=True)
            # The program's own file takes the sound by the header and array names of the table.
            with open(os.path.join(project, target + ".c"), "w") as f:
                f.write('#include "%s"\nconst uint8_t *%s(void) { return %s; }\n' % (row["header"], target, row["array"]))
            calls += "add_library(%s OBJECT %s.c)\nquendrel_add_sounds(%s SOUNDS %s)\n" % (
                target, target, target, cmake_text(path))
        configured = self.configure(project, calls)
        self.assertEqual(configured.returncode, 0, configured.stderr.decode("utf-8", "replace"))
        # Every sound as far as it goes, so that each row says what it got.
        built = run(["cmake", "--build", os.path.join(project, "build"), "--", "-k", "0"])
        for number, row in enumerate(SOUNDS):
            with self.subTest(file=row["file"]):
                folder = os.path.join(project, "build", "quendrel", "sound_%d" % number)
                self.assertEqual(os.listdir(folder), [row["header"]])
                with open(os.path.join(folder, row["header"]), "rb") as f:
                    self.assertEqual(list(read_firmware_header(f.read())[1]), [row["array"]])
        self.assertEqual(built.returncode, 0, (built.stdout + built.stderr).decode("utf-8", "replace"))

    def test_two_files_of_one_name_stop_the_configure(self):
        for clash in CLASHES:
            with self.subTest(files=clash["files"]):
                paths = write_sounds(os.path.join(self.folder, "sounds-" + clash["name"]), clash["files"])
                result = self.configure(os.path.join(self.folder, "project-" + clash["name"]),
                                        "add_library(app OBJECT app.c)\nquendrel_add_sounds(app SOUNDS %s)\n" %
                                        " ".join(cmake_text(path) for path in paths))
                self.assertNotEqual(result.returncode, 0)
                message = " ".join(result.stderr.decode("utf-8").split())
                self.assertIn("quendrel_add_sounds(app): two SOUNDS give the header %s.h" % clash["name"], message)

    def test_a_path_the_build_tool_reads_as_a_variable_stops_the_configure(self):
        paths = write_sounds(os.path.join(self.folder, "sounds"), ["$(HOME).wav"])
        result = self.configure(os.path.join(self.folder, "project"),
                                "add_library(app OBJECT app.c)\nquendrel_add_sounds(app SOUNDS %s)\n" %
                                cmake_text(paths[0]))
        self.assertNotEqual(result.returncode, 0)
        self.assertIn('quendrel_add_sounds(app): sound "%s" has "$(" in its path' % paths[0],
                      " ".join(result.stderr.decode("utf-8").split()))


if __name__ == "__main__":
    unittest.main()

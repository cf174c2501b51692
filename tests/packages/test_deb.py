"""The Debian package as a user gets it: its control fields and files, what
lintian says of it, and, unpacked, its CLI and its CMake package at work."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "install"))
from sounds import make_sounds, report_line  # noqa: E402

BUILD = os.environ["QUENDREL_BUILD_DIR"]
VERSION = os.environ["QUENDREL_VERSION"]
# The native build's packages are for this machine's architecture.
ARCHITECTURE = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                              check=True).stdout.strip()
EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")
# The README's docs go with it, so that its links lead somewhere.
DOCS = sorted(os.listdir(os.path.join(os.path.dirname(__file__), "..", "..", "docs")))


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, timeout=600, **kwargs)
    if result.returncode != 0:
        raise AssertionError("%s exited %d:\n%s%s" % (" ".join(command), result.returncode, result.stdout,
                                                      result.stderr))
    return result.stdout


class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="quendrel-deb-")
        run(["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.folder])
        cls.deb = os.path.join(cls.folder, "quendrel-cli_%s_%s.deb" % (VERSION, ARCHITECTURE))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "quendrel-cli")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), ARCHITECTURE)
        self.assertEqual(self.field("Section"), "devel")
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^@<>]+@[^@<>]+>$")
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        # What the CLI links, and what it loads when it converts.
        self.assertTrue({"libc6", "libstdc++6", "libsndfile1", "libsoxr0"} <= set(depends), depends)
        description = self.field("Description").splitlines()
        self.assertGreater(len(description), 2)
        self.assertLessEqual(max(len(line) for line in description), 80)

    def test_files(self):
        listing = run(["dpkg-deb", "-c", self.deb]).splitlines()
        files = sorted(line.split()[-1] for line in listing if not line.startswith("d"))
        self.assertEqual(files, [
            "./usr/bin/quendrel-cli",
            "./usr/include/quendrel/avr_player.h",
            "./usr/include/quendrel/ima_adpcm.h",
            "./usr/include/quendrel/qoa.h",
            "./usr/lib/cmake/Quendrel/QuendrelConfig.cmake",
            "./usr/lib/cmake/Quendrel/QuendrelConfigVersion.cmake",
            "./usr/lib/cmake/Quendrel/QuendrelLimits.cmake",
            "./usr/lib/cmake/Quendrel/QuendrelSounds.cmake",
            "./usr/lib/cmake/Quendrel/QuendrelTargets-release.cmake",
            "./usr/lib/cmake/Quendrel/QuendrelTargets.cmake",
            # All the documents under the package's own name, as Debian has them;
            # the licence is the copyright.
            "./usr/share/doc/quendrel-cli/README.md",
            "./usr/share/doc/quendrel-cli/changelog.gz",
            "./usr/share/doc/quendrel-cli/copyright",
            *("./usr/share/doc/quendrel-cli/docs/" + name for name in DOCS),
            "./usr/share/man/man1/quendrel-cli.1.gz",
            # The web page, where the build was given it (scripts/package gives it).
            *(["./usr/share/quendrel/quendrel-web.html"] if os.environ.get("QUENDREL_WEB_PAGE") else []),
        ])
        for line in listing:
            self.assertIn(" root/root ", line)

    def test_lintian_finds_no_error_or_warning(self):
        result = subprocess.run(["lintian", "--display-info", self.deb], capture_output=True, text=True,
                                timeout=600)
        print(result.stdout, end="")
        problems = [line for line in result.stdout.splitlines() if line.startswith(("E:", "W:"))]
        self.assertEqual(problems, [])
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_unpacked_cli_and_cmake_package(self):
        root = os.path.join(self.folder, "root")
        run(["dpkg-deb", "-x", self.deb, root])
        cli = os.path.join(root, "usr", "bin", "quendrel-cli")
        self.assertEqual(run([cli, "--version"]), "Quendrel %s\n" % VERSION)
        sounds = os.path.join(self.folder, "sounds")
        make_sounds(sounds)
        build = os.path.join(self.folder, "example")
        run(["cmake", "-S", os.path.join(EXAMPLES, "sound-board"), "-B", build, "-G", "Ninja",
             "-DSOUNDS_DIR=" + sounds, "-DCMAKE_PREFIX_PATH=" + os.path.join(root, "usr")])
        steps = run(["cmake", "--build", build, "-v"])
        self.assertIn(cli, steps)  # the unpacked CLI made the headers
        self.assertEqual(run([os.path.join(build, "sound_board")]),
                         "".join(report_line(name, os.path.join(sounds, file)) + "\n" for name, file in
                                 (("chime", "chime.wav"), ("low_battery", "low-battery.wav"), ("hello", "hello.wav"))))


if __name__ == "__main__":
    unittest.main()

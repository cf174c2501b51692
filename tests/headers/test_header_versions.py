"""The configure's check that each firmware header's version string is its
_MAJOR, _MINOR and _PATCH numbers joined by dots, tried on a copy of the
top CMakeLists.txt and the headers, one header's version lines changed at a
time. The check runs before any language is enabled, so the configure gets
to it at once; a copy that passes it stops later, for the rest of the tree
is not there, without the check's words."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
HEADERS = os.path.join(ROOT, "include", "quendrel")
REFUSAL = "its _VERSION string"


class HeaderVersionsTest(unittest.TestCase):
    def configure(self, header, change):
        """The configure's stderr, `change` applied to the version lines of `header`'s copy."""
        with tempfile.TemporaryDirectory(prefix="quendrel-header-versions-") as folder:
            shutil.copy(os.path.join(ROOT, "CMakeLists.txt"), folder)
            shutil.copytree(HEADERS, os.path.join(folder, "include", "quendrel"))
            path = os.path.join(folder, "include", "quendrel", header)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            changed = change(text)
            self.assertNotEqual(changed, text, "the change changed nothing")
            with open(path, "w", encoding="utf-8") as f:
                f.write(changed)
            result = subprocess.run(["cmake", "-S", folder, "-B", os.path.join(folder, "build")],
                                    capture_output=True, text=True, timeout=120)
            return " ".join(result.stderr.split())

    def test_the_headers_as_they_are_pass(self):
        for header in sorted(os.listdir(HEADERS)):
            with self.subTest(header=header):
                self.assertNotIn(REFUSAL, self.configure(header, lambda text: text + "\n"))

    def test_a_string_that_is_not_the_numbers_stops_the_configure(self):
        def define(name, value):
            # The line of the macro whose name ends in `name`, given `value`.
            return lambda text: re.sub(r"^(#define QUENDREL_\w+_VERSION%s) .*$" % name, r"\g<1> " + value, text,
                                       count=1, flags=re.M)

        def without(name):
            return lambda text: re.sub(r"^#define QUENDREL_\w+_VERSION%s .*\n" % name, "", text, count=1,
                                       flags=re.M)

        cases = [
            ("a string of two numbers", define("", '"1.1"')),
            ("a string of four numbers", define("", '"1.1.0.0"')),
            ("a patch the string does not give", define("_PATCH", "7")),
            ("a major the string does not give", define("_MAJOR", "9")),
            # Two numbers that the string gives, the third missing.
            ("no patch", lambda text: define("", '"1.1"')(without("_PATCH")(text))),
            ("no string", without("")),
        ]
        for header in sorted(os.listdir(HEADERS)):
            for what, change in cases:
                with self.subTest(header=header, change=what):
                    self.assertIn("%s: %s" % (header, REFUSAL), self.configure(header, change))


if __name__ == "__main__":
    unittest.main()

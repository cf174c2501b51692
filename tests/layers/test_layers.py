"""The house's arrows point down: each folder of the program includes only
itself and the folders below it, and names every include by its folder."""

import os
import re
import unittest

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# Made by the build into its own folder: the version, the help text and the limits.
GENERATED = {"quendrel_version.h", "help_text.h", "quendrel_limits.h"}

# Each folder and what it may include, lowest first.
MAY_INCLUDE = {
    "core/files": {"core/files"},
    "core/wave": {"core/files", "core/wave"},
    "core/header": {"core/files", "core/wave", "core/header"},
    "core/export": {"core/files", "core/wave", "core/header", "core/export"},
    "convert": {"core/files", "core/wave", "core/header", "core/export", "convert"},
    "cli": {"core/files", "core/wave", "core/header", "core/export", "convert", "cli"},
    "web": {"core/files", "core/wave", "core/header", "core/export", "convert", "cli", "web"},
    "framework": {"framework"},
    "resources": {"resources"},
    "app": {"core/files", "core/wave", "core/header", "core/export", "framework", "resources", "app"},
}


def folder_of(path):
    """The folder of MAY_INCLUDE that `path` (relative to the root) is in."""
    return max((f for f in MAY_INCLUDE if path.startswith(f + "/")), key=len, default=None)


def sources(folder):
    for directory, _, files in os.walk(os.path.join(ROOT, folder)):
        for name in files:
            if name.endswith((".h", ".cpp", ".c")):
                path = os.path.join(directory, name)
                yield os.path.relpath(path, ROOT).replace(os.sep, "/"), path


def wrong_includes(folder):
    """(file, include, why) for every include `folder`'s files may not have."""
    wrong = []
    for relative, path in sources(folder):
        if folder_of(relative) != folder:
            continue  # a room of its own, checked by its own rule
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            if included in GENERATED:
                continue
            target = folder_of(included)
            if target is None:
                wrong.append((relative, included, "not named by its folder"))
            elif not os.path.exists(os.path.join(ROOT, included)):
                wrong.append((relative, included, "no such file"))
            elif target not in MAY_INCLUDE[folder]:
                wrong.append((relative, included, folder + " may not include " + target))
    return wrong


class LayersTest(unittest.TestCase):
    def test_every_include_points_down(self):
        for folder in MAY_INCLUDE:
            with self.subTest(folder=folder):
                self.assertEqual(wrong_includes(folder), [])

    def test_every_source_is_in_a_room(self):
        for folder in ("core", "convert", "cli", "web", "framework", "app", "resources"):
            for relative, _ in sources(folder):
                with self.subTest(file=relative):
                    self.assertIsNotNone(folder_of(relative))


if __name__ == "__main__":
    unittest.main()

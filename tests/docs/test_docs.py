"""The README and the docs as a reader uses them: every link leads somewhere,
and the README's quick starts, run as written, print and write what it shows.

A quick start is marked in the README by comments before its code blocks:
  <!-- quick start: NAME -->                 shell lines to run, in a folder of their own
  <!-- quick start: NAME, file PATH -->      a file the reader writes before the lines after it
  <!-- quick start: NAME, shows PATH -->     what the lines wrote: its lines in order, "..." for any run of lines
  <!-- quick start: NAME, prints -->         the last lines the commands printed
  <!-- quick start: NAME, prints sizes -->   the same, where the numbers (sizes) depend on the compiler
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CLI = os.environ.get("QUENDREL_CLI")
BUILD = os.environ.get("QUENDREL_BUILD_DIR")

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
MARK = re.compile(r"<!-- quick start: ([a-z-]+)(?:, (file|shows|prints)(?: (\S+))?)? -->\n```[a-z]*\n(.*?)^```",
                  re.M | re.S)


def markdown_files():
    files = ["README.md", "CHANGELOG.md", "arduino/README.md", "examples/README.md"]
    files += ["docs/" + name for name in sorted(os.listdir(os.path.join(ROOT, "docs"))) if name.endswith(".md")]
    return files


def read(relative):
    with open(os.path.join(ROOT, relative), encoding="utf-8") as f:
        return f.read()


def anchors(markdown):
    """The anchors GitHub gives the headings of a Markdown text."""
    text = re.sub(r"^```.*?^```", "", markdown, flags=re.M | re.S)
    slugs = set()
    for heading in re.findall(r"^#+ (.+)$", text, re.M):
        slug = re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")
        slugs.add(slug)
    return slugs


def broken_links(relative, text=None):
    """(link, why) for each link of the file (or of `text`, as if it were that file) that leads nowhere."""
    text = read(relative) if text is None else text
    text_outside_code = re.sub(r"^```.*?^```", "", text, flags=re.M | re.S)
    broken = []
    for target in LINK.findall(text_outside_code):
        if re.match(r"[a-z]+:", target):
            broken.append((target, "points off the project: link to a file of ours"))
            continue
        path, _, anchor = target.partition("#")
        if not path:
            if anchor not in anchors(text):
                broken.append((target, "no such heading here"))
            continue
        resolved = os.path.normpath(os.path.join(os.path.dirname(relative), path))
        if not os.path.exists(os.path.join(ROOT, resolved)):
            broken.append((target, "no such file"))
        elif anchor and resolved.endswith(".md") and anchor not in anchors(read(resolved)):
            broken.append((target, "no such heading in " + resolved))
    return broken


def quick_starts():
    """NAME -> its steps in order: (kind, path, text)."""
    starts = {}
    for name, kind, path, text in MARK.findall(read("README.md")):
        starts.setdefault(name, []).append((kind or "run", path, text))
    return starts


def without_numbers(line):
    return re.sub(r"\d+", "N", line)


def prints_mismatch(printed, shown, sizes):
    """Why the last lines printed are not those shown, or None; with `sizes`,
    the numbers in them may differ (a compiler's sizes), nothing else."""
    shown = shown.splitlines()
    last = printed.splitlines()[-len(shown):]
    if sizes:
        shown, last = [without_numbers(l) for l in shown], [without_numbers(l) for l in last]
    return None if last == shown else "the last lines printed are %r, not %r" % (last, shown)


def excerpt_mismatch(actual, excerpt):
    """Why the excerpt is not of `actual`, or None: each line of the excerpt,
    in order, is a line of `actual`, the lines after the first straight after
    each other; "..." stands for any lines."""
    lines = actual.splitlines()
    at = 0
    skipping = True  # an excerpt may begin anywhere
    for want in excerpt.splitlines():
        if want == "...":
            skipping = True
            continue
        if skipping:
            found = [i for i in range(at, len(lines)) if lines[i] == want]
            if not found:
                return "%r is not in what was written (after what came before it)" % want
            at = found[0] + 1
        else:
            if at >= len(lines):
                return "written text ends before %r" % want
            if lines[at] != want:
                return "%r where the excerpt has %r" % (lines[at], want)
            at += 1
        skipping = False
    return None


class LinksTest(unittest.TestCase):
    def test_every_link_resolves(self):
        for relative in markdown_files():
            with self.subTest(file=relative):
                self.assertEqual(broken_links(relative), [])

    def test_the_checker_finds_what_leads_nowhere(self):
        text = ("[a](cli.md#the-dialogs-header) [b](cli.md#no-such-heading) [c](no-such.md) "
                "![d](main-dialog.png) [e](https://example.org) [f](#here) [g](#nowhere) [h](#a-comment)\n"
                "# Here\n```sh\n# a comment\n```\n")
        self.assertEqual(broken_links("docs/page.md", text),
                         [("cli.md#no-such-heading", "no such heading in docs/cli.md"),
                          ("no-such.md", "no such file"),
                          ("https://example.org", "points off the project: link to a file of ours"),
                          ("#nowhere", "no such heading here"),
                          ("#a-comment", "no such heading here")])
        # A shell comment in a code block is no heading.
        self.assertEqual(anchors("# The dialog's header\n## Codecs: IMA ADPCM and QOA\n```sh\n# make it\n```\n"),
                         {"the-dialogs-header", "codecs-ima-adpcm-and-qoa"})

    def test_every_quick_start_mark_is_read(self):
        # A mark the reader above does not understand would leave its block untried.
        self.assertEqual(read("README.md").count("<!-- quick start"), sum(map(len, quick_starts().values())))
        self.assertEqual(sorted(quick_starts()), ["arduino", "cli", "cmake"])

    def test_the_readme_is_a_front_page(self):
        # What a newcomer reads in a few minutes; the rest is in docs/.
        self.assertLess(len(read("README.md").splitlines()), 260)


class QuickStartCheckerTest(unittest.TestCase):
    """How the quick starts' outputs are compared, without running them."""

    def test_an_excerpt_is_lines_in_order_and_together(self):
        written = "one\ntwo\nthree\nfour\n"
        cases = [
            ("two\nthree", True),
            ("one\n...\nfour", True),
            ("...\nthree\nfour", True),
            ("two\nfour", False),  # not together without "..."
            ("three\ntwo", False),  # not in order
            ("four\nfive", False),  # past the end
            ("two\nthree ", False),  # a line as it is, spaces too
            ("tw", False),
        ]
        for excerpt, shown in cases:
            with self.subTest(excerpt=excerpt):
                self.assertEqual(excerpt_mismatch(written, excerpt) is None, shown, excerpt_mismatch(written, excerpt))

    def test_only_sizes_may_differ_in_their_numbers(self):
        printed = "building\nFlash: 4130 bytes (12%)\nRAM: 330 bytes\n"
        cases = [
            ("Flash: 4130 bytes (12%)\nRAM: 330 bytes", False, True),
            ("RAM: 330 bytes", False, True),
            ("Flash: 4200 bytes (13%)\nRAM: 330 bytes", False, False),
            ("Flash: 4200 bytes (13%)\nRAM: 330 bytes", True, True),
            ("Flash: 4200 bytes (13%)\nROM: 330 bytes", True, False),  # the words must still be the same
            ("Flash: 4130 bytes (12%)", False, False),  # the last lines, not any
        ]
        for shown, sizes, same in cases:
            with self.subTest(shown=shown, sizes=sizes):
                self.assertEqual(prints_mismatch(printed, shown, sizes) is None, same)


@unittest.skipUnless(CLI and BUILD, "QUENDREL_CLI and QUENDREL_BUILD_DIR name the build the quick starts use")
class QuickStartTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix="quendrel-quick-start-")
        cls.prefix = os.path.join(cls.temp.name, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def folder(self, name):
        folder = os.path.join(self.temp.name, name)
        home = os.path.join(folder, "home")
        os.makedirs(home)
        environment = dict(os.environ, HOME=home, CMAKE_PREFIX_PATH=self.prefix,
                           PATH=os.path.dirname(os.path.abspath(CLI)) + os.pathsep + os.environ["PATH"])
        return folder, environment

    def follow(self, name, folder, environment):
        """Runs a quick start's steps; returns nothing, fails at the first that does not hold."""
        printed = ""
        for kind, path, text in quick_starts()[name]:
            if kind == "run":
                result = subprocess.run(["bash", "-euo", "pipefail", "-c", text], cwd=folder, env=environment,
                                        capture_output=True, text=True, timeout=600)
                self.assertEqual(result.returncode, 0, text + "\n" + result.stdout + result.stderr)
                printed = result.stdout
            elif kind == "file":
                os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
                with open(os.path.join(folder, path), "w") as f:
                    f.write(text)
            elif kind == "shows":
                with open(os.path.join(folder, path)) as f:
                    self.assertShowsExcerpt(f.read(), text)
            else:
                self.assertIsNone(prints_mismatch(printed, text, path == "sizes"), printed)

    def assertShowsExcerpt(self, actual, excerpt):
        why = excerpt_mismatch(actual, excerpt)
        self.assertIsNone(why, "%s:\n%s" % (why, actual[:2000]))

    def test_the_cli_quick_start(self):
        if not shutil.which("sox"):
            self.skipTest("sox is not installed")
        self.follow("cli", *self.folder("cli"))

    def test_the_cmake_quick_start(self):
        if not shutil.which("sox"):
            self.skipTest("sox is not installed")
        folder, environment = self.folder("cmake")
        # The sound of the first quick start, made as it makes it.
        make_chime = [t for k, _, t in quick_starts()["cli"] if k == "run"][0].splitlines()[0]
        subprocess.run(["bash", "-c", make_chime], cwd=folder, check=True)
        self.follow("cmake", folder, environment)

    def test_the_arduino_quick_start(self):
        for tool in ("arduino-builder", "espeak-ng", "unzip", "sox"):
            if not shutil.which(tool):
                self.skipTest(tool + " is not installed")
        if not os.path.isdir("/usr/share/arduino/hardware/arduino/avr"):
            self.skipTest("arduino-core-avr is not installed")
        folder, environment = self.folder("arduino")
        # What scripts/package writes into dist/: the library's zip.
        subprocess.run([os.path.join(ROOT, "scripts", "arduino-library"), CLI, os.path.join(folder, "dist")],
                       check=True, capture_output=True)
        self.follow("arduino", folder, environment)
        self.assertTrue(os.path.exists(os.path.join(folder, "build", "Hello.ino.hex")))

    def test_the_library_page_gives_the_readmes_build_line(self):
        line = [t for k, _, t in quick_starts()["arduino"] if k == "run" and "arduino-builder" in t][0]
        self.assertIn(line, read("arduino/README.md"))


if __name__ == "__main__":
    unittest.main()

"""The page carries the licences of what it holds: ours, and each audio
library's, named with the version that sources.txt of the web audio cache
gives, with that package's licence files in full.

Environment: QUENDREL_PAGE (the built page), QUENDREL_WEB_AUDIO_DIR (the
cache its engine linked)."""

import html
import os
import re
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = os.environ["QUENDREL_PAGE"]
AUDIO = os.environ["QUENDREL_WEB_AUDIO_DIR"]


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


class LicencesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        page = read(PAGE)
        footer = re.search(r'<footer class="licences".*?</footer>', page, re.S)
        assert footer, "the page has no licences"
        # Each licence as (summary, text), the text unescaped as a reader sees it.
        cls.licences = {html.unescape(summary): html.unescape(text) for summary, text in
                        re.findall(r"<details><summary>(.*?)</summary><pre>(.*?)</pre></details>", footer.group(0), re.S)}

    def test_ours_is_there(self):
        self.assertIn(read(os.path.join(HERE, "..", "..", "LICENSE")), self.licences["Quendrel"])

    def test_every_library_the_engine_links_is_named_with_its_licence(self):
        packages = [line.split(" ", 1) for line in read(os.path.join(AUDIO, "sources.txt")).splitlines()
                    if not line.startswith("recipe ")]
        self.assertGreaterEqual(len(packages), 2, "sources.txt names libsndfile and libsoxr at least")
        for name, version in packages:
            summary = "%s %s" % (name, version)
            self.assertIn(summary, self.licences)
            folder = os.path.join(AUDIO, "licenses", name)
            for file in os.listdir(folder):
                self.assertIn(read(os.path.join(folder, file)).strip(), self.licences[summary], "%s: %s" % (name, file))


if __name__ == "__main__":
    unittest.main()

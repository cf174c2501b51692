"""qoa_format.py, the one install of qoa-format a run, against a stand-in
for npm: npm is asked once a run, and where it failed every QOA comparison
fails at once with npm's reason instead of asking again."""

import json
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SUPPORT = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, SUPPORT)
import qoa_format  # noqa: E402

PINNED = "%s@%s" % (qoa_format.PACKAGE, qoa_format.VERSION)
OTHER_VERSION = "0.0.1"

# A stand-in for npm: it notes each call, then either fails as npm does when
# the registry cannot be reached, or puts the package asked for into --prefix.
FAKE_NPM = textwrap.dedent("""\
    import json, os, sys
    with open(os.environ["FAKE_NPM_CALLS"], "a") as calls:
        calls.write(" ".join(sys.argv[1:]) + "\\n")
    if os.environ["FAKE_NPM"] == "fail":
        sys.stderr.write("npm error code ECONNREFUSED\\n"
                         "npm error errno ECONNREFUSED\\n"
                         "npm error FetchError: request to https://registry.npmjs.org/qoa-format failed, "
                         "reason: connect ECONNREFUSED 127.0.0.1:9\\n"
                         "npm error A complete log of this run can be found in: /somewhere/debug.log\\n")
        sys.exit(1)
    prefix = sys.argv[sys.argv.index("--prefix") + 1]
    name, version = sys.argv[-1].rsplit("@", 1)
    folder = os.path.join(prefix, "node_modules", name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "package.json"), "w") as f:
        json.dump({"name": name, "version": version}, f)
    """)

# What a comparison does: asks for the package's folder.
ASK = textwrap.dedent("""\
    import qoa_format
    try:
        print(qoa_format.node_modules())
    except AssertionError as error:
        print("failed: %s" % error)
    """)


class QoaFormatInstallTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="quendrel-npm-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        bin_folder = os.path.join(self.folder, "bin")
        os.mkdir(bin_folder)
        npm = os.path.join(bin_folder, "npm")
        with open(npm, "w") as f:
            f.write("#!%s\n%s" % (sys.executable, FAKE_NPM))
        os.chmod(npm, 0o755)
        self.calls = os.path.join(self.folder, "calls.txt")
        self.npm_dir = os.path.join(self.folder, "npm")
        self.environment = dict(os.environ, PATH=bin_folder + os.pathsep + os.environ.get("PATH", ""),
                                QUENDREL_NPM_DIR=self.npm_dir, FAKE_NPM_CALLS=self.calls, PYTHONPATH=SUPPORT)

    def run_python(self, npm, *arguments):
        result = subprocess.run([sys.executable, *arguments], capture_output=True, text=True, timeout=120,
                                cwd=SUPPORT, env=dict(self.environment, FAKE_NPM=npm))
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def npm_calls(self):
        try:
            with open(self.calls) as f:
                return len(f.readlines())
        except FileNotFoundError:
            return 0

    def install_package(self, version):
        folder = os.path.join(self.npm_dir, "node_modules", qoa_format.PACKAGE)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "package.json"), "w") as f:
            json.dump({"name": qoa_format.PACKAGE, "version": version}, f)

    def test_a_failed_install_fails_every_comparison_at_once(self):
        installed = self.run_python("fail", "qoa_format.py", "install")
        reason = installed.stderr.splitlines()[-1]
        self.assertTrue(reason.startswith(PINNED + " could not be installed: "), reason)
        self.assertIn("code ECONNREFUSED", reason)
        self.assertIn("connect ECONNREFUSED 127.0.0.1:9", reason)
        self.assertNotIn("A complete log", reason)
        # Two comparisons: each fails with the install's reason, and npm is not asked again.
        for _ in range(2):
            self.assertEqual(self.run_python("install", "-c", ASK).stdout, "failed: %s\n" % reason)
        self.assertEqual(self.npm_calls(), 1)
        # The next run tries again.
        self.assertEqual(self.run_python("install", "qoa_format.py", "install").stdout,
                         "%s is installed in %s\n" % (PINNED, os.path.join(self.npm_dir, "node_modules")))
        self.assertEqual(self.npm_calls(), 2)
        self.assertEqual(self.run_python("fail", "-c", ASK).stdout, os.path.join(self.npm_dir, "node_modules") + "\n")

    def test_the_version_installed_is_the_one_held_to(self):
        self.install_package(qoa_format.VERSION)
        self.run_python("fail", "qoa_format.py", "install")
        self.assertEqual(self.npm_calls(), 0)
        # Another version is replaced.
        self.install_package(OTHER_VERSION)
        self.run_python("install", "qoa_format.py", "install")
        self.assertEqual(self.npm_calls(), 1)
        with open(os.path.join(self.npm_dir, "node_modules", qoa_format.PACKAGE, "package.json")) as f:
            self.assertEqual(json.load(f)["version"], qoa_format.VERSION)


if __name__ == "__main__":
    unittest.main()

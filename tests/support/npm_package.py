"""A package from npm that tests are held to or driven by, installed once per
run of the tests into the build's npm folder (QUENDREL_NPM_DIR), at the
version pinned by its module (qoa_format.py, playwright_core.py).

`python3 MODULE.py install` is the CTest test that installs it, which CTest
runs before every test that needs the package. Where the package cannot be
had, it says so once, with npm's reason, and leaves the reason in the npm
folder: every test of the run that needs it then fails at once with it
instead of asking npm again, and the tests that need no npm still run. The
next run tries again. Run by hand without that test, the first test that
asks installs it.
"""

import json
import os
import subprocess
import sys

# Run by hand, the native build's folder.
NPM_DIR = os.environ.get("QUENDREL_NPM_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                          "build", "native", "npm"))
MODULES = os.path.join(NPM_DIR, "node_modules")

# npm retries a failed fetch on its own (twice by default, waiting 10 s to a
# minute between tries, each fetch allowed five minutes): an unreachable
# registry would cost minutes. One try, a short wait; a package that is in
# npm's cache already needs no registry at all.
NPM_INSTALL = ["npm", "install", "--no-save", "--no-audit", "--no-fund", "--prefer-offline",
               "--fetch-retries=0", "--fetch-timeout=20000"]
TIMEOUT = 120


def npm_reason(output):
    """npm's own lines of an error, without its stack trace, its object dump
    and its advice: "code ECONNREFUSED; ...; FetchError: request to ...
    failed, reason: connect ECONNREFUSED 127.0.0.1:9"."""
    lines = []
    for line in output.splitlines():
        for prefix in ("npm error ", "npm ERR! "):
            if line.startswith(prefix):
                text = line[len(prefix):]
                if text and not text[0].isspace() and text[0] not in "{}" and \
                        not text.startswith(("A complete log", "If you are behind a proxy")):
                    lines.append(text)
    return "; ".join(lines[:4]) or output.strip()


class NpmPackage:
    def __init__(self, name, version):
        self.name = name
        self.version = version
        self.failed = os.path.join(NPM_DIR, "%s-not-installed.txt" % name)

    def pinned(self):
        return "%s@%s" % (self.name, self.version)

    def installed(self):
        try:
            with open(os.path.join(MODULES, self.name, "package.json")) as f:
                return json.load(f)["version"] == self.version
        except (OSError, ValueError, KeyError):
            return False

    def install(self, log=None):
        """Installs the package unless it is there; on failure records npm's
        reason for the rest of the run and returns it (npm's whole output
        goes to `log`). None when installed."""
        if os.path.exists(self.failed):
            os.remove(self.failed)
        if self.installed():
            return None
        os.makedirs(NPM_DIR, exist_ok=True)
        command = NPM_INSTALL + ["--prefix", NPM_DIR, self.pinned()]
        try:
            result = subprocess.run(command, capture_output=True, text=True, timeout=TIMEOUT)
            output = result.stderr + result.stdout
            if log is not None:
                log.write(output)
            reason = None if result.returncode == 0 else \
                npm_reason(output) or "npm exited with status %d" % result.returncode
        except subprocess.TimeoutExpired:
            reason = "npm did not finish within %d s" % TIMEOUT
        except OSError as error:
            reason = "npm cannot be run: %s" % error
        if reason is None and not self.installed():
            reason = "npm reported success, but %s is not in %s" % (self.pinned(), MODULES)
        if reason is not None:
            reason = "%s could not be installed: %s" % (self.pinned(), reason)
            with open(self.failed, "w") as f:
                f.write(reason)
        return reason

    def node_modules(self):
        """The folder holding the package, for node; raises AssertionError
        with the install's reason when the package could not be had in this
        run."""
        if self.installed():
            return MODULES
        try:
            with open(self.failed) as f:
                reason = f.read()
        except OSError:
            reason = self.install()
        if reason is not None:
            raise AssertionError(reason)
        return MODULES

    def main(self, arguments):
        """`MODULE.py install`: the CTest test that installs the package."""
        if arguments != ["install"]:
            raise SystemExit("usage: %s install" % os.path.basename(sys.argv[0]))
        failure = self.install(log=sys.stderr)
        if failure is not None:
            # Said once here, npm's whole output above; the tests that need
            # the package fail with this line.
            print(failure, file=sys.stderr)
        else:
            print("%s is installed in %s" % (self.pinned(), MODULES))

"""playwright-core, the npm package that drives Debian's Chromium in the web
page's tests, installed once per run of the tests into the build's npm folder
(npm_package.py says how).

`python3 playwright_core.py install` is the playwright_core test, which CTest
runs before the page's tests. 1.62 and later need Node 20: the newest 1.61
runs on Debian 12's Node 18 and Debian 13's Node 20.
"""

import sys

from npm_package import NpmPackage

PACKAGE = "playwright-core"
VERSION = "1.61.1"
_package = NpmPackage(PACKAGE, VERSION)
node_modules = _package.node_modules

if __name__ == "__main__":
    _package.main(sys.argv[1:])

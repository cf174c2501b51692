"""qoa-format, the npm package the QOA comparisons are held to, installed once
per run of the tests into the build's npm folder (npm_package.py says how).

`python3 qoa_format.py install` is the qoa_format test, which CTest runs
before every test that needs the package.
"""

import sys

from npm_package import NpmPackage

PACKAGE = "qoa-format"
VERSION = "1.0.1"
_package = NpmPackage(PACKAGE, VERSION)
installed = _package.installed
install = _package.install
node_modules = _package.node_modules

if __name__ == "__main__":
    _package.main(sys.argv[1:])

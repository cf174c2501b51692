#!/usr/bin/env python3
"""Writes the page as ONE self-contained HTML file: its style, its scripts and
the engine's JavaScript (the CLI compiled to WebAssembly, the wasm embedded)
inlined, so that it works opened from disk with no request at all. The page
carries the licences of what it holds: ours, and with AUDIO_LIBRARIES (the
cache scripts/build-audio wasm32 makes, whose libraries the engine links)
those of each source package, named with its version.

    make_page.py ENGINE_JS OUTPUT_HTML [AUDIO_LIBRARIES] [--limit NAME=VALUE]...

The limits the page's help texts quote (@QUENDREL_LOWEST_RATE@, ...) come
from the one table of them, cmake/QuendrelLimits.cmake, as --limit values.
"""

import html
import os
import re
import sys

WEB = os.path.dirname(os.path.abspath(__file__))
PAGE = os.path.join(WEB, "page")
OUR_LICENCE = os.path.join(WEB, os.pardir, "LICENSE")
# The page's own scripts, in the order they depend on each other.
SCRIPTS = ["budgets.js", "limits.js", "options.js", "waveform.js", "engine_client.js", "app.js"]


def read(name):
    with open(os.path.join(PAGE, name), encoding="utf-8") as f:
        return f.read()


def inline_script(text):
    """Script text that cannot end its <script> element early nor open an
    HTML comment in it; both escapes mean the same in JavaScript strings."""
    return text.replace("</script", "<\\/script").replace("<!--", "<\\!--")


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def licence(title, texts):
    """One closed <details> of a licence's texts, escaped as HTML."""
    body = "\n\n".join(texts)
    return "<details><summary>%s</summary><pre>%s</pre></details>" % (html.escape(title), html.escape(body))


def licences(audio_libraries):
    """Our licence, then each audio library's files (its upstream licence
    texts and Debian's copyright), in the order sources.txt names them."""
    parts = [licence("Quendrel", [read_text(OUR_LICENCE)])]
    if audio_libraries:
        folder = os.path.join(audio_libraries, "licenses")
        for line in read_text(os.path.join(audio_libraries, "sources.txt")).splitlines():
            name, _, version = line.partition(" ")
            package = os.path.join(folder, name)
            if not os.path.isdir(package):
                continue  # the recipe line
            files = sorted(os.listdir(package))
            parts.append(licence("%s %s" % (name, version), [read_text(os.path.join(package, f)) for f in files]))
    return "\n".join(parts)


def with_limits(page, limits):
    """page.html with each @NAME@ of LIMITS replaced; one left over fails."""
    for name, value in limits.items():
        page = page.replace("@%s@" % name, value)
    left = re.findall(r"@QUENDREL_\w+@", page)
    if left:
        raise SystemExit("make_page.py: no --limit gives %s" % ", ".join(sorted(set(left))))
    return page


def make_page(engine_text, audio_libraries=None, limits=None):
    page = with_limits(read("page.html"), limits or {})
    parts = {
        "@@LICENCES@@": licences(audio_libraries),
        "@@STYLE@@": read("page.css"),
        "@@SCRIPTS@@": inline_script("\n".join(read(name) for name in SCRIPTS)),
        "@@ENGINE_WORKER@@": inline_script(read("engine_worker.js")),
        "@@ENGINE@@": inline_script(engine_text),
    }
    for mark, text in parts.items():
        if page.count(mark) != 1:
            raise SystemExit("make_page.py: page.html must hold %s once" % mark)
        page = page.replace(mark, text)
    return page


def main():
    arguments = [a for a in sys.argv[1:] if not a.startswith("--limit")]
    limits = dict(a[len("--limit="):].split("=", 1) for a in sys.argv[1:] if a.startswith("--limit="))
    if len(arguments) not in (2, 3):
        raise SystemExit(__doc__)
    engine, output = arguments[:2]
    with open(engine, encoding="utf-8") as f:
        page = make_page(f.read(), arguments[2] if len(arguments) == 3 else None, limits)
    temporary = output + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(temporary, output)


if __name__ == "__main__":
    main()

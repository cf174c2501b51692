#!/usr/bin/env python3
"""Writes the page as ONE self-contained HTML file: its style, its scripts and
the engine's JavaScript (the CLI compiled to WebAssembly, the wasm embedded)
inlined, so that it works opened from disk with no request at all.

    make_page.py ENGINE_JS OUTPUT_HTML
"""

import os
import sys

PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "page")
# The page's own scripts, in the order they depend on each other.
SCRIPTS = ["budgets.js", "limits.js", "options.js", "waveform.js", "engine_client.js", "app.js"]


def read(name):
    with open(os.path.join(PAGE, name), encoding="utf-8") as f:
        return f.read()


def inline_script(text):
    """Script text that cannot end its <script> element early nor open an
    HTML comment in it; both escapes mean the same in JavaScript strings."""
    return text.replace("</script", "<\\/script").replace("<!--", "<\\!--")


def make_page(engine_text):
    page = read("page.html")
    parts = {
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
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        page = make_page(f.read())
    temporary = sys.argv[2] + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(temporary, sys.argv[2])


if __name__ == "__main__":
    main()

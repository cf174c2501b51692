#!/usr/bin/env python3
"""make_man_page.py HELP_TXT VERSION OUTPUT: the man page of quendrel-cli, made
from the text of its --help so that the two say the same.

The help text is paragraphs, then option entries ("  -o, --output PATH" and
the description beside and below it, indented to one column), headings that
end with ":" among them, then "Exit status: ..."."""

import re
import sys

help_path, version, output = sys.argv[1:4]
with open(help_path, encoding="utf-8") as f:
    lines = f.read().splitlines()

OPTION = re.compile(r"^\s+(-[^ ]*(?:, --[^ ]+)?|--[^ ]+)(?: ([A-Z]+))?(?:\s{2,}(.*))?$")


def roff(text):
    """Text as roff reads it: backslashes and hyphens kept, no line taken
    for a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def option_term(names, value):
    term = ", ".join("\\fB%s\\fR" % roff(name) for name in names.split(", "))
    return term + (" \\fI%s\\fR" % value if value else "")


description, options, status = [], [], []
section = description
for line in lines:
    if line.startswith("Exit status:"):
        section = status
    match = OPTION.match(line) if section is not status else None
    if match:
        section = options
        options.append([match.group(1), match.group(2), [match.group(3) or ""]])
    elif section is options and line.strip().endswith(":") and not line.startswith(" " * 8):
        options.append([None, None, [line.strip()]])  # a heading among the options
    elif section is options and line.strip() and options and options[-1][0]:
        options[-1][2].append(line.strip())
    elif section is not options:
        section.append(line)

out = [
    '.TH QUENDREL\\-CLI 1 "" "Quendrel %s" "User Commands"' % version,
    ".SH NAME",
    "quendrel\\-cli \\- turn the sample bytes of WAV files into C headers",
    ".SH SYNOPSIS",
    ".B quendrel\\-cli",
    "[\\fIOPTIONS\\fR] [\\fB\\-\\-\\fR] \\fIFILE\\fR...",
    ".SH DESCRIPTION",
]
for paragraph in "\n".join(description).strip().split("\n\n"):
    out += [".PP"] + [roff(line) for line in paragraph.splitlines()]
out.append(".SH OPTIONS")
for names, value, text in options:
    if names is None:
        out += [".SS " + roff(text[0].rstrip(":"))]
        continue
    out += [".TP", option_term(names, value)] + [roff(line) for line in text if line]
out.append(".SH EXIT STATUS")
out += [roff(line) for line in " ".join(status).replace("Exit status: ", "", 1).split("\n")]
with open(output, "w", encoding="utf-8") as f:
    f.write("\n".join(out) + "\n")

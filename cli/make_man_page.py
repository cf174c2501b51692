#!/usr/bin/env python3
"""make_man_page.py HELP_TXT VERSION OUTPUT: the man page of quendrel-cli, made
from the text of its --help so that the two say the same.

The help text is paragraphs, then option entries ("  -o, --output PATH" and
the description beside and below it, indented to one column), with headings
(a line indented by two that ends with ":") and notes (other lines indented by
two) among them, then "Exit status: ..."."""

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
    elif section is options and re.match(r"^  \S", line) and line.endswith(":"):
        options.append(["heading", None, [line.strip()]])
    elif section is options and re.match(r"^  \S", line):
        if options[-1][0] != "note":
            options.append(["note", None, []])
        options[-1][2].append(line.strip())
    elif section is options and line.strip() and options[-1][0] not in ("heading", "note"):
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
    if names == "heading":
        out += [".SS " + roff(text[0].rstrip(":"))]
        continue
    if names == "note":
        out += [".PP"] + [roff(line) for line in text]
        continue
    out += [".TP", option_term(names, value)] + [roff(line) for line in text if line]
out.append(".SH EXIT STATUS")
out += [roff(line) for line in " ".join(status).replace("Exit status: ", "", 1).split("\n")]
with open(output, "w", encoding="utf-8") as f:
    f.write("\n".join(out) + "\n")

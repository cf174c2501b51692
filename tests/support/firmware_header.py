"""Reads a firmware header back: its constants and its arrays' bytes, from
0x.. entries, from a string literal of \\xNN escapes, or from assembler
.byte statements (--far)."""

import re

DEFINE = re.compile(r"^#define (\w+) (\d+)u\r$", re.M)
ARRAY = re.compile(r"static const uint8_t (\w+)\[[^\]]*\][^=]*= \{\r\n(.*?)\r\n\};\r\n", re.S)
# A far sound's bytes run from its label to its .size, in one or more
# __asm__ statements.
FAR_ARRAY = re.compile(r'^"quendrel_far__(\w+):\\n"\r\n(.*?)^"\.size quendrel_far__\1, ', re.M | re.S)


def read_firmware_header(text: bytes):
    """(constants by macro name, array bytes by array name)."""
    source = text.decode("ascii")
    constants = {name: int(value) for name, value in DEFINE.findall(source)}
    arrays = {}
    for name, body in ARRAY.findall(source):
        if body.lstrip().startswith('"'):
            arrays[name] = bytes(int(h, 16) for h in re.findall(r"\\x([0-9a-f]{2})", body))
        elif re.fullmatch(r"\s*0", body):
            arrays[name] = b""  # an empty sound's one placeholder byte
        else:
            arrays[name] = bytes(int(h, 16) for h in re.findall(r"0x([0-9a-f]{2})", body))
    for name, body in FAR_ARRAY.findall(source):
        lines = re.findall(r'^"\.byte (.*)\\n"\r$', body, re.M)
        arrays[name] = bytes(int(h, 16) for line in lines for h in re.findall(r"0x([0-9a-f]{2})", line))
    return constants, arrays

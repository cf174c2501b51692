"""Reads a header file back, checking its layout strictly against the rules.

The parser is independent of the code under test: it knows the format as the
rules describe it (banner of 23 lines and two empty lines, the include and
array lines, entries "0x%02x, " 20 to a line with CR LF, "};" last).
"""

import re

from wav_file import parse_wav

RULE = "/" * 82
BANNER_HEAD = [
    RULE,
    "// Company:  Halvorn",
    "// Engineer: Dravik",
    "// ",
    "// Project Name: Quendrel ",
    "// Description: This software will decode the PCM data from a wave file into one c head file as a data array! ",
    "//              It is originally designed for an esp32 I2S audio project! ",
    "// ",
    "// The decoded canonical wave file format is following: ",
]
FIELDS = ["riff ID", "fileSize", "Format", "fmt", "fmtChunkSize", "AudioFormat", "NumChannels",
          "SampleRate", "ByteRate", "BlockAlign", "BitsPerSample", "dataID", "dataSize"]
ENTRY = re.compile(rb"0x[0-9a-f]{2}, ")


class Layout(AssertionError):
    pass


def read_header_file(data: bytes):
    """Returns (fields, array bytes); fields maps each banner label to its text."""
    if any(b > 0x7E or (b < 0x20 and b not in (0x0D, 0x0A)) for b in data):
        raise Layout("not printable ASCII")
    text = data.decode("ascii")
    if "\n" in text.replace("\r\n", ""):
        raise Layout("a line feed without carriage return")
    lines = text.split("\r\n")
    if lines[:9] != BANNER_HEAD:
        raise Layout("banner head differs: %r" % lines[:9])
    fields = {}
    for label, line in zip(FIELDS, lines[9:22]):
        prefix = "//              %s = " % label
        if not line.startswith(prefix):
            raise Layout("banner line %r lacks %r" % (line, prefix))
        fields[label] = line[len(prefix):]
    if lines[22:27] != [RULE, "", "", "#include <stdio.h>", "const unsigned char audio_data[] = {"]:
        raise Layout("banner tail or array head differs: %r" % lines[22:27])
    body = lines[27:]
    if not body[-1].endswith("};"):
        raise Layout("the file does not end with };")
    values = bytearray()
    for number, line in enumerate(body):
        last = number == len(body) - 1
        entries = line[:-2] if last else line
        raw = entries.encode("ascii")
        count = len(raw) // 6
        if len(raw) % 6 or ENTRY.sub(b"", raw) or (not last and count != 20) or (last and count >= 20):
            raise Layout("array line %d malformed: %r" % (number, line))
        values += bytes(int(raw[i * 6 + 2:i * 6 + 4], 16) for i in range(count))
    return fields, bytes(values)


def data_chunk(wav: bytes):
    """The payload of the first "data" chunk found by walking the RIFF chunks."""
    return parse_wav(wav).data

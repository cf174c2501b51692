#pragma once

// The fixed parts of a header file, written out by hand.

#include <string>

namespace quendrel::test {

inline constexpr const char* kRule =
    "//////////////////////////////////////////////////////////////////////////////////\r\n";

// The banner around its 13 field lines.
inline std::string ExpectedBanner(const std::string& fieldLines) {
    return std::string(kRule) +
           "// Company:  Halvorn\r\n"
           "// Engineer: Dravik\r\n"
           "// \r\n"
           "// Project Name: Quendrel \r\n"
           "// Description: This software will decode the PCM data from a wave file into one c head file as a "
           "data array! \r\n"
           "//              It is originally designed for an esp32 I2S audio project! \r\n"
           "// \r\n"
           "// The decoded canonical wave file format is following: \r\n" +
           fieldLines + kRule + "\r\n\r\n";
}

inline constexpr const char* kArrayHead = "#include <stdio.h>\r\nconst unsigned char audio_data[] = {\r\n";

// The field lines of the fixtures' canonical header (PCM, mono, 8000 Hz,
// 16-bit) with the given data size.
inline std::string CanonicalFieldLines(int dataSize) {
    return "//              riff ID = RIFF\r\n"
           "//              fileSize = " + std::to_string(36 + dataSize + dataSize % 2) + "\r\n"
           "//              Format = WAVE\r\n"
           "//              fmt = fmt \r\n"
           "//              fmtChunkSize = 16\r\n"
           "//              AudioFormat = 1\r\n"
           "//              NumChannels = 1\r\n"
           "//              SampleRate = 8000\r\n"
           "//              ByteRate = 16000\r\n"
           "//              BlockAlign = 2\r\n"
           "//              BitsPerSample = 16\r\n"
           "//              dataID = data\r\n"
           "//              dataSize = " + std::to_string(dataSize) + "\r\n";
}

}  // namespace quendrel::test

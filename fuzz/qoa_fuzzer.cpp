// Feeds arbitrary bytes to the QOA decoder. The first 3 bytes choose the
// read size and a frame to seek to; the rest is the file, held in a buffer
// of exactly its size so that a read past it is caught.
#include <quendrel/qoa.h>

#include <cstring>

#include "decoder_fuzzing.h"

namespace {

struct Qoa {
    quendrel_qoa state;
    uint32_t Read(int16_t* out, uint32_t max) { return quendrel_qoa_read(&state, out, max); }
    uint32_t Tell() const { return quendrel_qoa_tell(&state); }
    bool Damaged() const { return quendrel_qoa_damaged(&state) != 0; }
    uint32_t Frames() const { return state.frames; }
    uint32_t Channels() const { return state.channels; }
    int Seek(uint32_t frame) { return quendrel_qoa_seek(&state, frame); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 3) return 0;
    const uint32_t chunk = 1u + bytes[0] % 97u;
    const uint32_t seek_to = bytes[1] | (static_cast<uint32_t>(bytes[2]) << 8);
    const size_t length = size - 3;
    uint8_t* data = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (length) std::memcpy(data, bytes + 3, length);
    quendrel_qoa probe;
    if (quendrel_qoa_init(&probe, data, static_cast<uint32_t>(length)) == 0) {
        decoder_fuzzing::Require(probe.channels >= 1 && probe.channels <= QUENDREL_QOA_MAX_CHANNELS,
                                 "init accepted a channel count the state has no room for");
        decoder_fuzzing::Check(
            [&] {
                Qoa qoa{};
                quendrel_qoa_init(&qoa.state, data, static_cast<uint32_t>(length));
                return qoa;
            },
            chunk, seek_to);
    }
    std::free(data);
    return 0;
}

// Feeds arbitrary bytes to the IMA ADPCM decoder. The first 8 bytes choose
// the parameters: channels, block align, frame count, read size and a frame
// to seek to; the rest is the data chunk, held in a buffer of exactly its
// size so that a read past it is caught.
#include <quendrel/ima_adpcm.h>

#include <cstring>

#include "decoder_fuzzing.h"

namespace {

struct Ima {
    quendrel_ima_adpcm state;
    uint32_t frames;
    uint32_t Read(int16_t* out, uint32_t max) { return quendrel_ima_adpcm_read(&state, out, max); }
    uint32_t Tell() const { return quendrel_ima_adpcm_tell(&state); }
    bool Damaged() const { return quendrel_ima_adpcm_damaged(&state) != 0; }
    uint32_t Frames() const { return frames; }
    uint32_t Channels() const { return state.channels; }
    int Seek(uint32_t frame) { return quendrel_ima_adpcm_seek(&state, frame); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 8) return 0;
    const uint32_t channels = 1u + (bytes[0] & 1u);
    // Mostly valid block aligns, some not: init must refuse those.
    const uint32_t block_align = (bytes[0] & 2u) ? (bytes[1] | (static_cast<uint32_t>(bytes[2]) << 8)) & 0x3fffu
                                                 : 4u * channels * (2u + bytes[1] % 64u);
    uint32_t frames = bytes[3] | (static_cast<uint32_t>(bytes[4]) << 8);
    if (bytes[0] & 4u) frames = 0xffffffffu;
    const uint32_t chunk = 1u + bytes[5] % 97u;
    const uint32_t seek_to = bytes[6] | (static_cast<uint32_t>(bytes[7]) << 8);
    const size_t length = size - 8;
    uint8_t* data = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (length) std::memcpy(data, bytes + 8, length);

    quendrel_ima_adpcm probe;
    const int status = quendrel_ima_adpcm_init(&probe, data, static_cast<uint32_t>(length), channels, block_align, frames);
    const bool valid = block_align >= 8u * channels && block_align <= 8192u && block_align % (4u * channels) == 0;
    decoder_fuzzing::Require((status == 0) == valid, "init's verdict on the parameters");
    if (status == 0) {
        decoder_fuzzing::Check(
            [&] {
                Ima ima{};
                ima.frames = frames;
                quendrel_ima_adpcm_init(&ima.state, data, static_cast<uint32_t>(length), channels, block_align, frames);
                return ima;
            },
            chunk, seek_to);
    }
    std::free(data);
    return 0;
}

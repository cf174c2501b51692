#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quendrel {

// The frames a WAVE IMA ADPCM block of `blockAlign` bytes holds: the sample
// of each channel's 4-byte header, then two for every other byte of the
// channel's share.
inline std::uint32_t ImaAdpcmFramesPerBlock(unsigned blockAlign, unsigned channels) {
    return 2 * (blockAlign / channels - 4) + 1;
}

// Encodes 16-bit samples as IMA ADPCM in the blocks of WAVE format 0x11, as
// Windows, sox and libsndfile read them: per block and channel a 4-byte
// header (the first sample, little-endian, then the step index and a zero
// byte), then 4-bit codes, the earlier sample in the low nibble; channels in
// turn, 4 bytes (8 samples) at a time.
//
// Every code is chosen by running the standard decoder's arithmetic (the
// clamp to 16 bits, the step index held to 0..88), so the output decodes the
// same in every decoder; the encoder searches where a plain one would not:
// each block's first step index among all 89, and each code by what it does
// to the next sample too. The last block is padded to its full size with
// codes that hold the last sample, so a player that plays the padding makes
// no click.
class ImaAdpcmEncoder {
public:
    // `blockAlign` must fit `channels` (quendrel_ima_adpcm_block_fits).
    ImaAdpcmEncoder(unsigned channels, unsigned blockAlign);

    std::uint32_t framesPerBlock() const { return framesPerBlock_; }

    // Takes interleaved samples; appends every block they complete.
    void Encode(std::span<const std::int16_t> samples, std::vector<unsigned char>& out);
    // Appends the last, partial block, padded; nothing when there is none.
    void Finish(std::vector<unsigned char>& out);

private:
    // Encodes `frames` interleaved frames (1 to framesPerBlock) as one block.
    void EncodeBlock(const std::int16_t* samples, std::size_t frames, std::vector<unsigned char>& out);

    unsigned channels_;
    unsigned blockAlign_;
    std::uint32_t framesPerBlock_;
    std::vector<std::int16_t> pending_;     // interleaved frames of the block being filled
    std::vector<std::uint8_t> lastIndex_;   // each channel's step index where its last block ended
    std::vector<std::int16_t> channel_;     // one channel's samples of a block
    std::vector<std::uint8_t> codes_;       // every channel's codes of a block, a channel after another
    std::vector<std::uint8_t> trial_;       // one channel's codes from one first step index
    std::vector<std::int16_t> aims_;        // what trial_'s codes aim at
};

}  // namespace quendrel

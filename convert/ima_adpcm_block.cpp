/*
 * Words the refusal of a block size, taking both the verdict and the limits it quotes from the
 * decoder's header.
 */
#include "convert/ima_adpcm_block.h"

#include <quendrel/ima_adpcm.h>

namespace quendrel {

std::string ImaAdpcmBlockMisfit(unsigned blockAlign, unsigned channels) {
    if (quendrel_ima_adpcm_block_fits(blockAlign, channels)) return {};
    // The multiple and the minimum grow with the channel count; the maximum is for the whole
    // block.
    return "a block of " + std::to_string(blockAlign) + " bytes does not fit " + std::to_string(channels) +
           (channels == 1 ? " channel" : " channels") + ": IMA ADPCM needs a multiple of " +
           std::to_string(QUENDREL_IMA_ADPCM_BLOCK_MULTIPLE_PER_CHANNEL * channels) + " bytes, from " +
           std::to_string(QUENDREL_IMA_ADPCM_MIN_BLOCK_PER_CHANNEL * channels) + " to " +
           std::to_string(QUENDREL_IMA_ADPCM_MAX_BLOCK);
}

}  // namespace quendrel

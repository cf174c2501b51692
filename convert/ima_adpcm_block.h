#pragma once

#include <string>

namespace quendrel {

// Why a block of `blockAlign` bytes cannot hold IMA ADPCM of `channels`
// channels, in the one wording the CLI and the conversion both give, e.g.
// "a block of 12 bytes does not fit 2 channels: IMA ADPCM needs a multiple
// of 8 bytes, from 16 to 8192"; empty when it can. The rule is the
// decoder's header's (quendrel_ima_adpcm_block_fits), so the CLI never
// writes a block the firmware refuses.
std::string ImaAdpcmBlockMisfit(unsigned blockAlign, unsigned channels);

}  // namespace quendrel

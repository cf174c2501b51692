/*
 * Builds the short-data text by joining both byte counts, in decimal, into one sentence.
 */
#include "core/export/messages.h"

namespace quendrel {

std::string DataEndsEarlyMessage(std::uint64_t saved, std::uint32_t expected) {
    return "Data ends early: saved " + std::to_string(saved) + " of " + std::to_string(expected) +
           " bytes!\n";
}

}  // namespace quendrel

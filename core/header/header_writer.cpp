/*
 * Writes a header front to back, pulling each sound's bytes from a source opened only when its
 * array is reached. One ProgressSteps object serves all the sounds, and a scope guard hides the
 * display even when a write throws.
 */
#include "core/header/header_writer.h"

#include "core/header/body_writer.h"

namespace quendrel {
namespace {

// Hides the progress display on every way out once it was shown.
class ShownProgress {
public:
    ShownProgress(ProgressDisplay& display, std::uint64_t bytes) : display_(display) {
        // A total past 32 bits is capped, not wrapped: 5000000000 bytes are shown as 4294967295.
        display_.Show(static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, UINT32_MAX)));
    }
    ~ShownProgress() { display_.Hide(); }
    ShownProgress(const ShownProgress&) = delete;
    ShownProgress& operator=(const ShownProgress&) = delete;

private:
    ProgressDisplay& display_;
};

}  // namespace

std::vector<std::uint64_t> WriteHeader(const HeaderText& text, std::span<const Sound> sounds,
                                       const SoundSourceOpener& openSource, Output& output,
                                       ProgressDisplay& progress) {
    // Length needs only the sounds, so it is known before a source is opened.
    output.Reserve(text.Length(sounds));
    output.Write(text.Head(sounds));
    std::uint64_t total = 0;
    for (const Sound& sound : sounds) total += sound.length;
    ShownProgress shown(progress, total);
    ProgressSteps steps(progress);
    std::vector<std::uint64_t> written;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        output.Write(text.ArrayHead(sounds[i]));
        // Entry i belongs to sounds[i], even when zero bytes were written.
        written.push_back(WriteBody(text.Body(), openSource(i), sounds[i].length, output, steps));
        output.Write(text.ArrayTail(sounds[i]));
    }
    output.Write(text.Tail(sounds));
    return written;
}

}  // namespace quendrel

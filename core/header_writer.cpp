/*
 * Writes a header into a sink in text order, taking sound i's bytes from sources[i]. The progress
 * display is shown between the head and the first array, and a scope guard hides it on return or
 * exception.
 */
#include "header_writer.h"

#include "body_writer.h"

namespace quendrel {
namespace {

// Hides the progress display on every way out once it was shown.
class ShownProgress {
public:
    ShownProgress(ProgressDisplay& display, std::uint64_t bytes) : display_(display) {
        // Capping keeps a total such as 4294967296 from wrapping to 0 in the cast.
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
                                       std::span<ByteSource* const> sources, ByteSink& sink,
                                       ProgressDisplay& progress) {
    sink.Write(text.Head(sounds));
    std::uint64_t total = 0;
    for (const Sound& sound : sounds) total += sound.length;
    // Declared before steps, so it is destroyed after it and Hide comes last.
    ShownProgress shown(progress, total);
    ProgressSteps steps(progress);
    std::vector<std::uint64_t> written;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        sink.Write(text.ArrayHead(sounds[i]));
        // Needs a non-null source for every sound, in the same order.
        written.push_back(WriteBody(text.Body(), *sources[i], sounds[i].length, sink, steps));
        sink.Write(text.ArrayTail(sounds[i]));
    }
    sink.Write(text.Tail(sounds));
    return written;
}

}  // namespace quendrel

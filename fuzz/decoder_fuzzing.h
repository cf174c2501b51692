// What both decoder fuzzers check: a read never writes past its buffer or
// returns more than it was asked for, tell counts the frames read, the
// stream ends at its frame count or as damaged, reading in any size gives
// the same samples, and seeking to a frame gives what reading from the
// start gives from there.
#ifndef QUENDREL_FUZZ_DECODER_FUZZING_H
#define QUENDREL_FUZZ_DECODER_FUZZING_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace decoder_fuzzing {

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "decoder fault: %s\n", what);
    std::abort();
}

inline void Require(bool condition, const char* what) {
    if (!condition) Fail(what);
}

// Decoder is a struct with Read(out, max), Tell(), Damaged(), Frames(),
// Channels() and Seek(frame). Returns the samples read `chunk` frames at a
// time from where the decoder stands.
template <typename Decoder>
std::vector<int16_t> ReadAll(Decoder& decoder, uint32_t chunk) {
    std::vector<int16_t> samples;
    const uint32_t channels = decoder.Channels();
    std::vector<int16_t> buffer(static_cast<size_t>(chunk) * channels + 1);
    for (;;) {
        const uint32_t before = decoder.Tell();
        buffer.back() = 0x5a5a;
        const uint32_t n = decoder.Read(buffer.data(), chunk);
        Require(buffer.back() == 0x5a5a, "read wrote past max_frames * channels");
        Require(n <= chunk, "read returned more than max_frames");
        Require(decoder.Tell() == before + n, "tell does not count the frames read");
        if (n == 0) {
            Require(decoder.Damaged() || decoder.Tell() == decoder.Frames(), "read ended early without damage");
            return samples;
        }
        samples.insert(samples.end(), buffer.begin(), buffer.begin() + static_cast<size_t>(n) * channels);
    }
}

// Fresh is a function that returns a new decoder over the same bytes.
template <typename Fresh>
void Check(Fresh fresh, uint32_t chunk, uint32_t seek_to) {
    auto whole = fresh();
    const std::vector<int16_t> all = ReadAll(whole, 4096);
    const bool damaged = whole.Damaged();
    auto again = fresh();
    Require(ReadAll(again, chunk) == all, "the samples depend on the read size");
    Require(again.Damaged() == damaged, "damage depends on the read size");
    const uint32_t frames = static_cast<uint32_t>(all.size() / whole.Channels());
    if (frames == 0) return;
    auto sought = fresh();
    const uint32_t target = seek_to % (frames + 1);
    // Seeking to the frame where damage ended the reading may find it.
    const int status = sought.Seek(target);
    if (status != 0 && damaged && target == frames) return;
    Require(status == 0, "seek refused a frame that reading reached");
    const std::vector<int16_t> tail = ReadAll(sought, chunk);
    const size_t start = static_cast<size_t>(target) * whole.Channels();
    Require(tail.size() >= all.size() - start, "after seek fewer frames than from the start");
    Require(std::vector<int16_t>(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(all.size() - start)) ==
                std::vector<int16_t>(all.begin() + static_cast<std::ptrdiff_t>(start), all.end()),
            "seek gives other samples than reading from the start");
}

}  // namespace decoder_fuzzing

#endif

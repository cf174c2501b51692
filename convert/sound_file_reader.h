#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "convert/conversion_request.h"

namespace quendrel {

// An audio file decoded by libsndfile (WAV of any encoding, AIFF, FLAC, Ogg
// Vorbis, Opus, MP3, ...), read as interleaved samples at full scale +-1, in
// doubles: 32-bit samples keep every bit.
class SoundFileReader {
public:
    // Null when libsndfile cannot read the file; `problem` is then its reason.
    static std::unique_ptr<SoundFileReader> Open(const std::filesystem::path& file, std::string& problem);

    ~SoundFileReader();
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    unsigned channels() const { return channels_; }
    unsigned rate() const { return rate_; }
    // The resolution of its samples in bits: 8, 16, 24 or 32 for PCM, 24 for
    // float and for lossy codecs, 16 for companded and ADPCM data.
    unsigned bits() const { return bits_; }
    // The sample format nearest to the file's own, for when none is asked for.
    SampleFormat NearestFormat() const;
    // Its length in frames, as its header or stream says.
    std::uint64_t frames() const;
    // "44100 Hz, 2 channels, FLAC (Free Lossless Audio Codec), Signed 16 bit PCM"
    std::string Description() const;
    // The container and the encoding in a few words: "WAV, 16-bit PCM",
    // "WAV, IMA ADPCM", "FLAC, 24-bit", "MP3", "Ogg Vorbis".
    std::string ShortDescription() const;

    // Reads up to `frames` frames into `samples`; fewer at the end of the
    // file, or where decoding failed (ReadError then says why).
    std::size_t Read(double* samples, std::size_t frames);
    // libsndfile's reason when decoding failed on the way; empty otherwise.
    std::string ReadError() const;

private:
    struct Handle;
    explicit SoundFileReader(std::unique_ptr<Handle> handle);

    std::unique_ptr<Handle> handle_;
    unsigned channels_ = 0, rate_ = 0, bits_ = 0;
};

}  // namespace quendrel

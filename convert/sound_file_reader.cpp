/*
 * Opens sound files through libsndfile and hands out their samples as doubles, with what the
 * file's header says about them. Open is the one way in: it checks the file, then builds the
 * reader around a Handle that owns the SNDFILE and keeps the SF_INFO from opening. The format
 * queries are answered from that SF_INFO, whose format field packs the container and the encoding
 * under two masks. Read moves through the file; a short count is explained by ReadError.
 */
#include "convert/sound_file_reader.h"

#include "convert/audio_libraries.h"

namespace quendrel {
namespace {

// Companded and ADPCM data count as 16 bits, what they decode to, rather than the 4 or 8 bits they
// are stored in.
unsigned BitsOf(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: return 8;
        case SF_FORMAT_PCM_16: return 16;
        case SF_FORMAT_PCM_24: return 24;
        case SF_FORMAT_PCM_32: return 32;
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
        case SF_FORMAT_IMA_ADPCM:
        case SF_FORMAT_MS_ADPCM:
        case SF_FORMAT_GSM610: return 16;
        default: return 24;  // float, double and the lossy codecs
    }
}

// `format` must be one masked half, a container or an encoding: libsndfile looks up a container
// whenever the container bits are set. A failed lookup gives "unknown", so callers can always
// append the result.
std::string FormatName(int format, int command) {
    SF_FORMAT_INFO info{};
    info.format = format;
    if (LoadedSndfile().command(nullptr, command, &info, sizeof info) != 0 || info.name == nullptr) return "unknown";
    return info.name;
}

}  // namespace

struct SoundFileReader::Handle {
    explicit Handle(SNDFILE* file) : file(file) {}
    ~Handle() { LoadedSndfile().close(file); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    SNDFILE* file;
    SF_INFO info{};
};

// handle_ is declared first and so initialised first; the other members must read through it, as
// the parameter has been moved from by then.
SoundFileReader::SoundFileReader(std::unique_ptr<Handle> handle)
    : handle_(std::move(handle)),
      channels_(static_cast<unsigned>(handle_->info.channels)),
      rate_(static_cast<unsigned>(handle_->info.samplerate)),
      bits_(BitsOf(handle_->info.format)) {}

SoundFileReader::~SoundFileReader() = default;

std::unique_ptr<SoundFileReader> SoundFileReader::Open(const std::filesystem::path& file, std::string& problem) {
    // Zeroed because libsndfile wants the format field to be 0 when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* opened = LoadedSndfile().open(file.c_str(), SFM_READ, &info);
    if (opened == nullptr) {
        // With no handle to ask, a null one gives the reason the last open failed.
        problem = LoadedSndfile().strerror(nullptr);
        return nullptr;
    }
    // Takes ownership before the checks below, so that returning early closes the file.
    auto handle = std::make_unique<Handle>(opened);
    handle->info = info;
    if (info.channels <= 0 || info.samplerate <= 0) {
        problem = "no samples to read";
        return nullptr;
    }
    return std::unique_ptr<SoundFileReader>(new SoundFileReader(std::move(handle)));
}

// Follows the encoding, not bits(): Vorbis or MP3 reports 24 bits yet gives S16 here, as do the
// ADPCM kinds. Signed 8-bit becomes U8, the 8-bit linear format on offer, and 64-bit float narrows
// to F32.
SampleFormat SoundFileReader::NearestFormat() const {
    switch (handle_->info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: return SampleFormat::U8;
        case SF_FORMAT_PCM_24: return SampleFormat::S24;
        case SF_FORMAT_PCM_32: return SampleFormat::S32;
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE: return SampleFormat::F32;
        case SF_FORMAT_ULAW: return SampleFormat::ULaw;
        case SF_FORMAT_ALAW: return SampleFormat::ALaw;
        default: return SampleFormat::S16;
    }
}

std::string SoundFileReader::Description() const {
    const int format = handle_->info.format;
    return std::to_string(rate_) + " Hz, " + std::to_string(channels_) + (channels_ == 1 ? " channel, " : " channels, ") +
           FormatName(format & SF_FORMAT_TYPEMASK, SFC_GET_FORMAT_INFO) + ", " +
           FormatName(format & SF_FORMAT_SUBMASK, SFC_GET_FORMAT_INFO);
}

std::uint64_t SoundFileReader::frames() const {
    return handle_->info.frames > 0 ? static_cast<std::uint64_t>(handle_->info.frames) : 0;
}

// FLAC, MPEG and Ogg return from the first switch, since there the container alone, or with its
// codec, says enough. The others set `container` and go on to the second, which adds the encoding:
// WAVEX with PCM_24 gives "WAV, 24-bit PCM".
std::string SoundFileReader::ShortDescription() const {
    const int type = handle_->info.format & SF_FORMAT_TYPEMASK;
    const int encoding = handle_->info.format & SF_FORMAT_SUBMASK;
    std::string container;
    switch (type) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64: container = "WAV"; break;
        case SF_FORMAT_AIFF: container = "AIFF"; break;
        case SF_FORMAT_FLAC: return "FLAC, " + std::to_string(bits_) + "-bit";
        case SF_FORMAT_MPEG: return encoding == SF_FORMAT_MPEG_LAYER_III ? "MP3" : "MPEG audio";
        case SF_FORMAT_OGG:
            if (encoding == SF_FORMAT_VORBIS) return "Ogg Vorbis";
            if (encoding == SF_FORMAT_OPUS) return "Ogg Opus";
            return "Ogg";
        default: container = FormatName(type, SFC_GET_FORMAT_INFO); break;
    }
    switch (encoding) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32: return container + ", " + std::to_string(bits_) + "-bit PCM";
        case SF_FORMAT_FLOAT: return container + ", 32-bit float";
        case SF_FORMAT_DOUBLE: return container + ", 64-bit float";
        case SF_FORMAT_ULAW: return container + ", u-law";
        case SF_FORMAT_ALAW: return container + ", A-law";
        case SF_FORMAT_IMA_ADPCM: return container + ", IMA ADPCM";
        case SF_FORMAT_MS_ADPCM: return container + ", MS ADPCM";
        default: return container + ", " + FormatName(encoding, SFC_GET_FORMAT_INFO);
    }
}

// Counts are in frames, so `samples` needs room for frames times channels() doubles.
std::size_t SoundFileReader::Read(double* samples, std::size_t frames) {
    return static_cast<std::size_t>(LoadedSndfile().readDouble(handle_->file, samples, static_cast<sf_count_t>(frames)));
}

std::string SoundFileReader::ReadError() const {
    if (LoadedSndfile().error(handle_->file) == SF_ERR_NO_ERROR) return {};
    std::string reason = LoadedSndfile().strerror(handle_->file);
    // Drops libsndfile's own prefix, eight characters long, so that the reason can stand inside
    // another message.
    if (reason.rfind("Error : ", 0) == 0) reason.erase(0, 8);
    return reason;
}

}  // namespace quendrel

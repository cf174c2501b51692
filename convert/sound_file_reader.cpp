#include "convert/sound_file_reader.h"

#include "convert/audio_libraries.h"

namespace quendrel {
namespace {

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

SoundFileReader::SoundFileReader(std::unique_ptr<Handle> handle)
    : handle_(std::move(handle)),
      channels_(static_cast<unsigned>(handle_->info.channels)),
      rate_(static_cast<unsigned>(handle_->info.samplerate)),
      bits_(BitsOf(handle_->info.format)) {}

SoundFileReader::~SoundFileReader() = default;

std::unique_ptr<SoundFileReader> SoundFileReader::Open(const std::filesystem::path& file, std::string& problem) {
    SF_INFO info{};
    SNDFILE* opened = LoadedSndfile().open(file.c_str(), SFM_READ, &info);
    if (opened == nullptr) {
        problem = LoadedSndfile().strerror(nullptr);
        return nullptr;
    }
    auto handle = std::make_unique<Handle>(opened);
    handle->info = info;
    if (info.channels <= 0 || info.samplerate <= 0) {
        problem = "no samples to read";
        return nullptr;
    }
    return std::unique_ptr<SoundFileReader>(new SoundFileReader(std::move(handle)));
}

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

std::size_t SoundFileReader::Read(double* samples, std::size_t frames) {
    return static_cast<std::size_t>(LoadedSndfile().readDouble(handle_->file, samples, static_cast<sf_count_t>(frames)));
}

std::string SoundFileReader::ReadError() const {
    if (LoadedSndfile().error(handle_->file) == SF_ERR_NO_ERROR) return {};
    std::string reason = LoadedSndfile().strerror(handle_->file);
    if (reason.rfind("Error : ", 0) == 0) reason.erase(0, 8);
    return reason;
}

}  // namespace quendrel

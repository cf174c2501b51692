#include "convert/convert_sound.h"

#include <vector>

#include "convert/resampler.h"
#include "convert/sample_encoder.h"
#include "convert/sound_file_reader.h"
#include "convert/spool_file.h"

namespace quendrel {
namespace {

constexpr std::size_t kBlockFrames = 4096;

// Mean of each frame's channels.
void MixToMono(const double* frames, std::size_t count, unsigned channels, std::vector<double>& out) {
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        double sum = 0;
        for (unsigned c = 0; c < channels; ++c) sum += frames[i * channels + c];
        out[i] = sum / static_cast<double>(channels);
    }
}

void DuplicateMono(const std::vector<double>& mono, std::vector<double>& out) {
    out.resize(mono.size() * 2);
    for (std::size_t i = 0; i < mono.size(); ++i) out[2 * i] = out[2 * i + 1] = mono[i];
}

}  // namespace

ConvertedSound ConvertSound(const std::filesystem::path& file, const ConversionRequest& request) {
    ConvertedSound converted;
    const auto reader = SoundFileReader::Open(file, converted.problem);
    if (!reader) return converted;
    const unsigned inChannels = reader->channels();
    const unsigned outChannels = request.channels.value_or(static_cast<std::uint16_t>(inChannels));
    if (outChannels == 2 && inChannels > 2) {
        converted.problem = "it has " + std::to_string(inChannels) + " channels: only a mono or stereo sound can have 2";
        return converted;
    }
    const unsigned outRate = request.rate.value_or(reader->rate());
    const std::string description = reader->Description();
    const SampleFormat format = request.sample.value_or(reader->NearestFormat());
    const SampleLayout layout = LayoutOf(format);
    const bool mixing = outChannels == 1 && inChannels > 1;
    const bool resampling = outRate != reader->rate();
    // Mixed or resampled samples fall between any 24-bit steps: they are
    // dithered like samples of a float file.
    const unsigned sourceBits = mixing || resampling ? 24 : reader->bits();
    const bool dither = request.dither && layout.quantizedBits != 0 && layout.quantizedBits < sourceBits;

    const unsigned workChannels = mixing ? 1 : inChannels;  // what the resampler sees
    std::unique_ptr<Resampler> resampler;
    if (resampling) resampler = std::make_unique<Resampler>(reader->rate(), outRate, workChannels);
    SampleEncoder encoder(format, dither);
    auto spool = std::make_unique<SpoolFile>();
    std::vector<double> input(kBlockFrames * inChannels), mixed, resampled, doubled;
    std::vector<unsigned char> bytes;

    const auto emit = [&](const std::vector<double>& samples) {
        const std::vector<double>* out = &samples;
        if (outChannels == 2 && workChannels == 1) {
            DuplicateMono(samples, doubled);
            out = &doubled;
        }
        bytes.clear();
        encoder.Encode(*out, bytes);
        spool->Append(bytes);
    };
    for (;;) {
        const std::size_t frames = reader->Read(input.data(), kBlockFrames);
        if (frames == 0) break;
        const double* work = input.data();
        if (mixing) {
            MixToMono(input.data(), frames, inChannels, mixed);
            work = mixed.data();
        }
        if (resampler) {
            resampled.clear();
            resampler->Process(work, frames, resampled);
            emit(resampled);
        } else {
            resampled.assign(work, work + frames * workChannels);
            emit(resampled);
        }
    }
    if (const std::string error = reader->ReadError(); !error.empty()) {
        converted.problem = error;  // a corrupt stream must not pass for a short sound
        return converted;
    }
    if (resampler) {
        resampled.clear();
        resampler->Flush(resampled);
        emit(resampled);
    }

    Sound sound;
    sound.format.formatTag = layout.formatTag;
    sound.format.encoding = layout.formatTag;
    sound.format.channels = static_cast<std::uint16_t>(outChannels);
    sound.format.sampleRate = outRate;
    sound.format.bitsPerSample = layout.bitsPerSample;
    sound.format.blockAlign = static_cast<std::uint16_t>(layout.bytesPerSample * outChannels);
    sound.format.byteRate = outRate * sound.format.blockAlign;
    spool->Finish();
    sound.dataLength = spool->size();
    sound.length = sound.dataLength;
    sound.origin = "converted from " + description;
    converted.sound = sound;
    converted.clipped = encoder.clipped();
    converted.samples = std::move(spool);
    return converted;
}

}  // namespace quendrel

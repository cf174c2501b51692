/*
 * Converts an input file into samples of the requested format, kept in a spool, and fills in a
 * Sound that describes them. Samples run from the reader through FloatConversion, which hands them
 * as doubles to a SampleEncoder whose bytes go into the spool. For a codec these are 16-bit
 * samples, and a second pass encodes them into a new spool that takes the first one's place. A
 * sound that is refused comes back as text in `problem`, with `sound` not set; a spool that cannot
 * be read back raises std::runtime_error.
 */
#include "convert/convert_sound.h"

#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

#include "convert/float_conversion.h"
#include "convert/ima_adpcm_block.h"
#include "convert/ima_adpcm_encoder.h"
#include "convert/qoa_encoder.h"
#include "convert/sample_encoder.h"
#include "convert/sound_file_reader.h"
#include "convert/spool_file.h"
#include "quendrel_limits.h"

namespace quendrel {
namespace {

constexpr std::size_t kBlockFrames = 4096;

// What a codec cannot take of a sound of `channels` channels; empty if none.
std::string CodecRefusal(SampleFormat format, unsigned channels, unsigned blockAlign) {
    if (format == SampleFormat::ImaAdpcm) return ImaAdpcmBlockMisfit(blockAlign, channels);
    if (format == SampleFormat::Qoa && channels > 2) {
        return "it has " + std::to_string(channels) + " channels: QOA is written for 1 or 2 (give --channels)";
    }
    return {};
}

// The codecs' pass: the 16-bit samples of `pcm`, encoded into another spool.
template <typename Encoder>
std::unique_ptr<SpoolFile> EncodeSpooled(const SpoolFile& pcm, unsigned channels, Encoder& encoder) {
    auto encoded = std::make_unique<SpoolFile>();
    std::FILE* file = pcm.OpenForReading();
    if (file == nullptr) throw std::runtime_error("cannot read the converted samples back from a temporary file");
    // Room for 4096 frames, 16384 bytes in stereo, so that each full read ends on a whole frame.
    std::vector<unsigned char> bytes(kBlockFrames * channels * 2), out;
    std::vector<std::int16_t> samples;
    std::size_t got = 0;
    while ((got = std::fread(bytes.data(), 1, bytes.size(), file)) > 0) {
        samples.resize(got / 2);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Low byte first: FE and FF give 0xFFFE, which is -2.
            samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        }
        out.clear();
        encoder.Encode(samples, out);
        encoded->Append(out);
    }
    // fread gives 0 both at the end and on an error; only ferror tells them apart, and it must be
    // asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) throw std::runtime_error("cannot read the converted samples back from a temporary file");
    out.clear();
    // The encoder may still add bytes here, so the encoded spool is finished only after them.
    encoder.Finish(out);
    encoded->Append(out);
    encoded->Finish();
    return encoded;
}

}  // namespace

ConvertedSound ConvertSound(const std::filesystem::path& file, const ConversionRequest& request) {
    ConvertedSound converted;
    const auto reader = SoundFileReader::Open(file, converted.problem);
    if (!reader) return converted;
    const unsigned inChannels = reader->channels();
    const unsigned outChannels = request.channels.value_or(static_cast<std::uint16_t>(inChannels));
    // Without a requested count outChannels equals inChannels, so a sound of 6 channels keeps them
    // and passes this test.
    if (outChannels == 2 && inChannels > 2) {
        converted.problem = "it has " + std::to_string(inChannels) + " channels: only a mono or stereo sound can have 2";
        return converted;
    }
    const unsigned outRate = request.rate.value_or(reader->rate());
    const std::string description = reader->Description();
    const SampleFormat format = request.sample.value_or(reader->NearestFormat());
    const unsigned blockAlign = request.blockAlign.value_or(static_cast<std::uint16_t>(limits::kImaBlockDefault * outChannels));
    // Checked before the conversion runs, so that a misfit is reported without encoding the sound
    // first.
    if (const std::string refusal = CodecRefusal(format, outChannels, blockAlign); !refusal.empty()) {
        converted.problem = refusal;
        return converted;
    }
    // A codec's samples are made 16-bit first, dithered as s16 would be.
    const SampleLayout layout = LayoutOf(IsCodec(format) ? SampleFormat::S16 : format);
    FloatConversion floating(*reader, outChannels, outRate);
    // Mixed or resampled samples fall between any 24-bit steps: they are
    // dithered like samples of a float file.
    const unsigned sourceBits = floating.MovesSamples() ? 24 : reader->bits();
    // With 16 quantized bits, an unchanged 16-bit source is not dithered, but a resampled one,
    // counted as 24 bits, is. Zero quantized bits turn dither off.
    const bool dither = request.dither && layout.quantizedBits != 0 && layout.quantizedBits < sourceBits;

    SampleEncoder encoder(format, dither);
    auto spool = std::make_unique<SpoolFile>();
    std::vector<unsigned char> bytes;
    converted.problem = floating.Run([&](const std::vector<double>& samples) {
        // Emptied on each call, or the samples of the previous call would be appended to the spool
        // again.
        bytes.clear();
        encoder.Encode(samples, bytes);
        spool->Append(bytes);
    });
    if (!converted.problem.empty()) return converted;

    Sound sound;
    sound.format.formatTag = layout.formatTag;
    sound.format.encoding = layout.formatTag;
    sound.format.channels = static_cast<std::uint16_t>(outChannels);
    sound.format.sampleRate = outRate;
    sound.format.bitsPerSample = layout.bitsPerSample;
    // At 2 bytes a sample, stereo at 44100 gives a blockAlign of 4 and a byteRate of 176400. For a
    // codec both are replaced below.
    sound.format.blockAlign = static_cast<std::uint16_t>(layout.bytesPerSample * outChannels);
    sound.format.byteRate = outRate * sound.format.blockAlign;
    spool->Finish();
    if (IsCodec(format)) {
        const SampleLayout coded = LayoutOf(format);
        // Counted while the spool still holds 16-bit samples: 400000 bytes of stereo are 100000
        // frames.
        const std::uint64_t frames = spool->size() / (2 * outChannels);
        sound.format.formatTag = sound.format.encoding = coded.formatTag;
        sound.format.bitsPerSample = coded.bitsPerSample;
        sound.frames = frames;
        if (format == SampleFormat::ImaAdpcm) {
            ImaAdpcmEncoder encoder(outChannels, blockAlign);
            // The old spool is read to its end before the assignment destroys it.
            spool = EncodeSpooled(*spool, outChannels, encoder);
            sound.format.blockAlign = static_cast<std::uint16_t>(blockAlign);
            sound.framesPerBlock = encoder.framesPerBlock();
        } else {
            // Tested before the cast below, which would silently cut a larger count.
            if (frames > std::numeric_limits<std::uint32_t>::max()) {
                converted.problem = "it is too long for QOA, whose header counts its frames in 32 bits";
                return converted;
            }
            QoaEncoder encoder(outChannels, outRate, static_cast<std::uint32_t>(frames));
            spool = EncodeSpooled(*spool, outChannels, encoder);
            sound.format.blockAlign = static_cast<std::uint16_t>(QoaFrameBytes(outChannels, kQoaFrameSamples));
            sound.framesPerBlock = kQoaFrameSamples;
        }
        // An average, rounded down: blocks of 1024 bytes and 1017 frames at 44100 give 44403 bytes
        // a second. The product is taken in 64 bits because large blocks at high rates exceed 32.
        sound.format.byteRate =
            static_cast<std::uint32_t>(std::uint64_t{outRate} * sound.format.blockAlign / sound.framesPerBlock);
    }
    // Taken after the codec pass, so it is the encoded size where there was one.
    sound.dataLength = spool->size();
    sound.length = sound.dataLength;
    sound.origin = "converted from " + description;
    converted.sound = sound;
    // This is the SampleEncoder again; the codec encoders of the same name ended with their
    // blocks. Clipping is thus reported from the step that turned doubles into samples.
    converted.clipped = encoder.clipped();
    converted.samples = std::move(spool);
    return converted;
}

}  // namespace quendrel

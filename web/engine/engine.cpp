// What the page's JavaScript calls (through engine_api.js): the CLI itself,
// and what the page shows of a file and of a preview, read by the
// conversion's own code.

#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/printing.h"
#include "cli/run_cli.h"
#include "quendrel_version.h"
#include "web/engine/web_progress.h"
#ifdef QUENDREL_HAVE_CONVERSION
#include "convert/float_conversion.h"
#include "convert/sound_file_reader.h"
#endif

// engine_api.js takes each answer from Module.quendrelFacts.
EM_JS(void, quendrel_give_facts,
      (unsigned rate, unsigned channels, unsigned bits, const char* format, double frames), {
    Module.quendrelFacts = {
        rate: rate, channels: channels, bits: bits, format: UTF8ToString(format),
        frames: frames, seconds: frames / rate
    };
});
EM_JS(void, quendrel_give_error, (const char* error), {
    Module.quendrelFacts = {error: UTF8ToString(error)};
});

namespace {

constexpr double kNotMeasured = std::numeric_limits<double>::quiet_NaN();

#ifdef QUENDREL_HAVE_CONVERSION
// The signal-to-noise ratio of `played` against `original` made into the
// same rate and channels in floating point, over the frames both have.
double MeasureSnr(quendrel::SoundFileReader& original, unsigned rate, unsigned channels,
                  quendrel::SoundFileReader& played) {
    const unsigned ownChannels = original.channels();
    if (played.channels() != channels || played.rate() != rate ||
        !(channels == 1 || channels == ownChannels || (channels == 2 && ownChannels == 1))) {
        return kNotMeasured;
    }
    quendrel::FloatConversion floating(original, channels, rate);
    constexpr std::size_t kBlockFrames = 4096;
    std::vector<double> heard(kBlockFrames * channels);
    std::size_t have = 0, next = 0;
    bool ended = false;
    double signal = 0, noise = 0;
    const std::string problem = floating.Run([&](const std::vector<double>& samples) {
        for (const double sample : samples) {
            if (next == have && !ended) {
                have = played.Read(heard.data(), kBlockFrames) * channels;
                next = 0;
                ended = have == 0;
            }
            if (ended) return;
            const double error = heard[next++] - sample;
            signal += sample * sample;
            noise += error * error;
        }
    });
    if (!problem.empty() || !played.ReadError().empty()) return kNotMeasured;
    if (noise == 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(signal / noise);
}
#endif

}  // namespace

extern "C" {

// Runs quendrel-cli with these arguments (without the program's name);
// returns its exit status. Its standard output and error are flushed before
// it returns, for engine_api.js to collect.
EMSCRIPTEN_KEEPALIVE int quendrel_engine_run_cli(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    quendrel::web::WebProgress progress;
    const int status = quendrel::cli::RunCli(arguments, progress, stdout, stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

// The facts of an audio file as the conversion reads it, or the CLI's own
// line for a file it cannot read.
EMSCRIPTEN_KEEPALIVE void quendrel_engine_facts(const char* name) {
#ifdef QUENDREL_HAVE_CONVERSION
    std::string problem;
    const auto reader = quendrel::SoundFileReader::Open(name, problem);
    if (!reader) {
        quendrel_give_error(quendrel::cli::Problem(name, problem).c_str());
        return;
    }
    quendrel_give_facts(reader->rate(), reader->channels(), reader->bits(), reader->ShortDescription().c_str(),
                        static_cast<double>(reader->frames()));
#else
    quendrel_give_error(quendrel::cli::Problem(name, "this engine was built without conversion").c_str());
#endif
}

// See engine_api.js's snr; NaN where it cannot be measured.
EMSCRIPTEN_KEEPALIVE double quendrel_engine_snr(const char* original, unsigned rate, unsigned channels,
                                                const char* preview) {
#ifdef QUENDREL_HAVE_CONVERSION
    std::string problem;
    const auto source = quendrel::SoundFileReader::Open(original, problem);
    const auto played = quendrel::SoundFileReader::Open(preview, problem);
    if (!source || !played) return kNotMeasured;
    try {
        return MeasureSnr(*source, rate, channels, *played);
    } catch (const std::runtime_error&) {
        return kNotMeasured;  // libsoxr refused the rates
    }
#else
    (void)original, (void)rate, (void)channels, (void)preview;
    return kNotMeasured;
#endif
}

EMSCRIPTEN_KEEPALIVE const char* quendrel_engine_version() { return QUENDREL_VERSION; }

}  // extern "C"

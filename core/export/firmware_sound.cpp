/*
 * Turns one wave input into the sound a firmware header describes. The chunk walk supplies the
 * format, the data position and the frame fact; the sample bytes held then set the data length and
 * the frame count. Each early return leaves `sound` empty and puts the reason in `problem`.
 */
#include "core/export/firmware_sound.h"

#include "core/wave/sample_loop.h"
#include "core/wave/wave_format.h"

namespace quendrel {

FirmwareSoundRead ReadFirmwareSound(ByteSource& source, const HeaderFormat& format, bool allowShort) {
    FirmwareSoundRead read;
    const WaveChunksRead chunks = ReadWaveChunks(source);
    if (!chunks.chunks) {
        read.problem = chunks.problem;
        return read;
    }
    const auto& [wave, data, factFrames] = *chunks.chunks;
    if (wave.blockAlign == 0) {
        read.problem = "the \"fmt \" chunk gives a block align of 0";
        return read;
    }
    // Stored before the check, so a refused input still reports both `held` and `claimed`.
    read.held = HeldSampleBytes(source, data);
    if (read.held < data.size) {
        read.claimed = data.size;
        if (!allowShort) {
            read.problem = "the data chunk ends early: its size field claims " + std::to_string(data.size) +
                           " bytes, the file holds " + std::to_string(read.held);
            return read;
        }
    }
    Sound sound;
    sound.format = wave;
    sound.dataLength = read.held;
    const FrameCount count = CountFrames(wave, read.held, factFrames);
    sound.framesPerBlock = count.perBlock;
    sound.frames = count.frames;
    // The loop describes the samples, whatever the array holds.
    if (const auto loop = ReadSampleLoop(source)) sound.loop = LoopWithin(*loop, count.frames);
    // With samples at offset 44 and 1000 bytes held, the array starts at 44 and has 1000 bytes; a
    // whole-file array starts at 0 and takes in everything around them.
    sound.length = format.wholeFile ? source.Size() : read.held;
    read.firstByte = format.wholeFile ? 0 : data.offset;
    read.samplesOffset = data.offset;
    read.sound = sound;
    return read;
}

}  // namespace quendrel

# The limits of what quendrel-cli converts to and writes: the one table the
# CLI's checks, messages and help, the conversion and quendrel_add_sounds all
# read. The build makes the C++ header quendrel_limits.h from it
# (cmake/quendrel_limits.h.in); quendrel_add_sounds includes it when called.
# tests/limits/ runs each limit's edges through every reader.

# --rate, RATE: the rates a sound is resampled to, in Hz.
set(QUENDREL_LOWEST_RATE 1000)
set(QUENDREL_HIGHEST_RATE 384000)
# --channels, CHANNELS: the channel counts a sound is mixed to.
set(QUENDREL_CHANNEL_COUNTS 1 2)
# --sample, SAMPLE: the formats a sound is written in, by name (in the order
# of the C++ enum quendrel::SampleFormat).
set(QUENDREL_SAMPLE_FORMATS u8 s16 s24 s32 f32 ulaw alaw ima-adpcm qoa)
# --block-align, BLOCK_ALIGN: an IMA ADPCM block holds a multiple of
# QUENDREL_IMA_BLOCK_STEP bytes a channel (a channel's 8 samples are 4 bytes),
# at least QUENDREL_IMA_BLOCK_LEAST a channel (its 4-byte header and one step
# of codes), at most QUENDREL_IMA_BLOCK_MOST in all; QUENDREL_IMA_BLOCK_DEFAULT
# a channel when none is given.
set(QUENDREL_IMA_BLOCK_STEP 4)
set(QUENDREL_IMA_BLOCK_LEAST 8)
set(QUENDREL_IMA_BLOCK_MOST 8192)
set(QUENDREL_IMA_BLOCK_DEFAULT 256)
# --align, ALIGN: an array's alignment, a power of two up to this many bytes.
set(QUENDREL_HIGHEST_ALIGN 4096)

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
# of codes), at most QUENDREL_IMA_BLOCK_MOST in all. The rule is the decoder's
# header's: its numbers are read from its #defines, beside this file in the
# source tree, and in the installed package where Quendrel::decoders has its
# headers. QUENDREL_IMA_BLOCK_DEFAULT a channel when none is given.
cmake_path(SET quendrel_decoder_header NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../include/quendrel/ima_adpcm.h")
if(NOT EXISTS "${quendrel_decoder_header}" AND TARGET Quendrel::decoders)
  get_target_property(quendrel_decoder_header Quendrel::decoders INTERFACE_INCLUDE_DIRECTORIES)
  list(GET quendrel_decoder_header 0 quendrel_decoder_header)
  set(quendrel_decoder_header "${quendrel_decoder_header}/quendrel/ima_adpcm.h")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${quendrel_decoder_header}")
file(STRINGS "${quendrel_decoder_header}" quendrel_block_rule
     REGEX "^#define QUENDREL_IMA_ADPCM_(BLOCK_MULTIPLE_PER_CHANNEL|MIN_BLOCK_PER_CHANNEL|MAX_BLOCK) ")
unset(QUENDREL_IMA_BLOCK_STEP)
unset(QUENDREL_IMA_BLOCK_LEAST)
unset(QUENDREL_IMA_BLOCK_MOST)
foreach(line IN LISTS quendrel_block_rule)
  if(line MATCHES "_BLOCK_MULTIPLE_PER_CHANNEL ([0-9]+)u?$")
    set(QUENDREL_IMA_BLOCK_STEP ${CMAKE_MATCH_1})
  elseif(line MATCHES "_MIN_BLOCK_PER_CHANNEL ([0-9]+)u?$")
    set(QUENDREL_IMA_BLOCK_LEAST ${CMAKE_MATCH_1})
  elseif(line MATCHES "_MAX_BLOCK ([0-9]+)u?$")
    set(QUENDREL_IMA_BLOCK_MOST ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT DEFINED QUENDREL_IMA_BLOCK_STEP OR NOT DEFINED QUENDREL_IMA_BLOCK_LEAST OR NOT DEFINED QUENDREL_IMA_BLOCK_MOST)
  message(FATAL_ERROR "${quendrel_decoder_header} does not define the IMA ADPCM block rule's three numbers")
endif()
set(QUENDREL_IMA_BLOCK_DEFAULT 256)
# --align, ALIGN: an array's alignment, a power of two up to this many bytes.
set(QUENDREL_HIGHEST_ALIGN 4096)

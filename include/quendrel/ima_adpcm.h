/* quendrel/ima_adpcm.h - IMA ADPCM decoder for firmware, in one header.
   Part of Quendrel. MIT License, Copyright (c) 2026 the Quendrel authors (the full text is in its LICENSE).

   What it does
     Turns the data chunk of a WAVE file in IMA ADPCM (format tag 0x11, the
     layout Windows, sox and libsndfile write) into 16-bit PCM, mono or
     stereo, a few frames at a time, straight from flash.

   How to call it
       #include <quendrel/ima_adpcm.h>
       quendrel_ima_adpcm s;
       int16_t out[64 * 2];
       uint32_t n;
       if (quendrel_ima_adpcm_init(&s, data, length, channels, block_align, frames) == QUENDREL_IMA_ADPCM_OK)
           while ((n = quendrel_ima_adpcm_read(&s, out, 64)) > 0)
               play(out, n);                        (n frames, interleaved)
       if (quendrel_ima_adpcm_damaged(&s)) ...      (ended early on bad data)

     data/length: the data chunk's bytes. channels: 1 or 2. block_align: from
     the fmt chunk, a multiple of 4 * channels from 8 * channels to 8192.
     frames: the true count of frames (the fact chunk's), which stops the
     output before the padding of the last block.
     init returns QUENDREL_IMA_ADPCM_OK (0), or a negative result for bad
     parameters (the state is then unusable): ..._INVALID_ARGUMENT for no
     state or no data, ..._UNSUPPORTED_CHANNELS, ..._INVALID_BLOCK_ALIGN.
     read writes at most max_frames frames (max_frames * channels samples)
     and returns how many; 0 means the end, or damage when
     quendrel_ima_adpcm_damaged() says so. seek(&s, frame) moves to any frame
     from 0 to frames (seek to 0 starts a loop again) and returns ..._OK,
     ..._OUT_OF_RANGE for a frame past the end, or ..._DAMAGED when the data
     on the way is damaged. tell(&s) is the next frame read will return.

     The last block may be cut short (length need not be a multiple of
     block_align) as long as it holds the frames asked for. Data that ends
     before `frames`, or a block whose step index is above 88
     (QUENDREL_IMA_ADPCM_LAST_STEP_INDEX), ends the stream as damaged.

     The block rule, for every program that writes or checks IMA ADPCM, not
     only this decoder: a block of `channels` channels holds a multiple of
     QUENDREL_IMA_ADPCM_BLOCK_MULTIPLE_PER_CHANNEL (4) bytes a channel, at
     least QUENDREL_IMA_ADPCM_MIN_BLOCK_PER_CHANNEL (8) a channel and at most
     QUENDREL_IMA_ADPCM_MAX_BLOCK (8192) bytes in all.
     quendrel_ima_adpcm_block_fits(block_align, channels) is nonzero for a
     block that keeps it (and channels from 1 up); init refuses the others.

     QUENDREL_IMA_ADPCM_VERSION is this header's version as a string, "1.1.0",
     and QUENDREL_IMA_ADPCM_VERSION_MAJOR, _MINOR and _PATCH its numbers: the
     version of this API, not of the program that ships it. A new MINOR adds
     to the API, a new MAJOR changes it.

     Cost: the work of a block is done once a block, the samples in a tight
     loop; reading 32 frames or more at a time costs about the same per
     sample as reading whole blocks.

   What it never does
     Allocate, call a library (it needs <stdint.h> and <stddef.h> only, and
     <avr/pgmspace.h> on AVR), read a byte before data or at data + length
     and beyond, write past out + max_frames * channels, or depend on int
     being wider than 16 bits. Every byte of the data is read through
     QUENDREL_READ_BYTE(p); define it before including this header to read
     elsewhere than RAM, e.g.
         #define QUENDREL_READ_BYTE(p) pgm_read_byte(p)
     for data in an AVR's PROGMEM.
     Addresses are pointers unless the program defines QUENDREL_ADDRESS,
     QUENDREL_DATA and QUENDREL_ADDRESS_OF first (see their definition): the
     AVR player does, on chips with more than 64 KiB of flash, and init()
     then takes a sound's 32-bit flash address.

   Size
     sizeof(quendrel_ima_adpcm) is 32 bytes on AVR (2-byte pointers) and
     36 bytes on 32-bit ARM. The decoder reads one table, the difference
     each code makes at each step (1,424 bytes of constant data): in flash
     on AVR (PROGMEM, read with pgm_read_word), so no RAM there; a plain
     const array elsewhere. A read takes about 40 bytes of stack.
*/
/* Not QUENDREL_..._H: that is how the headers of sounds are guarded, and a
   sound named "ima_adpcm" must not hide this header, nor this header it. */
#ifndef QUENDREL_IMA_ADPCM__INCLUDED
#define QUENDREL_IMA_ADPCM__INCLUDED

#define QUENDREL_IMA_ADPCM_VERSION_MAJOR 1
#define QUENDREL_IMA_ADPCM_VERSION_MINOR 1
#define QUENDREL_IMA_ADPCM_VERSION_PATCH 0
#define QUENDREL_IMA_ADPCM_VERSION "1.1.0"

#include <stddef.h>
#include <stdint.h>

#ifndef QUENDREL_READ_BYTE
#define QUENDREL_READ_BYTE(p) (*(const uint8_t *)(p))
/* Left defined: the AVR player, which reads flash, refuses to come after it. */
#define QUENDREL_IMA_ADPCM__READS_RAM
#endif

/* Where the data lies: a pointer, unless a program defines, before this
   header, QUENDREL_ADDRESS as an integer type of addresses that its
   QUENDREL_READ_BYTE reads, with QUENDREL_DATA, the type init() takes, and
   QUENDREL_ADDRESS_OF(data), the address of that (the AVR player does, to
   read flash beyond 64 KiB). */
#ifndef QUENDREL_ADDRESS
#define QUENDREL_ADDRESS const uint8_t *
#define QUENDREL_DATA const void *
#define QUENDREL_ADDRESS_OF(data) ((const uint8_t *)(data))
#endif

/* Every function is static: a program that calls some of them builds
   without warnings about the others. The few that run once a sample are
   always inlined, whatever the optimisation asked for. (This macro and every
   other internal one are undefined at the end of the header.) */
#if defined(__GNUC__) || defined(__clang__)
#define QUENDREL_IMA_ADPCM__FUNCTION static __attribute__((unused))
#define QUENDREL_IMA_ADPCM__INLINE static inline __attribute__((always_inline, unused))
#else
#define QUENDREL_IMA_ADPCM__FUNCTION static inline
#define QUENDREL_IMA_ADPCM__INLINE static inline
#endif

/* The step table lives in flash on AVR, where a const array would otherwise
   be copied to RAM at start-up. */
#if defined(__AVR__)
#include <avr/pgmspace.h>
#define QUENDREL_IMA_ADPCM__TABLE PROGMEM
#define QUENDREL_IMA_ADPCM__DIFFERENCE(at) ((uint16_t)pgm_read_word(&quendrel_ima_adpcm__differences[at]))
#else
#define QUENDREL_IMA_ADPCM__TABLE
#define QUENDREL_IMA_ADPCM__DIFFERENCE(at) (quendrel_ima_adpcm__differences[at])
#endif

/* What init and seek return. */
#define QUENDREL_IMA_ADPCM_OK 0
#define QUENDREL_IMA_ADPCM_INVALID_ARGUMENT (-1)     /* no state, or no data for a length */
#define QUENDREL_IMA_ADPCM_UNSUPPORTED_CHANNELS (-2) /* not 1 or 2 */
#define QUENDREL_IMA_ADPCM_INVALID_BLOCK_ALIGN (-3)  /* a block_align that breaks the block rule (below) */
#define QUENDREL_IMA_ADPCM_OUT_OF_RANGE (-4)         /* seek: a frame past the end */
#define QUENDREL_IMA_ADPCM_DAMAGED (-5)              /* seek: the data on the way is damaged */

/* The block rule. A channel's share of a block is its 4-byte header and
   groups of 4 bytes (8 codes); at most 8192 bytes keeps a block's frames
   (16377 in mono) within the 16 bits the state counts them in. */
#define QUENDREL_IMA_ADPCM_BLOCK_MULTIPLE_PER_CHANNEL 4u
#define QUENDREL_IMA_ADPCM_MIN_BLOCK_PER_CHANNEL 8u
#define QUENDREL_IMA_ADPCM_MAX_BLOCK 8192u

/* The highest step index a block's header may hold. */
#define QUENDREL_IMA_ADPCM_LAST_STEP_INDEX 88u

#ifdef __cplusplus
extern "C" {
#endif

typedef struct quendrel_ima_adpcm {
    QUENDREL_ADDRESS data;
    uint32_t length;
    uint32_t frames;          /* frames in the sound */
    uint16_t block_align;
    uint8_t channels;
    uint8_t damaged;          /* nonzero once bad data ended the stream */
    /* From here on, what changes as the sound is read: a copy of it taken
       at a frame brings the decoder back there at once (the AVR player's
       gapless loops). */
    uint32_t position;        /* the next frame read returns */
    uint32_t block_offset;    /* the current block's first byte */
    uint16_t block_frame;     /* the next frame's index in its block */
    uint16_t block_frames;    /* frames the current block holds, 0 before its header is read */
    int16_t predictor[2];
    uint8_t step_index[2];
} quendrel_ima_adpcm;

/* The 89 steps, as a list the tables below are made from. */
#define QUENDREL_IMA_ADPCM__STEP_LIST(X)                                                                             \
    X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(16) X(17) X(19) X(21) X(23) X(25) X(28) X(31) X(34) X(37) X(41)   \
    X(45) X(50) X(55) X(60) X(66) X(73) X(80) X(88) X(97) X(107) X(118) X(130) X(143) X(157) X(173) X(190) X(209)    \
    X(230) X(253) X(279) X(307) X(337) X(371) X(408) X(449) X(494) X(544) X(598) X(658) X(724) X(796) X(876) X(963)  \
    X(1060) X(1166) X(1282) X(1411) X(1552) X(1707) X(1878) X(2066) X(2272) X(2499) X(2749) X(3024) X(3327) X(3660)  \
    X(4026) X(4428) X(4871) X(5358) X(5894) X(6484) X(7132) X(7845) X(8630) X(9493) X(10442) X(11487) X(12635)       \
    X(13899) X(15289) X(16818) X(18500) X(20350) X(22385) X(24623) X(27086) X(29794) X(32767)

#define QUENDREL_IMA_ADPCM__PLAIN_STEP(step) step,
/* The difference each magnitude (a code's low 3 bits) adds at a step, as
   decoders sum it: the step's eighth, plus the step (bit 2), its half (bit
   1) and its quarter (bit 0), each shifted from the step. At most
   32767 * 15 / 8: they fit 16 bits unsigned. */
#define QUENDREL_IMA_ADPCM__DIFFERENCES(step) QUENDREL_IMA_ADPCM__DIFFERENCES_OF(step##u)
#define QUENDREL_IMA_ADPCM__DIFFERENCES_OF(s)                                                                    \
    (s >> 3), (s >> 3) + (s >> 2), (s >> 3) + (s >> 1), (s >> 3) + (s >> 1) + (s >> 2), (s >> 3) + s,          \
        (s >> 3) + s + (s >> 2), (s >> 3) + s + (s >> 1), (s >> 3) + s + (s >> 1) + (s >> 2),

static const uint16_t quendrel_ima_adpcm__steps[89] = {QUENDREL_IMA_ADPCM__STEP_LIST(QUENDREL_IMA_ADPCM__PLAIN_STEP)};

/* The decoder reads this one: a lookup instead of three shifts and adds. */
static const uint16_t quendrel_ima_adpcm__differences[89 * 8] QUENDREL_IMA_ADPCM__TABLE = {
    QUENDREL_IMA_ADPCM__STEP_LIST(QUENDREL_IMA_ADPCM__DIFFERENCES)};

#undef QUENDREL_IMA_ADPCM__STEP_LIST
#undef QUENDREL_IMA_ADPCM__PLAIN_STEP
#undef QUENDREL_IMA_ADPCM__DIFFERENCES
#undef QUENDREL_IMA_ADPCM__DIFFERENCES_OF
#undef QUENDREL_IMA_ADPCM__TABLE

/* One channel's decoder between codes. */
typedef struct quendrel_ima_adpcm__channel {
    int16_t sample;
    uint8_t index;
} quendrel_ima_adpcm__channel;

/* One 4-bit code through the decoder, as every IMA ADPCM decoder runs it:
   the difference of the code's magnitude at the step (the table above)
   added, or taken away for bit 3, the sum held to 16 bits; the step index
   moved by -1 for magnitudes 0 to 3 and by 2, 4, 6 or 8 for 4 to 7, held to
   0..88. Returns the new sample. The encoder codes with this too. */
QUENDREL_IMA_ADPCM__INLINE int16_t quendrel_ima_adpcm__decode_code(quendrel_ima_adpcm__channel *channel, uint8_t code)
{
    uint8_t index = channel->index;
    uint16_t difference = QUENDREL_IMA_ADPCM__DIFFERENCE((uint16_t)(index * 8u + (code & 7u)));
    /* The sample offset by 32768, so that holding it to 16 bits is a check
       of the unsigned sum's carry or borrow. */
    uint16_t offset = (uint16_t)((uint16_t)channel->sample ^ 0x8000u);
    if (code & 8) {
        offset = difference > offset ? 0u : (uint16_t)(offset - difference);
    } else {
        uint16_t room = (uint16_t)(0xffffu - offset);
        offset = difference > room ? 0xffffu : (uint16_t)(offset + difference);
    }
    if (code & 4) {
        index = (uint8_t)(index + 2u * (code & 3u) + 2u);
        if (index > QUENDREL_IMA_ADPCM_LAST_STEP_INDEX)
            index = QUENDREL_IMA_ADPCM_LAST_STEP_INDEX;
    } else if (index != 0) {
        --index;
    }
    channel->index = index;
    /* Back from the offset, never converting a value int16_t cannot hold. */
    channel->sample = (int16_t)((int32_t)offset - 32768);
    return channel->sample;
}

/* Frames one block holds: its header's sample and two per code byte. */
QUENDREL_IMA_ADPCM__FUNCTION uint16_t quendrel_ima_adpcm__block_frames(uint16_t block_align, uint8_t channels)
{
    return (uint16_t)(2u * (block_align / channels - 4u) + 1u);
}

/* Whether block_align keeps the block rule for `channels` channels (from 1
   up: the rule holds for any count, the decoder plays 1 or 2). A count too
   great for any block is refused before the products below could wrap. */
QUENDREL_IMA_ADPCM__FUNCTION int quendrel_ima_adpcm_block_fits(uint32_t block_align, uint32_t channels)
{
    return channels != 0 && channels <= QUENDREL_IMA_ADPCM_MAX_BLOCK / QUENDREL_IMA_ADPCM_MIN_BLOCK_PER_CHANNEL &&
           block_align <= QUENDREL_IMA_ADPCM_MAX_BLOCK &&
           block_align >= QUENDREL_IMA_ADPCM_MIN_BLOCK_PER_CHANNEL * channels &&
           block_align % (QUENDREL_IMA_ADPCM_BLOCK_MULTIPLE_PER_CHANNEL * channels) == 0;
}

QUENDREL_IMA_ADPCM__FUNCTION int quendrel_ima_adpcm_init(quendrel_ima_adpcm *s, QUENDREL_DATA data, uint32_t length,
                                                         uint32_t channels, uint32_t block_align, uint32_t frames)
{
    if (s == NULL || (data == 0 && length != 0))
        return QUENDREL_IMA_ADPCM_INVALID_ARGUMENT;
    if (channels != 1 && channels != 2)
        return QUENDREL_IMA_ADPCM_UNSUPPORTED_CHANNELS;
    if (!quendrel_ima_adpcm_block_fits(block_align, channels))
        return QUENDREL_IMA_ADPCM_INVALID_BLOCK_ALIGN;
    s->data = QUENDREL_ADDRESS_OF(data);
    s->length = length;
    s->frames = frames;
    s->position = 0;
    s->block_offset = 0;
    s->block_align = (uint16_t)block_align;
    s->block_frame = 0;
    s->block_frames = 0;
    s->predictor[0] = s->predictor[1] = 0;
    s->step_index[0] = s->step_index[1] = 0;
    s->channels = (uint8_t)channels;
    s->damaged = 0;
    return QUENDREL_IMA_ADPCM_OK;
}

/* Reads the header of the block at s->block_offset. Returns 0 when the
   block's header is whole and sane. */
QUENDREL_IMA_ADPCM__FUNCTION int quendrel_ima_adpcm__start_block(quendrel_ima_adpcm *s)
{
    uint32_t have, groups;
    uint8_t c;
    uint8_t header = (uint8_t)(4u * s->channels);
    if (s->block_offset >= s->length || s->length - s->block_offset < header)
        return -1;
    have = s->length - s->block_offset;
    if (have > s->block_align)
        have = s->block_align;
    for (c = 0; c < s->channels; ++c) {
        QUENDREL_ADDRESS p = s->data + s->block_offset + 4u * c;
        uint16_t sample = (uint16_t)(QUENDREL_READ_BYTE(p) | ((uint16_t)QUENDREL_READ_BYTE(p + 1) << 8));
        uint8_t index = QUENDREL_READ_BYTE(p + 2);
        if (index > QUENDREL_IMA_ADPCM_LAST_STEP_INDEX)
            return -1;
        s->predictor[c] = (int16_t)(sample >= 0x8000u ? (int32_t)sample - 65536 : (int32_t)sample);
        s->step_index[c] = index;
    }
    /* Only whole groups of 4 bytes per channel count in a block cut short. */
    groups = (have - header) / header;
    s->block_frames = (uint16_t)(1u + 8u * groups);
    if (have == s->block_align)
        s->block_frames = quendrel_ima_adpcm__block_frames(s->block_align, s->channels);
    s->block_frame = 0;
    return 0;
}

/* Codes first..first + count - 1 (count >= 1) of one channel's stream, the
   low nibble of a byte before its high one, from p, the byte holding code
   `first`; the samples to out, `stride` apart. */
QUENDREL_IMA_ADPCM__INLINE void quendrel_ima_adpcm__codes(quendrel_ima_adpcm__channel *channel, QUENDREL_ADDRESS p,
                                                          uint16_t first, uint16_t count, int16_t *out, uint8_t stride)
{
    quendrel_ima_adpcm__channel state = *channel;
    uint8_t byte;
    if (first & 1u) {
        *out = quendrel_ima_adpcm__decode_code(&state, (uint8_t)(QUENDREL_READ_BYTE(p) >> 4));
        out += stride;
        ++p;
        --count;
    }
    for (; count >= 2; count = (uint16_t)(count - 2u)) {
        byte = QUENDREL_READ_BYTE(p);
        ++p;
        *out = quendrel_ima_adpcm__decode_code(&state, (uint8_t)(byte & 0x0fu));
        out += stride;
        *out = quendrel_ima_adpcm__decode_code(&state, (uint8_t)(byte >> 4));
        out += stride;
    }
    if (count != 0)
        *out = quendrel_ima_adpcm__decode_code(&state, (uint8_t)(QUENDREL_READ_BYTE(p) & 0x0fu));
    *channel = state;
}

/* `count` frames (>= 1) of the current block from s->block_frame on, which
   is past the header's frame, into out. */
QUENDREL_IMA_ADPCM__FUNCTION void quendrel_ima_adpcm__block_run(quendrel_ima_adpcm *s, int16_t *out, uint16_t count)
{
    /* Code n of a channel: byte n / 2 of its stream, low nibble first; the
       channels' streams take turns in groups of 4 bytes (8 codes). */
    QUENDREL_ADDRESS codes = s->data + s->block_offset + 4u * s->channels;
    uint16_t n = (uint16_t)(s->block_frame - 1u);
    quendrel_ima_adpcm__channel channel;
    if (s->channels == 1) {
        channel.sample = s->predictor[0];
        channel.index = s->step_index[0];
        quendrel_ima_adpcm__codes(&channel, codes + n / 2u, n, count, out, 1);
        s->predictor[0] = channel.sample;
        s->step_index[0] = channel.index;
        return;
    }
    {
        quendrel_ima_adpcm__channel right;
        channel.sample = s->predictor[0];
        channel.index = s->step_index[0];
        right.sample = s->predictor[1];
        right.index = s->step_index[1];
        while (count != 0) {
            uint16_t in_group = (uint16_t)(8u - (n & 7u));
            QUENDREL_ADDRESS group = codes + (n >> 3) * 8u + ((n & 7u) >> 1);
            if (in_group > count)
                in_group = count;
            quendrel_ima_adpcm__codes(&channel, group, n, in_group, out, 2);
            quendrel_ima_adpcm__codes(&right, group + 4, n, in_group, out + 1, 2);
            out += 2u * in_group;
            n = (uint16_t)(n + in_group);
            count = (uint16_t)(count - in_group);
        }
        s->predictor[0] = channel.sample;
        s->step_index[0] = channel.index;
        s->predictor[1] = right.sample;
        s->step_index[1] = right.index;
    }
}

QUENDREL_IMA_ADPCM__FUNCTION uint32_t quendrel_ima_adpcm_read(quendrel_ima_adpcm *s, int16_t *out, uint32_t max_frames)
{
    uint32_t done = 0;
    if (s->damaged || s->position >= s->frames)
        return 0;
    if (max_frames > s->frames - s->position)
        max_frames = s->frames - s->position;
    while (max_frames != 0) {
        uint16_t run;
        /* block_frames is 0 before the first block's header is read. */
        if (s->block_frame >= s->block_frames) {
            if (s->block_frames != 0)
                s->block_offset += s->block_align;
            if (quendrel_ima_adpcm__start_block(s) != 0) {
                s->block_frames = 0;
                s->damaged = 1;
                break;
            }
        }
        if (s->block_frame == 0) {
            out[0] = s->predictor[0];
            if (s->channels == 2)
                out[1] = s->predictor[1];
            run = 1;
        } else {
            run = (uint16_t)(s->block_frames - s->block_frame);
            if (run > max_frames)
                run = (uint16_t)max_frames;
            quendrel_ima_adpcm__block_run(s, out, run);
        }
        out += (size_t)run * s->channels;
        s->block_frame = (uint16_t)(s->block_frame + run);
        done += run;
        max_frames -= run;
    }
    s->position += done;
    return done;
}

QUENDREL_IMA_ADPCM__FUNCTION int quendrel_ima_adpcm_seek(quendrel_ima_adpcm *s, uint32_t frame)
{
    int16_t scratch[8 * 2];
    uint32_t per_block = quendrel_ima_adpcm__block_frames(s->block_align, s->channels);
    uint32_t block = frame / per_block;
    uint32_t skip = frame % per_block;
    if (frame > s->frames)
        return QUENDREL_IMA_ADPCM_OUT_OF_RANGE;
    s->damaged = 0;
    s->position = block * per_block;
    s->block_offset = block * (uint32_t)s->block_align;
    s->block_frames = 0;
    s->block_frame = 0;
    if (frame == s->frames && skip == 0)
        return QUENDREL_IMA_ADPCM_OK; /* the end, perhaps past the last block */
    if (quendrel_ima_adpcm__start_block(s) != 0) {
        s->block_frames = 0;
        s->damaged = 1;
        return QUENDREL_IMA_ADPCM_DAMAGED;
    }
    while (skip > 0) {
        uint32_t step = skip < 8u ? skip : 8u;
        if (quendrel_ima_adpcm_read(s, scratch, step) != step)
            return QUENDREL_IMA_ADPCM_DAMAGED;
        skip -= step;
    }
    return QUENDREL_IMA_ADPCM_OK;
}

QUENDREL_IMA_ADPCM__FUNCTION uint32_t quendrel_ima_adpcm_tell(const quendrel_ima_adpcm *s)
{
    return s->position;
}

QUENDREL_IMA_ADPCM__FUNCTION int quendrel_ima_adpcm_damaged(const quendrel_ima_adpcm *s)
{
    return s->damaged != 0;
}

#ifdef __cplusplus
}
#endif

#undef QUENDREL_IMA_ADPCM__DIFFERENCE
#undef QUENDREL_IMA_ADPCM__FUNCTION
#undef QUENDREL_IMA_ADPCM__INLINE

#endif

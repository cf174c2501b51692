/* quendrel/ima_adpcm.h - IMA ADPCM decoder for firmware, in one header.

   What it does
     Turns the data chunk of a WAVE file in IMA ADPCM (format tag 0x11, the
     layout Windows, sox and libsndfile write) into 16-bit PCM, mono or
     stereo, a few frames at a time, straight from flash.

   How to call it
       #include <quendrel/ima_adpcm.h>
       quendrel_ima_adpcm s;
       int16_t out[64 * 2];
       uint32_t n;
       if (quendrel_ima_adpcm_init(&s, data, length, channels, block_align, frames) == 0)
           while ((n = quendrel_ima_adpcm_read(&s, out, 64)) > 0)
               play(out, n);                        (n frames, interleaved)
       if (quendrel_ima_adpcm_damaged(&s)) ...      (ended early on bad data)

     data/length: the data chunk's bytes. channels: 1 or 2. block_align: from
     the fmt chunk, a multiple of 4 * channels from 8 * channels to 8192.
     frames: the true count of frames (the fact chunk's), which stops the
     output before the padding of the last block.
     init returns 0, or a negative number for bad parameters (the state is
     then unusable). read writes at most max_frames frames (max_frames *
     channels samples) and returns how many; 0 means the end, or damage when
     quendrel_ima_adpcm_damaged() says so. seek(&s, frame) moves to any frame
     from 0 to frames (seek to 0 starts a loop again) and returns 0, or
     negative when the frame is past the end or the data on the way is
     damaged. tell(&s) is the next frame read will return.

     The last block may be cut short (length need not be a multiple of
     block_align) as long as it holds the frames asked for. Data that ends
     before `frames`, or a block whose step index is above 88, ends the
     stream as damaged.

   What it never does
     Allocate, call a library (it needs <stdint.h> and <stddef.h> only), read
     a byte before data or at data + length and beyond, write past
     out + max_frames * channels, or depend on int being wider than 16 bits.
     Every byte of the data is read through QUENDREL_READ_BYTE(p); define it
     before including this header to read elsewhere than RAM, e.g.
         #define QUENDREL_READ_BYTE(p) pgm_read_byte(p)
     for data in an AVR's PROGMEM.

   Size
     sizeof(quendrel_ima_adpcm) is 32 bytes on AVR (2-byte pointers) and
     36 bytes on 32-bit ARM. The step and index tables take 194 bytes of constant data
     (in RAM on AVR, like any const table there).
*/
/* Not QUENDREL_..._H: that is how the headers of sounds are guarded, and a
   sound named "ima_adpcm" must not hide this header, nor this header it. */
#ifndef QUENDREL_IMA_ADPCM_DECODER_INCLUDED
#define QUENDREL_IMA_ADPCM_DECODER_INCLUDED

#include <stddef.h>
#include <stdint.h>

#ifndef QUENDREL_READ_BYTE
#define QUENDREL_READ_BYTE(p) (*(const uint8_t *)(p))
#endif

/* Every function is static: a program that calls some of them builds
   without warnings about the others. */
#ifndef QUENDREL_DECODER_FUNCTION
#if defined(__GNUC__) || defined(__clang__)
#define QUENDREL_DECODER_FUNCTION static __attribute__((unused))
#else
#define QUENDREL_DECODER_FUNCTION static inline
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct quendrel_ima_adpcm {
    const uint8_t *data;
    uint32_t length;
    uint32_t frames;          /* frames in the sound */
    uint32_t position;        /* the next frame read returns */
    uint32_t block_offset;    /* the current block's first byte */
    uint16_t block_align;
    uint16_t block_frame;     /* the next frame's index in its block */
    uint16_t block_frames;    /* frames the current block holds, 0 before its header is read */
    int16_t predictor[2];
    uint8_t step_index[2];
    uint8_t channels;
    uint8_t damaged;          /* nonzero once bad data ended the stream */
} quendrel_ima_adpcm;

static const uint16_t quendrel_ima_adpcm_steps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

static const int8_t quendrel_ima_adpcm_index_steps[16] = {-1, -1, -1, -1, 2, 4, 6, 8,
                                                          -1, -1, -1, -1, 2, 4, 6, 8};

/* Frames one block holds: its header's sample and two per code byte. */
QUENDREL_DECODER_FUNCTION uint16_t quendrel_ima_adpcm_block_frames(uint16_t block_align, uint8_t channels)
{
    return (uint16_t)(2u * (block_align / channels - 4u) + 1u);
}

QUENDREL_DECODER_FUNCTION int quendrel_ima_adpcm_init(quendrel_ima_adpcm *s, const void *data, uint32_t length,
                                                      uint32_t channels, uint32_t block_align, uint32_t frames)
{
    if (s == NULL || (data == NULL && length != 0))
        return -1;
    if (channels != 1 && channels != 2)
        return -2;
    if (block_align < 8u * channels || block_align > 8192u || block_align % (4u * channels) != 0)
        return -3;
    s->data = (const uint8_t *)data;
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
    return 0;
}

/* Reads the header of the block at s->block_offset. Returns 0 when the
   block's header is whole and sane. */
QUENDREL_DECODER_FUNCTION int quendrel_ima_adpcm_start_block(quendrel_ima_adpcm *s)
{
    uint32_t have, groups, c;
    uint32_t header = 4u * s->channels;
    if (s->block_offset >= s->length || s->length - s->block_offset < header)
        return -1;
    have = s->length - s->block_offset;
    if (have > s->block_align)
        have = s->block_align;
    for (c = 0; c < s->channels; ++c) {
        const uint8_t *p = s->data + s->block_offset + 4u * c;
        uint16_t sample = (uint16_t)(QUENDREL_READ_BYTE(p) | ((uint16_t)QUENDREL_READ_BYTE(p + 1) << 8));
        uint8_t index = QUENDREL_READ_BYTE(p + 2);
        if (index > 88)
            return -1;
        s->predictor[c] = (int16_t)(sample >= 0x8000u ? (int32_t)sample - 65536 : (int32_t)sample);
        s->step_index[c] = index;
    }
    /* Only whole groups of 4 bytes per channel count in a block cut short. */
    groups = (have - header) / header;
    s->block_frames = (uint16_t)(1u + 8u * groups);
    if (have == s->block_align)
        s->block_frames = quendrel_ima_adpcm_block_frames(s->block_align, s->channels);
    s->block_frame = 0;
    return 0;
}

/* One frame into out (or nowhere when out is NULL). Returns 0, or -1 when
   the data ends first or is damaged. */
QUENDREL_DECODER_FUNCTION int quendrel_ima_adpcm_frame(quendrel_ima_adpcm *s, int16_t *out)
{
    uint32_t c;
    if (s->block_frames == 0 || s->block_frame >= s->block_frames) {
        if (s->block_frames != 0)
            s->block_offset += s->block_align;
        if (quendrel_ima_adpcm_start_block(s) != 0) {
            s->block_frames = 0;
            return -1;
        }
    }
    if (s->block_frame == 0) {
        for (c = 0; c < s->channels; ++c)
            if (out != NULL)
                out[c] = s->predictor[c];
    } else {
        /* Code n of a channel: byte n / 2 of its stream, low nibble first; the
           channels' streams take turns in groups of 4 bytes. */
        uint32_t n = (uint32_t)s->block_frame - 1u;
        uint32_t byte = n / 2u;
        uint32_t header = 4u * s->channels;
        for (c = 0; c < s->channels; ++c) {
            const uint8_t *p = s->data + s->block_offset + header + (byte / 4u) * header + 4u * c + byte % 4u;
            uint8_t code = QUENDREL_READ_BYTE(p);
            uint16_t step = quendrel_ima_adpcm_steps[s->step_index[c]];
            int32_t diff = step >> 3;
            int32_t sample;
            int32_t index;
            if (n % 2u != 0)
                code = (uint8_t)(code >> 4);
            code &= 0x0f;
            if (code & 4)
                diff += step;
            if (code & 2)
                diff += step >> 1;
            if (code & 1)
                diff += step >> 2;
            sample = (code & 8) ? (int32_t)s->predictor[c] - diff : (int32_t)s->predictor[c] + diff;
            if (sample > 32767)
                sample = 32767;
            else if (sample < -32768)
                sample = -32768;
            s->predictor[c] = (int16_t)sample;
            index = (int32_t)s->step_index[c] + quendrel_ima_adpcm_index_steps[code];
            if (index < 0)
                index = 0;
            else if (index > 88)
                index = 88;
            s->step_index[c] = (uint8_t)index;
            if (out != NULL)
                out[c] = (int16_t)sample;
        }
    }
    ++s->block_frame;
    ++s->position;
    return 0;
}

QUENDREL_DECODER_FUNCTION uint32_t quendrel_ima_adpcm_read(quendrel_ima_adpcm *s, int16_t *out, uint32_t max_frames)
{
    uint32_t done = 0;
    while (done < max_frames && s->position < s->frames && !s->damaged) {
        if (quendrel_ima_adpcm_frame(s, out + (size_t)done * s->channels) != 0) {
            s->damaged = 1;
            break;
        }
        ++done;
    }
    return done;
}

QUENDREL_DECODER_FUNCTION int quendrel_ima_adpcm_seek(quendrel_ima_adpcm *s, uint32_t frame)
{
    uint32_t per_block = quendrel_ima_adpcm_block_frames(s->block_align, s->channels);
    uint32_t block = frame / per_block;
    uint32_t skip = frame % per_block;
    if (frame > s->frames)
        return -1;
    s->damaged = 0;
    s->position = block * per_block;
    s->block_offset = block * (uint32_t)s->block_align;
    s->block_frames = 0;
    s->block_frame = 0;
    if (frame == s->frames && skip == 0)
        return 0; /* the end, perhaps past the last block */
    if (quendrel_ima_adpcm_start_block(s) != 0) {
        s->block_frames = 0;
        s->damaged = 1;
        return -1;
    }
    while (skip-- > 0) {
        if (quendrel_ima_adpcm_frame(s, NULL) != 0) {
            s->damaged = 1;
            return -1;
        }
    }
    return 0;
}

QUENDREL_DECODER_FUNCTION uint32_t quendrel_ima_adpcm_tell(const quendrel_ima_adpcm *s)
{
    return s->position;
}

QUENDREL_DECODER_FUNCTION int quendrel_ima_adpcm_damaged(const quendrel_ima_adpcm *s)
{
    return s->damaged != 0;
}

#ifdef __cplusplus
}
#endif

#endif

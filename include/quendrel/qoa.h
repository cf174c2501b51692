/* quendrel/qoa.h - QOA ("Quite OK Audio") decoder for firmware, in one header.

   What it does
     Turns a .qoa file held in memory or flash into 16-bit PCM, a few frames
     at a time, with no copy of the file and a state of a few dozen bytes.

   How to call it
       #include <quendrel/qoa.h>
       quendrel_qoa q;
       int16_t out[64 * 2];
       uint32_t n;
       if (quendrel_qoa_init(&q, data, length) == 0)   (q.channels, q.sample_rate, q.frames)
           while ((n = quendrel_qoa_read(&q, out, 64)) > 0)
               play(out, n);                        (n frames, interleaved)
       if (quendrel_qoa_damaged(&q)) ...            (ended early on bad data)

     init reads the file header and the first frame's header; it returns 0,
     or a negative number when the bytes are not a QOA file it can play:
     not "qoaf", a streaming file (0 samples in the file header), no frame,
     or more channels than QUENDREL_QOA_MAX_CHANNELS. read writes at most
     max_frames frames (max_frames * channels samples) and returns how many;
     0 means the end, or damage when quendrel_qoa_damaged() says so.
     seek(&q, frame) moves to any frame from 0 to q.frames (seek to 0 starts a
     loop again) and returns 0, or negative when the frame is past the end or
     the data on the way is damaged. tell(&q) is the next frame read returns.

     A frame ends the stream as damaged when its channels or sample rate
     differ from the first frame's, when it holds another count of samples
     than a full frame (5120 per channel) or, for the last, the rest of the
     sound, when its size is not the size of that many slices, or when it
     runs past the data. Frames after the file header's count are ignored.

     QUENDREL_QOA_MAX_CHANNELS (default 2, at most 8) sets how many channels
     the state has room for; define it before including this header.

   What it never does
     Allocate, call a library (it needs <stdint.h> and <stddef.h> only), read
     a byte before data or at data + length and beyond, write past
     out + max_frames * channels, overflow (weights that would overflow the
     prediction, which no encoder writes, are damage), or depend on int being
     wider than 16 bits. Every byte of the data is read through
     QUENDREL_READ_BYTE(p); define it before including this header to read
     elsewhere than RAM, e.g.
         #define QUENDREL_READ_BYTE(p) pgm_read_byte(p)
     for data in an AVR's PROGMEM.

   Size
     sizeof(quendrel_qoa) with 2 channels is 76 bytes on AVR (2-byte
     pointers) and 80 bytes on 32-bit ARM; each further channel adds 24.
     The tables take 32 bytes of constant data.
*/
/* Not QUENDREL_..._H: that is how the headers of sounds are guarded, and a
   sound named "qoa" must not hide this header, nor this header it. */
#ifndef QUENDREL_QOA_DECODER_INCLUDED
#define QUENDREL_QOA_DECODER_INCLUDED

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

#ifndef QUENDREL_QOA_MAX_CHANNELS
#define QUENDREL_QOA_MAX_CHANNELS 2
#endif
#if QUENDREL_QOA_MAX_CHANNELS < 1 || QUENDREL_QOA_MAX_CHANNELS > 8
#error "QUENDREL_QOA_MAX_CHANNELS must be from 1 to 8"
#endif

#define QUENDREL_QOA_SLICE_SAMPLES 20u
#define QUENDREL_QOA_FRAME_SLICES 256u
#define QUENDREL_QOA_FRAME_SAMPLES 5120u

#ifdef __cplusplus
extern "C" {
#endif

typedef struct quendrel_qoa_channel {
    int32_t weights[4];  /* int32: they grow within a frame past int16 */
    int16_t history[4];  /* most recent last */
} quendrel_qoa_channel;

typedef struct quendrel_qoa {
    const uint8_t *data;
    uint32_t length;
    uint32_t frames;         /* frames (samples per channel) in the sound */
    uint32_t sample_rate;
    uint32_t position;       /* the next frame read returns */
    uint32_t frame_offset;   /* the current QOA frame's first byte */
    uint16_t frame_samples;  /* frames the current QOA frame holds, 0 before its header is read */
    uint16_t frame_sample;   /* the next frame's index in it */
    uint8_t channels;
    uint8_t damaged;         /* nonzero once bad data ended the stream */
    quendrel_qoa_channel lms[QUENDREL_QOA_MAX_CHANNELS];
} quendrel_qoa;

/* The scale factors, (s + 1) ^ 2.75 rounded. */
static const uint16_t quendrel_qoa_scale_factors[16] = {1,   7,   21,  45,  84,   138,  211,  304,
                                                        421, 562, 731, 928, 1157, 1419, 1715, 2048};

QUENDREL_DECODER_FUNCTION uint32_t quendrel_qoa_u16(const uint8_t *p)
{
    return ((uint32_t)QUENDREL_READ_BYTE(p) << 8) | (uint32_t)QUENDREL_READ_BYTE(p + 1);
}

QUENDREL_DECODER_FUNCTION int16_t quendrel_qoa_s16(const uint8_t *p)
{
    uint32_t v = quendrel_qoa_u16(p);
    return (int16_t)(v >= 0x8000u ? (int32_t)v - 65536 : (int32_t)v);
}

/* A residual: the scale factor times 0.75, 2.5, 4.5 or 7 (code / 2), halves
   rounded away from zero, negative for odd codes. */
QUENDREL_DECODER_FUNCTION int32_t quendrel_qoa_dequantize(uint8_t scale, uint8_t code)
{
    int32_t sf = (int32_t)quendrel_qoa_scale_factors[scale];
    int32_t r;
    switch (code >> 1) {
    case 0: r = (3 * sf + 2) / 4; break;
    case 1: r = (5 * sf + 1) / 2; break;
    case 2: r = (9 * sf + 1) / 2; break;
    default: r = 7 * sf; break;
    }
    return (code & 1) ? -r : r;
}

/* The 3 bits from `bit` on (counted from the top) of the slice at p. They
   span two bytes only where they start at bit 6 or 7 of a byte, which is
   never in the slice's last byte. */
QUENDREL_DECODER_FUNCTION uint8_t quendrel_qoa_code(const uint8_t *p, uint32_t bit)
{
    uint32_t shift = bit % 8u;
    if (shift <= 5u)
        return (uint8_t)(((uint32_t)QUENDREL_READ_BYTE(p + bit / 8u) >> (5u - shift)) & 7u);
    return (uint8_t)((quendrel_qoa_u16(p + bit / 8u) >> (13u - shift)) & 7u);
}

/* Bytes of a frame of `samples` frames: header, LMS states, slices. */
QUENDREL_DECODER_FUNCTION uint32_t quendrel_qoa_frame_size(uint32_t channels, uint32_t samples)
{
    uint32_t slices = (samples + QUENDREL_QOA_SLICE_SAMPLES - 1u) / QUENDREL_QOA_SLICE_SAMPLES;
    return 8u + 16u * channels + 8u * slices * channels;
}

QUENDREL_DECODER_FUNCTION int quendrel_qoa_init(quendrel_qoa *q, const void *data, uint32_t length)
{
    const uint8_t *p = (const uint8_t *)data;
    uint32_t channels;
    if (q == NULL || data == NULL || length < 16u)
        return -1;
    if (QUENDREL_READ_BYTE(p) != 'q' || QUENDREL_READ_BYTE(p + 1) != 'o' || QUENDREL_READ_BYTE(p + 2) != 'a' ||
        QUENDREL_READ_BYTE(p + 3) != 'f')
        return -1;
    q->frames = (quendrel_qoa_u16(p + 4) << 16) | quendrel_qoa_u16(p + 6);
    if (q->frames == 0)
        return -2; /* a streaming file */
    channels = QUENDREL_READ_BYTE(p + 8);
    if (channels == 0)
        return -1;
    if (channels > QUENDREL_QOA_MAX_CHANNELS)
        return -3;
    q->data = p;
    q->length = length;
    q->channels = (uint8_t)channels;
    q->sample_rate = ((uint32_t)QUENDREL_READ_BYTE(p + 9) << 16) | quendrel_qoa_u16(p + 10);
    q->position = 0;
    q->frame_offset = 8;
    q->frame_samples = 0;
    q->frame_sample = 0;
    q->damaged = 0;
    return 0;
}

/* Reads the header and LMS states of the frame at q->frame_offset. Returns
   0 when it is the frame that must come next. */
QUENDREL_DECODER_FUNCTION int quendrel_qoa_start_frame(quendrel_qoa *q)
{
    const uint8_t *p;
    uint32_t samples, expected, c, i;
    uint32_t left = q->frames - q->position;
    if (q->frame_offset >= q->length || q->length - q->frame_offset < 8u)
        return -1;
    p = q->data + q->frame_offset;
    samples = quendrel_qoa_u16(p + 4);
    expected = left < QUENDREL_QOA_FRAME_SAMPLES ? left : QUENDREL_QOA_FRAME_SAMPLES;
    if (QUENDREL_READ_BYTE(p) != q->channels ||
        (((uint32_t)QUENDREL_READ_BYTE(p + 1) << 16) | quendrel_qoa_u16(p + 2)) != q->sample_rate ||
        samples != expected || quendrel_qoa_u16(p + 6) != quendrel_qoa_frame_size(q->channels, samples) ||
        q->length - q->frame_offset < quendrel_qoa_frame_size(q->channels, samples))
        return -1;
    p += 8;
    for (c = 0; c < q->channels; ++c) {
        for (i = 0; i < 4; ++i) {
            q->lms[c].history[i] = quendrel_qoa_s16(p + 2u * i);
            q->lms[c].weights[i] = quendrel_qoa_s16(p + 8u + 2u * i);
        }
        p += 16;
    }
    q->frame_samples = (uint16_t)samples;
    q->frame_sample = 0;
    return 0;
}

/* sum(history * weights) / 8192 rounded down, into *prediction. Returns -1
   when a product or a partial sum would not fit 32 bits. */
QUENDREL_DECODER_FUNCTION int quendrel_qoa_predict(const quendrel_qoa_channel *lms, int32_t *prediction)
{
    int32_t sum = 0;
    uint32_t i;
    for (i = 0; i < 4; ++i) {
        int32_t h = lms->history[i];
        int32_t w = lms->weights[i];
        int32_t product;
        if (w < -65535 || w > 65535) {
            /* |h| <= 32768 and |w| <= 65535 always fit; beyond, check. */
            uint32_t ah = (uint32_t)(h < 0 ? -h : h);
            uint32_t aw = w < 0 ? 0u - (uint32_t)w : (uint32_t)w;
            if (ah != 0 && aw > 0x7fffffffu / ah)
                return -1;
        }
        product = h * w;
        if (product > 0 ? sum > INT32_MAX - product : sum < INT32_MIN - product)
            return -1;
        sum += product;
    }
    /* Floor division by 2^13 without shifting a negative number. */
    *prediction = (int32_t)((((uint32_t)sum + 0x80000000u) >> 13) - 0x40000u);
    return 0;
}

/* One frame into out (or nowhere when out is NULL). Returns 0, or -1 when
   the data ends first or is damaged. */
QUENDREL_DECODER_FUNCTION int quendrel_qoa_frame(quendrel_qoa *q, int16_t *out)
{
    uint32_t c, slice, code_bit;
    const uint8_t *slices;
    if (q->frame_samples == 0 || q->frame_sample >= q->frame_samples) {
        if (q->frame_samples != 0)
            q->frame_offset += quendrel_qoa_frame_size(q->channels, q->frame_samples);
        q->frame_samples = 0;
        if (quendrel_qoa_start_frame(q) != 0)
            return -1;
    }
    slice = q->frame_sample / QUENDREL_QOA_SLICE_SAMPLES;
    /* The residual's 3 bits start this far from the slice's top bit. */
    code_bit = 4u + 3u * (q->frame_sample % QUENDREL_QOA_SLICE_SAMPLES);
    slices = q->data + q->frame_offset + 8u + 16u * q->channels;
    for (c = 0; c < q->channels; ++c) {
        const uint8_t *p = slices + 8u * (slice * q->channels + c);
        quendrel_qoa_channel *lms = &q->lms[c];
        uint8_t scale = (uint8_t)(QUENDREL_READ_BYTE(p) >> 4);
        uint8_t code = quendrel_qoa_code(p, code_bit);
        int32_t residual = quendrel_qoa_dequantize(scale, code);
        int32_t prediction, sample, delta;
        if (quendrel_qoa_predict(lms, &prediction) != 0)
            return -1;
        sample = prediction + residual;
        if (sample > 32767)
            sample = 32767;
        else if (sample < -32768)
            sample = -32768;
        if (out != NULL)
            out[c] = (int16_t)sample;
        /* residual / 16 rounded down; |residual| <= 14336. */
        delta = (residual + 16384) / 16 - 1024;
        lms->weights[0] += lms->history[0] < 0 ? -delta : delta;
        lms->weights[1] += lms->history[1] < 0 ? -delta : delta;
        lms->weights[2] += lms->history[2] < 0 ? -delta : delta;
        lms->weights[3] += lms->history[3] < 0 ? -delta : delta;
        lms->history[0] = lms->history[1];
        lms->history[1] = lms->history[2];
        lms->history[2] = lms->history[3];
        lms->history[3] = (int16_t)sample;
    }
    ++q->frame_sample;
    ++q->position;
    return 0;
}

QUENDREL_DECODER_FUNCTION uint32_t quendrel_qoa_read(quendrel_qoa *q, int16_t *out, uint32_t max_frames)
{
    uint32_t done = 0;
    while (done < max_frames && q->position < q->frames && !q->damaged) {
        if (quendrel_qoa_frame(q, out + (size_t)done * q->channels) != 0) {
            q->damaged = 1;
            break;
        }
        ++done;
    }
    return done;
}

QUENDREL_DECODER_FUNCTION int quendrel_qoa_seek(quendrel_qoa *q, uint32_t frame)
{
    /* Every QOA frame but the last is full, so the one holding `frame` is at
       a computed offset. */
    uint32_t index = frame / QUENDREL_QOA_FRAME_SAMPLES;
    uint32_t skip = frame % QUENDREL_QOA_FRAME_SAMPLES;
    uint32_t full = quendrel_qoa_frame_size(q->channels, QUENDREL_QOA_FRAME_SAMPLES);
    if (frame > q->frames)
        return -1;
    q->damaged = 0;
    q->position = index * QUENDREL_QOA_FRAME_SAMPLES;
    q->frame_offset = 8;
    q->frame_samples = 0;
    q->frame_sample = 0;
    if (frame == q->frames && skip == 0)
        return 0;
    if (index > (q->length - 8u) / full) {
        q->damaged = 1;
        return -1;
    }
    q->frame_offset = 8u + index * full;
    if (quendrel_qoa_start_frame(q) != 0) {
        q->damaged = 1;
        return -1;
    }
    while (skip-- > 0) {
        if (quendrel_qoa_frame(q, NULL) != 0) {
            q->damaged = 1;
            return -1;
        }
    }
    return 0;
}

QUENDREL_DECODER_FUNCTION uint32_t quendrel_qoa_tell(const quendrel_qoa *q)
{
    return q->position;
}

QUENDREL_DECODER_FUNCTION int quendrel_qoa_damaged(const quendrel_qoa *q)
{
    return q->damaged != 0;
}

#ifdef __cplusplus
}
#endif

#endif

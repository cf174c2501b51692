/* quendrel/qoa.h - QOA ("Quite OK Audio") decoder for firmware, in one header.
   Part of Quendrel. MIT License, Copyright (c) 2026 the Quendrel authors (the full text is in its LICENSE).

   What it does
     Turns a .qoa file held in memory or flash into 16-bit PCM, a few frames
     at a time, with no copy of the file and a state of a few dozen bytes.

   How to call it
       #include <quendrel/qoa.h>
       quendrel_qoa q;
       int16_t out[64 * 2];
       uint32_t n;
       if (quendrel_qoa_init(&q, data, length) == QUENDREL_QOA_OK)   (q.channels, q.sample_rate, q.frames)
           while ((n = quendrel_qoa_read(&q, out, 64)) > 0)
               play(out, n);                        (n frames, interleaved)
       if (quendrel_qoa_damaged(&q)) ...            (ended early on bad data)

     init reads the file header and the first frame's header; it returns
     QUENDREL_QOA_OK (0), or a negative result when the bytes are not a QOA
     file it can play: ..._NOT_QOA (not "qoaf", no frame, no channels, or no
     state or data), ..._STREAMING (0 samples in the file header),
     ..._TOO_MANY_CHANNELS (more than QUENDREL_QOA_MAX_CHANNELS). read writes
     at most max_frames frames (max_frames * channels samples) and returns
     how many; 0 means the end, or damage when quendrel_qoa_damaged() says so.
     seek(&q, frame) moves to any frame from 0 to q.frames (seek to 0 starts
     a loop again) and returns ..._OK, ..._OUT_OF_RANGE for a frame past the
     end, or ..._DAMAGED when the data on the way is damaged. tell(&q) is the
     next frame read returns.

     A frame ends the stream as damaged when its channels or sample rate
     differ from the first frame's, when it holds another count of samples
     than a full frame (5120 per channel) or, for the last, the rest of the
     sound, when its size is not the size of that many slices, or when it
     runs past the data. Frames after the file header's count are ignored.

     QUENDREL_QOA_MAX_CHANNELS (default 2, at most 8) sets how many channels
     the state has room for; define it before including this header.

     QUENDREL_QOA_VERSION is this header's version as a string, "1.1.0", and
     QUENDREL_QOA_VERSION_MAJOR, _MINOR and _PATCH its numbers: the version
     of this API, not of the program that ships it. A new MINOR adds to the
     API, a new MAJOR changes it.

     Cost: the work of a slice (its 20 codes, its residuals, whether its
     prediction can overflow) is done once a slice, the samples in a tight
     loop in 16 and 32 bits; reading 32 frames or more at a time costs about
     the same per sample as reading whole slices.

   What it never does
     Allocate, call a library (it needs <stdint.h> and <stddef.h> only, and
     <avr/pgmspace.h> on AVR), read a byte before data or at data + length
     and beyond, write past out + max_frames * channels, overflow (weights
     that would overflow the prediction, which no encoder writes, are
     damage), or depend on int being wider than 16 bits. Every byte of the
     data is read through QUENDREL_READ_BYTE(p); define it before including
     this header to read elsewhere than RAM, e.g.
         #define QUENDREL_READ_BYTE(p) pgm_read_byte(p)
     for data in an AVR's PROGMEM. Addresses are pointers unless the program
     defines QUENDREL_ADDRESS, QUENDREL_DATA and QUENDREL_ADDRESS_OF first
     (see their definition): the AVR player does, on chips with more than
     64 KiB of flash, and init() then takes a sound's 32-bit flash address.

   Size
     sizeof(quendrel_qoa) with 2 channels is 78 bytes on AVR (2-byte
     pointers) and 80 bytes on 32-bit ARM; each further channel adds 24.
     The table of residuals and weight steps takes 512 bytes of constant
     data: in flash on AVR (PROGMEM, read with pgm_read_word), so no RAM
     there; a plain const array elsewhere. A read takes about 60 bytes of
     stack.
*/
/* Not QUENDREL_..._H: that is how the headers of sounds are guarded, and a
   sound named "qoa" must not hide this header, nor this header it. */
#ifndef QUENDREL_QOA__INCLUDED
#define QUENDREL_QOA__INCLUDED

#define QUENDREL_QOA_VERSION_MAJOR 1
#define QUENDREL_QOA_VERSION_MINOR 1
#define QUENDREL_QOA_VERSION_PATCH 0
#define QUENDREL_QOA_VERSION "1.1.0"

#include <stddef.h>
#include <stdint.h>

#ifndef QUENDREL_READ_BYTE
#define QUENDREL_READ_BYTE(p) (*(const uint8_t *)(p))
/* Left defined: the AVR player, which reads flash, refuses to come after it. */
#define QUENDREL_QOA__READS_RAM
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
   always inlined, whatever the optimisation asked for; SEPARATE is for a
   loop that needs every register to itself: inlined into its caller, it
   would share them and spill. (These and every other internal macro are
   undefined at the end of the header.) */
#if defined(__GNUC__) || defined(__clang__)
#define QUENDREL_QOA__FUNCTION static __attribute__((unused))
#define QUENDREL_QOA__INLINE static inline __attribute__((always_inline, unused))
#define QUENDREL_QOA__SEPARATE static __attribute__((noinline, unused))
#else
#define QUENDREL_QOA__FUNCTION static inline
#define QUENDREL_QOA__INLINE static inline
#define QUENDREL_QOA__SEPARATE static
#endif

/* The decoder's table lives in flash on AVR, where a const array would
   otherwise be copied to RAM at start-up. */
#if defined(__AVR__)
#include <avr/pgmspace.h>
#define QUENDREL_QOA__TABLE PROGMEM
#define QUENDREL_QOA__TABLE_WORD(p) ((int16_t)pgm_read_word(p))
#else
#define QUENDREL_QOA__TABLE
#define QUENDREL_QOA__TABLE_WORD(p) (*(p))
#endif

#ifndef QUENDREL_QOA_MAX_CHANNELS
#define QUENDREL_QOA_MAX_CHANNELS 2
#endif
#if QUENDREL_QOA_MAX_CHANNELS < 1 || QUENDREL_QOA_MAX_CHANNELS > 8
#error "QUENDREL_QOA_MAX_CHANNELS must be from 1 to 8"
#endif

/* A slice's samples, a full frame's (256 slices) per channel. */
#define QUENDREL_QOA__SLICE_SAMPLES 20u
#define QUENDREL_QOA__FRAME_SAMPLES 5120u

/* What init and seek return. */
#define QUENDREL_QOA_OK 0
#define QUENDREL_QOA_NOT_QOA (-1)           /* not "qoaf", no frame, no channels; or no state or data */
#define QUENDREL_QOA_STREAMING (-2)         /* 0 samples in the file header: a stream of unknown length */
#define QUENDREL_QOA_TOO_MANY_CHANNELS (-3) /* more than QUENDREL_QOA_MAX_CHANNELS */
#define QUENDREL_QOA_OUT_OF_RANGE (-4)      /* seek: a frame past the end */
#define QUENDREL_QOA_DAMAGED (-5)           /* seek: the data on the way is damaged */

#ifdef __cplusplus
extern "C" {
#endif

/* One channel's predictor: the last 4 samples and their weights. */
typedef struct quendrel_qoa__channel {
    int32_t weights[4];  /* int32: they grow within a frame past int16 */
    int16_t history[4];  /* most recent last */
} quendrel_qoa__channel;

typedef struct quendrel_qoa {
    QUENDREL_ADDRESS data;
    uint32_t length;
    uint32_t frames;         /* frames (samples per channel) in the sound */
    uint32_t sample_rate;
    uint8_t channels;
    uint8_t damaged;         /* nonzero once bad data ended the stream */
    /* From here on, what changes as the sound is read: a copy of it taken
       at a frame brings the decoder back there at once (the AVR player's
       gapless loops). */
    uint32_t position;       /* the next frame read returns */
    uint32_t frame_offset;   /* the current QOA frame's first byte */
    uint16_t frame_samples;  /* frames the current QOA frame holds, 0 before its header is read */
    uint16_t frame_left;     /* of those, not read yet */
    uint8_t slice;           /* the slice holding the next frame */
    uint8_t slice_sample;    /* and its index there */
    quendrel_qoa__channel lms[QUENDREL_QOA_MAX_CHANNELS];
} quendrel_qoa;

/* The 16 scale factors, (s + 1) ^ 2.75 rounded, as a list the tables below
   are made from. */
#define QUENDREL_QOA__SCALE_FACTOR_LIST(X) \
    X(1) X(7) X(21) X(45) X(84) X(138) X(211) X(304) X(421) X(562) X(731) X(928) X(1157) X(1419) X(1715) X(2048)

#define QUENDREL_QOA__PLAIN_SCALE_FACTOR(sf) sf,
static const uint16_t quendrel_qoa__scale_factors[16] = {
    QUENDREL_QOA__SCALE_FACTOR_LIST(QUENDREL_QOA__PLAIN_SCALE_FACTOR)};

/* A residual, by code: the scale factor times 0.75, 2.5, 4.5 or 7 (code / 2),
   halves rounded away from zero, negative for odd codes; with each, how far
   it moves the weights: residual / 16 rounded down. At most 7 * 2048 and
   9 * 2048 + 1 on the way: 16-bit int holds them. */
#define QUENDREL_QOA__RESIDUAL_PAIR(m) (m), ((m) >> 4), -(m), -(((m) + 15) >> 4),
#define QUENDREL_QOA__RESIDUALS(sf)                                                                   \
    {QUENDREL_QOA__RESIDUAL_PAIR((3 * sf + 2) / 4) QUENDREL_QOA__RESIDUAL_PAIR((5 * sf + 1) / 2)     \
         QUENDREL_QOA__RESIDUAL_PAIR((9 * sf + 1) / 2) QUENDREL_QOA__RESIDUAL_PAIR(7 * sf)},

/* The decoder reads this one: by scale factor index and code, the residual
   and its weight step. */
static const int16_t quendrel_qoa__dequantized[16][16] QUENDREL_QOA__TABLE = {
    QUENDREL_QOA__SCALE_FACTOR_LIST(QUENDREL_QOA__RESIDUALS)};

#undef QUENDREL_QOA__SCALE_FACTOR_LIST
#undef QUENDREL_QOA__PLAIN_SCALE_FACTOR
#undef QUENDREL_QOA__RESIDUAL_PAIR
#undef QUENDREL_QOA__RESIDUALS
#undef QUENDREL_QOA__TABLE

/* The 8 residuals of a slice's scale factor index, by code. The encoder
   codes with this. */
QUENDREL_QOA__FUNCTION void quendrel_qoa__residuals(uint8_t scale, int16_t residuals[8])
{
    uint8_t code;
    for (code = 0; code < 8; ++code)
        residuals[code] = QUENDREL_QOA__TABLE_WORD(&quendrel_qoa__dequantized[scale & 15u][2u * code]);
}

/* sum / 8192 rounded down, without shifting a negative number: the sum
   offset by 2^31, shifted as 16 bits and 3 (a 13-bit shift of 32 bits is a
   loop on 8-bit chips), less the offset's share. */
QUENDREL_QOA__INLINE int32_t quendrel_qoa__floor_8192(int32_t sum)
{
    uint32_t offset = (uint32_t)sum + 0x80000000u;
    return (int32_t)(((offset >> 16) << 3) | ((uint16_t)offset >> 13)) - 0x40000;
}

/* sum + a x b, a and b 16 bits signed, in 32 bits. On AVR four 8 x 8-bit
   products, the two mixed ones signed by unsigned, each high part's sign
   taken from the carry that MULSU leaves: about 25 cycles, where gcc calls
   a library routine and takes twice that. */
#if defined(__AVR__) && defined(__AVR_HAVE_MUL__)
QUENDREL_QOA__INLINE int32_t quendrel_qoa__mac(int32_t sum, int16_t a, int16_t b)
{
    uint8_t zero = 0;
    __asm__("muls %B[a], %B[b]\n\t"
            "add %C[sum], r0\n\t"
            "adc %D[sum], r1\n\t"
            "mul %A[a], %A[b]\n\t"
            "add %A[sum], r0\n\t"
            "adc %B[sum], r1\n\t"
            "adc %C[sum], %[zero]\n\t"
            "adc %D[sum], %[zero]\n\t"
            "mulsu %B[a], %A[b]\n\t"
            "sbc %D[sum], %[zero]\n\t"
            "add %B[sum], r0\n\t"
            "adc %C[sum], r1\n\t"
            "adc %D[sum], %[zero]\n\t"
            "mulsu %B[b], %A[a]\n\t"
            "sbc %D[sum], %[zero]\n\t"
            "add %B[sum], r0\n\t"
            "adc %C[sum], r1\n\t"
            "adc %D[sum], %[zero]\n\t"
            "clr __zero_reg__\n\t"
            : [sum] "+r"(sum)
            : [a] "a"(a), [b] "a"(b), [zero] "r"(zero)
            : "r0");
    return sum;
}
#else
QUENDREL_QOA__INLINE int32_t quendrel_qoa__mac(int32_t sum, int16_t a, int16_t b)
{
    return sum + (int32_t)a * b;
}
#endif

/* sum(history * weights) / 8192 rounded down, into *prediction. Returns -1
   when a product or a partial sum would not fit 32 bits. The encoder
   predicts with this too. */
QUENDREL_QOA__FUNCTION int quendrel_qoa__predict(const quendrel_qoa__channel *lms, int32_t *prediction)
{
    int32_t sum = 0;
    uint8_t i;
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
    *prediction = quendrel_qoa__floor_8192(sum);
    return 0;
}

/* residual / 16 rounded down: how far a residual moves the weights. */
QUENDREL_QOA__INLINE int16_t quendrel_qoa__weight_step(int16_t residual)
{
    /* |residual| <= 14336: the sum is positive and fits 16 bits. */
    return (int16_t)((int16_t)((uint16_t)(residual + 16384) >> 4) - 1024);
}

/* After a sample: each weight moves a sixteenth of the residual towards the
   sign of its history sample, and the sample joins the history. The
   encoder updates with this too. */
QUENDREL_QOA__FUNCTION void quendrel_qoa__update(quendrel_qoa__channel *lms, int16_t sample, int16_t residual)
{
    int16_t delta = quendrel_qoa__weight_step(residual);
    uint8_t i;
    for (i = 0; i < 4; ++i)
        lms->weights[i] += lms->history[i] < 0 ? -delta : delta;
    lms->history[0] = lms->history[1];
    lms->history[1] = lms->history[2];
    lms->history[2] = lms->history[3];
    lms->history[3] = sample;
}

QUENDREL_QOA__INLINE int16_t quendrel_qoa__clamp(int32_t sample)
{
    if (sample > 32767)
        return 32767;
    if (sample < -32768)
        return -32768;
    return (int16_t)sample;
}

QUENDREL_QOA__FUNCTION uint32_t quendrel_qoa__u16(QUENDREL_ADDRESS p)
{
    return ((uint32_t)QUENDREL_READ_BYTE(p) << 8) | (uint32_t)QUENDREL_READ_BYTE(p + 1);
}

QUENDREL_QOA__FUNCTION int16_t quendrel_qoa__s16(QUENDREL_ADDRESS p)
{
    uint32_t v = quendrel_qoa__u16(p);
    return (int16_t)(v >= 0x8000u ? (int32_t)v - 65536 : (int32_t)v);
}

/* Bytes of a frame of `samples` frames: header, LMS states, slices. */
QUENDREL_QOA__FUNCTION uint32_t quendrel_qoa__frame_size(uint32_t channels, uint32_t samples)
{
    uint32_t slices = (samples + QUENDREL_QOA__SLICE_SAMPLES - 1u) / QUENDREL_QOA__SLICE_SAMPLES;
    return 8u + 16u * channels + 8u * slices * channels;
}

QUENDREL_QOA__FUNCTION int quendrel_qoa_init(quendrel_qoa *q, QUENDREL_DATA data, uint32_t length)
{
    QUENDREL_ADDRESS p = QUENDREL_ADDRESS_OF(data);
    uint32_t channels;
    if (q == NULL || data == 0 || length < 16u)
        return QUENDREL_QOA_NOT_QOA;
    if (QUENDREL_READ_BYTE(p) != 'q' || QUENDREL_READ_BYTE(p + 1) != 'o' || QUENDREL_READ_BYTE(p + 2) != 'a' ||
        QUENDREL_READ_BYTE(p + 3) != 'f')
        return QUENDREL_QOA_NOT_QOA;
    q->frames = (quendrel_qoa__u16(p + 4) << 16) | quendrel_qoa__u16(p + 6);
    if (q->frames == 0)
        return QUENDREL_QOA_STREAMING;
    channels = QUENDREL_READ_BYTE(p + 8);
    if (channels == 0)
        return QUENDREL_QOA_NOT_QOA;
    if (channels > QUENDREL_QOA_MAX_CHANNELS)
        return QUENDREL_QOA_TOO_MANY_CHANNELS;
    q->data = p;
    q->length = length;
    q->channels = (uint8_t)channels;
    q->sample_rate = ((uint32_t)QUENDREL_READ_BYTE(p + 9) << 16) | quendrel_qoa__u16(p + 10);
    q->position = 0;
    q->frame_offset = 8;
    q->frame_samples = 0;
    q->frame_left = 0;
    q->slice = 0;
    q->slice_sample = 0;
    q->damaged = 0;
    return QUENDREL_QOA_OK;
}

/* Reads the header and LMS states of the frame at q->frame_offset. Returns
   0 when it is the frame that must come next. */
QUENDREL_QOA__FUNCTION int quendrel_qoa__start_frame(quendrel_qoa *q)
{
    QUENDREL_ADDRESS p;
    uint32_t samples, expected;
    uint8_t c, i;
    uint32_t left = q->frames - q->position;
    if (q->frame_offset >= q->length || q->length - q->frame_offset < 8u)
        return -1;
    p = q->data + q->frame_offset;
    samples = quendrel_qoa__u16(p + 4);
    expected = left < QUENDREL_QOA__FRAME_SAMPLES ? left : QUENDREL_QOA__FRAME_SAMPLES;
    if (QUENDREL_READ_BYTE(p) != q->channels ||
        (((uint32_t)QUENDREL_READ_BYTE(p + 1) << 16) | quendrel_qoa__u16(p + 2)) != q->sample_rate ||
        samples != expected || quendrel_qoa__u16(p + 6) != quendrel_qoa__frame_size(q->channels, samples) ||
        q->length - q->frame_offset < quendrel_qoa__frame_size(q->channels, samples))
        return -1;
    p += 8;
    for (c = 0; c < q->channels; ++c) {
        for (i = 0; i < 4; ++i) {
            q->lms[c].history[i] = quendrel_qoa__s16(p + 2u * i);
            q->lms[c].weights[i] = quendrel_qoa__s16(p + 8u + 2u * i);
        }
        p += 16;
    }
    q->frame_samples = (uint16_t)samples;
    q->frame_left = (uint16_t)samples;
    q->slice = 0;
    q->slice_sample = 0;
    return 0;
}

/* The 3-bit codes of a slice's samples from `first` to `end` - 1, read
   from the slice at p a group of 8 at a time: codes 0 to 7, 8 to 15 and 16
   to 19 start at bit 4 (counted from the top) of bytes 0, 3 and 6. Returns
   the slice's scale factor index. */
QUENDREL_QOA__INLINE uint8_t quendrel_qoa__unpack(QUENDREL_ADDRESS p, uint8_t first, uint8_t end, uint8_t *codes)
{
    uint8_t group = (uint8_t)(first >> 3);
    for (; group * 8u < end; ++group) {
        QUENDREL_ADDRESS at = p + 3u * group;
        uint8_t *to = codes + 8u * group;
        uint8_t b0 = QUENDREL_READ_BYTE(at), b1 = QUENDREL_READ_BYTE(at + 1), b2, b3;
        to[0] = (uint8_t)((b0 >> 1) & 7u);
        to[1] = (uint8_t)(((b0 & 1u) << 2) | (b1 >> 6));
        to[2] = (uint8_t)((b1 >> 3) & 7u);
        to[3] = (uint8_t)(b1 & 7u);
        if (group == 2)
            break; /* codes 16 to 19 end with byte 7 */
        b2 = QUENDREL_READ_BYTE(at + 2);
        b3 = QUENDREL_READ_BYTE(at + 3);
        to[4] = (uint8_t)(b2 >> 5);
        to[5] = (uint8_t)((b2 >> 2) & 7u);
        to[6] = (uint8_t)(((b2 & 3u) << 1) | (b3 >> 7));
        to[7] = (uint8_t)((b3 >> 4) & 7u);
    }
    return (uint8_t)(QUENDREL_READ_BYTE(p) >> 4);
}

/* Whether `count` samples of a slice whose largest weight step is `reach`
   can run on 16-bit weights with no check: every weight within 16 bits
   after the last update and, at every prediction, the weights' magnitudes
   summing to at most 65535, so the sum of products stays within
   32768 * 65535. */
QUENDREL_QOA__INLINE int quendrel_qoa__fits_16_bits(const quendrel_qoa__channel *lms, uint16_t reach, uint8_t count)
{
    uint32_t total;
    uint8_t i;
    reach = (uint16_t)(reach * count); /* at most 896 * 20 */
    total = 4u * (uint32_t)reach;
    for (i = 0; i < 4; ++i) {
        int32_t w = lms->weights[i];
        uint32_t magnitude = w < 0 ? 0u - (uint32_t)w : (uint32_t)w;
        if (magnitude > 32767u - reach)
            return 0;
        total += magnitude;
    }
    return total <= 65535u;
}

/* Samples first..first + count - 1 (count >= 1, within the slice) of one
   channel's slice at p, to out, `stride` apart. Returns count, or how many
   came before a prediction that would overflow. */
QUENDREL_QOA__SEPARATE uint8_t quendrel_qoa__slice_run(quendrel_qoa__channel *lms, QUENDREL_ADDRESS p, uint8_t first,
                                                       uint8_t count, int16_t *out, uint8_t stride)
{
    uint8_t codes[QUENDREL_QOA__SLICE_SAMPLES];
    uint8_t i, end = (uint8_t)(first + count);
    /* The slice's row of residuals and weight steps; code 7's step is the largest. */
    const int16_t *row = quendrel_qoa__dequantized[quendrel_qoa__unpack(p, first, end, codes)];
    if (quendrel_qoa__fits_16_bits(lms, (uint16_t)-QUENDREL_QOA__TABLE_WORD(&row[15]), count)) {
        int16_t h0 = lms->history[0], h1 = lms->history[1], h2 = lms->history[2], h3 = lms->history[3];
        int16_t w0 = (int16_t)lms->weights[0], w1 = (int16_t)lms->weights[1];
        int16_t w2 = (int16_t)lms->weights[2], w3 = (int16_t)lms->weights[3];
        for (i = first; i < end; ++i) {
            int32_t sum = quendrel_qoa__mac(quendrel_qoa__mac(quendrel_qoa__mac(quendrel_qoa__mac(0, h0, w0), h1, w1),
                                                              h2, w2),
                                            h3, w3);
            const int16_t *entry = row + 2u * codes[i];
            int16_t residual = QUENDREL_QOA__TABLE_WORD(entry);
            int16_t delta = QUENDREL_QOA__TABLE_WORD(entry + 1);
            int16_t sample = quendrel_qoa__clamp(quendrel_qoa__floor_8192(sum) + residual);
            *out = sample;
            out += stride;
            w0 = (int16_t)(h0 < 0 ? w0 - delta : w0 + delta);
            w1 = (int16_t)(h1 < 0 ? w1 - delta : w1 + delta);
            w2 = (int16_t)(h2 < 0 ? w2 - delta : w2 + delta);
            w3 = (int16_t)(h3 < 0 ? w3 - delta : w3 + delta);
            h0 = h1;
            h1 = h2;
            h2 = h3;
            h3 = sample;
        }
        lms->history[0] = h0;
        lms->history[1] = h1;
        lms->history[2] = h2;
        lms->history[3] = h3;
        lms->weights[0] = w0;
        lms->weights[1] = w1;
        lms->weights[2] = w2;
        lms->weights[3] = w3;
        return count;
    }
    for (i = first; i < end; ++i) {
        int32_t prediction;
        int16_t residual = QUENDREL_QOA__TABLE_WORD(&row[2u * codes[i]]);
        int16_t sample;
        if (quendrel_qoa__predict(lms, &prediction) != 0)
            return (uint8_t)(i - first);
        sample = quendrel_qoa__clamp(prediction + residual);
        *out = sample;
        out += stride;
        quendrel_qoa__update(lms, sample, residual);
    }
    return count;
}

QUENDREL_QOA__FUNCTION uint32_t quendrel_qoa_read(quendrel_qoa *q, int16_t *out, uint32_t max_frames)
{
    uint32_t done = 0;
    if (q->damaged || q->position >= q->frames)
        return 0;
    if (max_frames > q->frames - q->position)
        max_frames = q->frames - q->position;
    while (done < max_frames) {
        QUENDREL_ADDRESS slice;
        uint8_t run, whole, c;
        if (q->frame_left == 0) {
            if (q->frame_samples != 0)
                q->frame_offset += quendrel_qoa__frame_size(q->channels, q->frame_samples);
            q->frame_samples = 0;
            if (quendrel_qoa__start_frame(q) != 0) {
                q->damaged = 1;
                break;
            }
        }
        run = (uint8_t)(QUENDREL_QOA__SLICE_SAMPLES - q->slice_sample);
        if (run > q->frame_left)
            run = (uint8_t)q->frame_left;
        if (run > max_frames - done)
            run = (uint8_t)(max_frames - done);
        slice = q->data + q->frame_offset + 8u + 16u * q->channels + 8u * ((uint32_t)q->slice * q->channels);
        whole = run;
        for (c = 0; c < q->channels; ++c) {
            /* A channel that overflows leaves the frames before it whole: the others need no more. */
            uint8_t got =
                quendrel_qoa__slice_run(&q->lms[c], slice + 8u * c, q->slice_sample, whole, out + c, q->channels);
            if (got != whole) {
                whole = got;
                q->damaged = 1;
            }
        }
        if (q->damaged) {
            q->position += whole;
            return done + whole;
        }
        out += (size_t)run * q->channels;
        done += run;
        q->position += run;
        q->frame_left = (uint16_t)(q->frame_left - run);
        q->slice_sample = (uint8_t)(q->slice_sample + run);
        if (q->slice_sample == QUENDREL_QOA__SLICE_SAMPLES) {
            /* After a full frame's last slice this wraps to 0, and frame_left is 0. */
            q->slice_sample = 0;
            ++q->slice;
        }
    }
    return done;
}

QUENDREL_QOA__FUNCTION int quendrel_qoa_seek(quendrel_qoa *q, uint32_t frame)
{
    /* Every QOA frame but the last is full, so the one holding `frame` is at
       a computed offset. */
    int16_t scratch[10 * QUENDREL_QOA_MAX_CHANNELS];
    uint32_t index = frame / QUENDREL_QOA__FRAME_SAMPLES;
    uint32_t skip = frame % QUENDREL_QOA__FRAME_SAMPLES;
    uint32_t full = quendrel_qoa__frame_size(q->channels, QUENDREL_QOA__FRAME_SAMPLES);
    if (frame > q->frames)
        return QUENDREL_QOA_OUT_OF_RANGE;
    q->damaged = 0;
    q->position = index * QUENDREL_QOA__FRAME_SAMPLES;
    q->frame_offset = 8;
    q->frame_samples = 0;
    q->frame_left = 0;
    if (frame == q->frames && skip == 0)
        return QUENDREL_QOA_OK;
    if (index > (q->length - 8u) / full) {
        q->damaged = 1;
        return QUENDREL_QOA_DAMAGED;
    }
    q->frame_offset = 8u + index * full;
    if (quendrel_qoa__start_frame(q) != 0) {
        q->damaged = 1;
        return QUENDREL_QOA_DAMAGED;
    }
    while (skip > 0) {
        uint32_t step = skip < 10u ? skip : 10u;
        if (quendrel_qoa_read(q, scratch, step) != step)
            return QUENDREL_QOA_DAMAGED;
        skip -= step;
    }
    return QUENDREL_QOA_OK;
}

QUENDREL_QOA__FUNCTION uint32_t quendrel_qoa_tell(const quendrel_qoa *q)
{
    return q->position;
}

QUENDREL_QOA__FUNCTION int quendrel_qoa_damaged(const quendrel_qoa *q)
{
    return q->damaged != 0;
}

#ifdef __cplusplus
}
#endif

#undef QUENDREL_QOA__TABLE_WORD
#undef QUENDREL_QOA__SLICE_SAMPLES
#undef QUENDREL_QOA__FRAME_SAMPLES
#undef QUENDREL_QOA__FUNCTION
#undef QUENDREL_QOA__INLINE
#undef QUENDREL_QOA__SEPARATE

#endif

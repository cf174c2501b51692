/* The bench's yardstick for QOA: a decoder as the format's description
   gives it, a slice at a time from its 64-bit word, the dequantisation
   table in flash on AVR. */
#ifndef DECODER_COST_TEXTBOOK_QOA_H
#define DECODER_COST_TEXTBOOK_QOA_H

#include <stdint.h>

#include "flash_table.h"

/* The factors 0.75, 2.5, 4.5 and 7, each positive then negative, rounded to the nearest integer
   with halves away from zero. For sf = 1 they are 1, 3, 5 and 7; division truncates toward zero,
   so the negative ones mirror them. */
#define TEXTBOOK_QOA_RESIDUALS(sf) \
    {(3 * sf + 2) / 4, -(3 * sf + 2) / 4, (5 * sf + 1) / 2, -(5 * sf + 1) / 2, \
     (9 * sf + 1) / 2, -(9 * sf + 1) / 2, 7 * sf, -7 * sf}

static const int16_t textbook_qoa_residuals[16][8] FLASH_TABLE = {
    TEXTBOOK_QOA_RESIDUALS(1),    TEXTBOOK_QOA_RESIDUALS(7),    TEXTBOOK_QOA_RESIDUALS(21),
    TEXTBOOK_QOA_RESIDUALS(45),   TEXTBOOK_QOA_RESIDUALS(84),   TEXTBOOK_QOA_RESIDUALS(138),
    TEXTBOOK_QOA_RESIDUALS(211),  TEXTBOOK_QOA_RESIDUALS(304),  TEXTBOOK_QOA_RESIDUALS(421),
    TEXTBOOK_QOA_RESIDUALS(562),  TEXTBOOK_QOA_RESIDUALS(731),  TEXTBOOK_QOA_RESIDUALS(928),
    TEXTBOOK_QOA_RESIDUALS(1157), TEXTBOOK_QOA_RESIDUALS(1419), TEXTBOOK_QOA_RESIDUALS(1715),
    TEXTBOOK_QOA_RESIDUALS(2048)};

typedef struct textbook_qoa {
    const uint8_t *next;      /* the next frame header or slice */
    uint16_t slices_left;     /* in the current frame, per channel */
    uint16_t frame_samples;   /* samples per channel in the current frame */
    uint8_t channels;
    /* Oldest sample first; history[c][3] is the latest. */
    int32_t history[2][4];
    int32_t weights[2][4];
} textbook_qoa;

static uint64_t textbook_qoa_u64(const uint8_t *p)
{
    uint64_t v = 0;
    uint8_t i;
    /* The first byte ends up highest: the words are big-endian. */
    for (i = 0; i < 8; ++i)
        v = (v << 8) | READ_BYTE(p + i);
    return v;
}

static void textbook_qoa_start(textbook_qoa *q, const uint8_t *file)
{
    /* Skips the 8-byte file header. The first byte of the first frame header is the channel count,
       and no slices left makes the first textbook_qoa_slice call read that frame header. */
    q->next = file + 8;
    q->slices_left = 0;
    q->channels = READ_BYTE(file + 8);
}

/* One slice of every channel into out, interleaved: returns the frames
   (20, or fewer in a frame's last slice). */
static uint8_t textbook_qoa_slice(textbook_qoa *q, int16_t *out)
{
    uint8_t c, i, frames;
    if (q->slices_left == 0) {
        uint64_t header = textbook_qoa_u64(q->next);
        q->frame_samples = (uint16_t)(header >> 16);
        /* Rounded up, so that a partial slice counts: 45 samples make 64 / 20 = 3 slices. */
        q->slices_left = (uint16_t)((q->frame_samples + 19u) / 20u);
        q->next += 8;
        for (c = 0; c < q->channels; ++c) {
            uint64_t history = textbook_qoa_u64(q->next);
            uint64_t weights = textbook_qoa_u64(q->next + 8);
            /* Four 16-bit values a word, taken from the top; the int16_t cast restores their sign. */
            for (i = 0; i < 4; ++i) {
                q->history[c][i] = (int16_t)(history >> 48);
                q->weights[c][i] = (int16_t)(weights >> 48);
                history <<= 16;
                weights <<= 16;
            }
            q->next += 16;
        }
    }
    /* For 45 samples the last slice holds 45 - 20 * (44 / 20) = 5. The - 1 keeps a full last slice
       at 20: 40 samples give 40 - 20 * 1, not 0. */
    frames = q->slices_left == 1 ? (uint8_t)(q->frame_samples - 20u * ((q->frame_samples - 1u) / 20u)) : 20u;
    for (c = 0; c < q->channels; ++c) {
        uint64_t slice = textbook_qoa_u64(q->next);
        uint8_t scale = (uint8_t)(slice >> 60);
        int32_t *h = q->history[c], *w = q->weights[c];
        /* A short slice still takes up 8 bytes; its unused codes are passed over. */
        q->next += 8;
        slice <<= 4;
        for (i = 0; i < frames; ++i) {
            /* With the 4 scale bits shifted out, the next 3-bit code is at the top; 4 + 20 * 3
               fills the 64 bits. */
            uint8_t code = (uint8_t)(slice >> 61);
            /* pgm_read_word returns an unsigned word, so the cast is what keeps negative residuals
               negative. */
            int32_t residual = (int16_t)READ_TABLE_WORD(&textbook_qoa_residuals[scale][code]);
            int32_t prediction = (h[0] * w[0] + h[1] * w[1] + h[2] * w[2] + h[3] * w[3]) >> 13;
            int32_t sample = prediction + residual;
            int32_t delta = residual >> 4;
            slice <<= 3;
            if (sample > 32767)
                sample = 32767;
            else if (sample < -32768)
                sample = -32768;
            out[i * q->channels + c] = (int16_t)sample;
            /* Each weight moves by the sign of the history sample it was multiplied with, so this
               must come before the history shifts. A residual of 48 gives delta 3: a weight whose
               sample is negative drops by 3, otherwise it rises by 3. */
            w[0] += h[0] < 0 ? -delta : delta;
            w[1] += h[1] < 0 ? -delta : delta;
            w[2] += h[2] < 0 ? -delta : delta;
            w[3] += h[3] < 0 ? -delta : delta;
            h[0] = h[1];
            h[1] = h[2];
            h[2] = h[3];
            /* The clipped sample, as output, feeds the next prediction. */
            h[3] = sample;
        }
    }
    /* Counted once a call, since slices_left is per channel. */
    --q->slices_left;
    return frames;
}

#endif

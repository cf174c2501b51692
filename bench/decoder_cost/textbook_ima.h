/* The bench's yardstick for IMA ADPCM: a decoder as the format's
   description gives it, a block at a time, the step and index tables in
   flash on AVR. It decodes every frame of a block, padding included. */
#ifndef DECODER_COST_TEXTBOOK_IMA_H
#define DECODER_COST_TEXTBOOK_IMA_H

#include <stdint.h>

#include "flash_table.h"

/* Indexed by index[c], which is kept within 0 to 88 so that every read stays in the table. */
static const int16_t textbook_ima_steps[89] FLASH_TABLE = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

/* Codes with a small magnitude (0 to 3) lower the step index by 1, larger ones raise it by up to
   8. Bit 3 is the sign and has no say, so the second half repeats the first. */
static const int8_t textbook_ima_index_changes[16] FLASH_TABLE = {-1, -1, -1, -1, 2, 4, 6, 8,
                                                                  -1, -1, -1, -1, 2, 4, 6, 8};

/* The block of block_align bytes at p (read with READ_BYTE) into out:
   2 * (block_align / channels - 4) + 1 frames, interleaved. */
static void textbook_ima_block(const uint8_t *p, uint8_t channels, uint16_t block_align, int16_t *out)
{
    int32_t predictor[2];
    int16_t index[2];
    /* A group is four bytes, or eight codes, of each channel. A mono block of 256 bytes has (256 -
       4) / 4 = 63 groups, so 1 + 63 * 8 = 505 frames. */
    uint16_t groups = (uint16_t)((block_align / channels - 4u) / 4u);
    uint16_t g;
    uint8_t c, k;
    for (c = 0; c < channels; ++c) {
        /* Each channel's four-byte header holds its first sample, low byte first, then the step
           index; the fourth byte is not read. */
        uint16_t first = (uint16_t)(READ_BYTE(p + 4u * c) | (READ_BYTE(p + 4u * c + 1u) << 8));
        predictor[c] = (int16_t)first;
        index[c] = READ_BYTE(p + 4u * c + 2u);
        if (index[c] > 88)
            index[c] = 88;
        out[c] = (int16_t)predictor[c];
    }
    for (g = 0; g < groups; ++g) {
        for (c = 0; c < channels; ++c) {
            /* Groups alternate between channels after the headers: in stereo, channel 1 of group 0
               starts at byte 8 * 1 + 4 = 12. */
            const uint8_t *bytes = p + 4u * channels * (g + 1u) + 4u * c;
            for (k = 0; k < 8; ++k) {
                uint8_t byte = READ_BYTE(bytes + k / 2u);
                /* The low half of a byte comes first in time. */
                uint8_t code = (k & 1u) ? (uint8_t)(byte >> 4) : (uint8_t)(byte & 15u);
                int32_t step = READ_TABLE_WORD(&textbook_ima_steps[index[c]]);
                /* Each shift drops its fraction separately, so one multiplication would not give
                   the same samples. With step 7, code 7 gives 0 + 7 + 3 + 1 = 11, and code 15
                   gives -11. */
                int32_t difference = step >> 3;
                if (code & 4)
                    difference += step;
                if (code & 2)
                    difference += step >> 1;
                if (code & 1)
                    difference += step >> 2;
                predictor[c] += (code & 8) ? -difference : difference;
                /* Clipped before the next code is decoded, because the next sample builds on this
                   value. */
                if (predictor[c] > 32767)
                    predictor[c] = 32767;
                else if (predictor[c] < -32768)
                    predictor[c] = -32768;
                /* pgm_read_byte returns an unsigned byte; the cast turns 255 back into -1. */
                index[c] += (int8_t)READ_TABLE_BYTE(&textbook_ima_index_changes[code]);
                if (index[c] < 0)
                    index[c] = 0;
                else if (index[c] > 88)
                    index[c] = 88;
                /* Frame 0 came from the header, hence the 1: in stereo, group 1, code 2 of channel
                   1 goes to (1 + 8 + 2) * 2 + 1 = 23. */
                out[(1u + 8u * g + k) * channels + c] = (int16_t)predictor[c];
            }
        }
    }
}

#endif

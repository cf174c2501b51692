/*
 * Prints a sound's format with a checksum computed over its bytes.
 */
#include "report.h"

#include <stdio.h>

/* CRC-32 as zlib computes it (reflected, polynomial 0xEDB88320). */
static uint32_t crc32(const uint8_t *data, uint32_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    uint32_t i;
    int bit;
    for (i = 0; i < length; ++i) {
        crc ^= data[i];
        /* 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
           polynomial is applied without a branch. */
        for (bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void report(const char *name, const uint8_t *data, uint32_t length, uint32_t sample_rate, unsigned channels,
            unsigned bits_per_sample) {
    printf("%s %lu %lu %u %u %08lx\n", name, (unsigned long)length, (unsigned long)sample_rate, channels,
           bits_per_sample, (unsigned long)crc32(data, length));
}

#ifndef REPORT_H
#define REPORT_H

#include <stdint.h>

/* Prints one line: name, length, sample rate, channels, bits per sample and
 * the CRC-32 of the bytes, which a test compares with the WAV files. */
void report(const char *name, const uint8_t *data, uint32_t length, uint32_t sample_rate, unsigned channels,
            unsigned bits_per_sample);

#endif

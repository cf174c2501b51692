/*
 * Hands the chime's bytes, length and format constants to report.
 */
#include "chime.h"
#include "report.h"

void report_chime(void);

void report_chime(void) {
    report("chime", chime, chime_len, CHIME_SAMPLE_RATE, CHIME_CHANNELS, CHIME_BITS_PER_SAMPLE);
}

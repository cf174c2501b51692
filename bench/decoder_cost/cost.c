/* What a decoder costs a sample on a microcontroller, printed a line a
   measurement:

       ours-32 COST FRAMES CHECKSUM        read() calls of 32 frames, from the start
       ours-32-seek COST FRAMES CHECKSUM   the same after a seek to SEEK_FRAME
       ours-1 COST FRAMES CHECKSUM         read() calls of 1 frame
       textbook COST FRAMES CHECKSUM       the yardstick, a block or a slice a call
       textbook-seek - FRAMES CHECKSUM     its samples from SEEK_FRAME on, for the check

   COST is in the clock's units (CPU cycles on AVR, SysTick ticks on the
   Cortex-M4) over the calls alone: the checksum (FNV-1a of the samples as
   16-bit little-endian) and the loop around them are not counted. sound.h
   is a header quendrel-cli made of one sound, named `sound`; CODEC_QOA
   chooses QOA, else IMA ADPCM. The platform (platform_avr.h,
   platform_cortex_m4.h) gives the clock and the output. */
#include <stddef.h>
#include <stdint.h>

#if defined(__AVR__)
#include "platform_avr.h"
#else
#include "platform_cortex_m4.h"
#endif

#include "sound.h"

#if CODEC_QOA
#include <quendrel/qoa.h>

#include "textbook_qoa.h"
#else
#include <quendrel/ima_adpcm.h>

#include "textbook_ima.h"
#endif

#define SEEK_FRAME 777u

/* Room for a textbook IMA ADPCM block of 256 bytes a channel, or 32 frames. */
static int16_t buffer[512];

static uint32_t fnv1a(uint32_t hash, const int16_t *samples, uint16_t count)
{
    uint16_t i;
    for (i = 0; i < count; ++i) {
        uint16_t s = (uint16_t)samples[i];
        hash = (hash ^ (uint8_t)(s & 0xffu)) * 16777619ul;
        hash = (hash ^ (uint8_t)(s >> 8)) * 16777619ul;
    }
    return hash;
}

static void report(const char *name, uint32_t cost, uint32_t frames, uint32_t checksum)
{
    platform_print(name);
    platform_print(" ");
    platform_print_number(cost);
    platform_print(" ");
    platform_print_number(frames);
    platform_print(" ");
    platform_print_hex(checksum);
    platform_print("\n");
}

static uint32_t overhead;

#if CODEC_QOA
typedef quendrel_qoa decoder;
static int start(decoder *d)
{
    return quendrel_qoa_init(d, sound, SOUND_LENGTH);
}
#define READ quendrel_qoa_read
#define SEEK quendrel_qoa_seek
#else
typedef quendrel_ima_adpcm decoder;
static int start(decoder *d)
{
    return quendrel_ima_adpcm_init(d, sound, SOUND_LENGTH, SOUND_CHANNELS, SOUND_BLOCK_ALIGN, SOUND_FRAMES);
}
#define READ quendrel_ima_adpcm_read
#define SEEK quendrel_ima_adpcm_seek
#endif

static void measure_ours(const char *name, uint16_t chunk, uint32_t from)
{
    decoder d;
    uint32_t cost = 0, frames = 0, hash = 2166136261ul, n, before;
    if (start(&d) != 0 || (from != 0 && SEEK(&d, from) != 0)) {
        report(name, 0, 0, 0);
        return;
    }
    for (;;) {
        before = platform_clock();
        n = READ(&d, buffer, chunk);
        cost += platform_since(before) - overhead;
        if (n == 0)
            break;
        frames += n;
        hash = fnv1a(hash, buffer, (uint16_t)(n * SOUND_CHANNELS));
    }
    report(name, cost, frames, hash);
}

static void measure_textbook(void)
{
    uint32_t cost = 0, decoded = 0, kept = 0, hash = 2166136261ul, seek_hash = 2166136261ul, before;
#if CODEC_QOA
    textbook_qoa q;
    textbook_qoa_start(&q, sound);
    while (kept < SOUND_FRAMES) {
        uint32_t n, i;
        before = platform_clock();
        n = textbook_qoa_slice(&q, buffer);
        cost += platform_since(before) - overhead;
#else
    const uint8_t *block = sound;
    while (kept < SOUND_FRAMES) {
        uint32_t n = 2u * (SOUND_BLOCK_ALIGN / SOUND_CHANNELS - 4u) + 1u, i;
        before = platform_clock();
        textbook_ima_block(block, SOUND_CHANNELS, SOUND_BLOCK_ALIGN, buffer);
        cost += platform_since(before) - overhead;
        block += SOUND_BLOCK_ALIGN;
#endif
        decoded += n;
        if (n > SOUND_FRAMES - kept)
            n = SOUND_FRAMES - kept;
        hash = fnv1a(hash, buffer, (uint16_t)(n * SOUND_CHANNELS));
        for (i = 0; i < n; ++i)
            if (kept + i >= SEEK_FRAME)
                seek_hash = fnv1a(seek_hash, buffer + i * SOUND_CHANNELS, SOUND_CHANNELS);
        kept += n;
    }
    report("textbook", cost, decoded, hash);
    report("textbook-seek", 0, kept - SEEK_FRAME, seek_hash);
}

int main(void)
{
    uint32_t first;
    platform_start();
    first = platform_clock();
    overhead = platform_since(first);
    measure_ours("ours-32", 32, 0);
    measure_ours("ours-32-seek", 32, SEEK_FRAME);
    measure_ours("ours-1", 1, 0);
    measure_textbook();
    platform_print("done\n");
    platform_stop();
    return 0;
}

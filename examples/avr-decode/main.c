/* Decodes an IMA ADPCM and a QOA sound kept in an ATmega328P's flash and
   prints a checksum of each on the UART, for the decoders' test to compare
   with the host's decode under simavr:

       ima 1a2b3c4d        FNV-1a of every sample, 16-bit little-endian
       ima-seek 5e6f7a8b   the same from frame SEEK_FRAME on
       qoa ...
       qoa-seek ...

   sounds.h (made by the test) gives the arrays `ima` and `qoa` in PROGMEM
   with their constants, as the headers quendrel-cli writes for ima.wav and
   qoa.wav with --attribute PROGMEM do, and the frames to seek to. The
   decoders read the flash through pgm_read_byte. */
#include <avr/io.h>
#include <avr/interrupt.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>

#define QUENDREL_READ_BYTE(p) pgm_read_byte(p)
#define QUENDREL_STORAGE PROGMEM
#include <quendrel/ima_adpcm.h>
#include <quendrel/qoa.h>

#include "sounds.h"

static void put(char c)
{
    while (!(UCSR0A & (1 << UDRE0)))
        ;
    UDR0 = (uint8_t)c;
}

static void print(const char *text, uint32_t value)
{
    static const char digits[] = "0123456789abcdef";
    int8_t shift;
    while (*text)
        put(*text++);
    put(' ');
    for (shift = 28; shift >= 0; shift -= 4)
        put(digits[(value >> shift) & 0xfu]);
    put('\n');
}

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

/* A small buffer, as a firmware would feed its DAC from. */
static int16_t buffer[24 * 2];

static uint32_t checksum_ima(quendrel_ima_adpcm *s)
{
    uint32_t hash = 2166136261ul, n;
    while ((n = quendrel_ima_adpcm_read(s, buffer, 24)) > 0)
        hash = fnv1a(hash, buffer, (uint16_t)(n * s->channels));
    return quendrel_ima_adpcm_damaged(s) ? 0 : hash;
}

static uint32_t checksum_qoa(quendrel_qoa *q)
{
    uint32_t hash = 2166136261ul, n;
    while ((n = quendrel_qoa_read(q, buffer, 24)) > 0)
        hash = fnv1a(hash, buffer, (uint16_t)(n * q->channels));
    return quendrel_qoa_damaged(q) ? 0 : hash;
}

int main(void)
{
    quendrel_ima_adpcm s;
    quendrel_qoa q;
    UCSR0B = (1 << TXEN0);
    if (quendrel_ima_adpcm_init(&s, ima, IMA_LENGTH, IMA_CHANNELS, IMA_BLOCK_ALIGN, IMA_FRAMES) == 0) {
        print("ima", checksum_ima(&s));
        if (quendrel_ima_adpcm_seek(&s, IMA_SEEK_FRAME) == 0)
            print("ima-seek", checksum_ima(&s));
    }
    if (quendrel_qoa_init(&q, qoa, QOA_LENGTH) == 0) {
        print("qoa", checksum_qoa(&q));
        if (quendrel_qoa_seek(&q, QOA_SEEK_FRAME) == 0)
            print("qoa-seek", checksum_qoa(&q));
    }
    print("done", 0);
    /* simavr ends the run on sleep with interrupts off. */
    cli();
    sleep_mode();
    for (;;)
        ;
}

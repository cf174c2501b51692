/* quendrel/avr_player.h - plays a sound from an AVR's flash on a PWM pin, in one header.
   Part of Quendrel. MIT License, Copyright (c) 2026 the Quendrel authors (the full text is in its LICENSE).

   What it does
     Plays a sound that quendrel-cli wrote with --attribute PROGMEM (PCM u8
     and s16, u-law, A-law, IMA ADPCM, QOA; mono or stereo) on an ATmega328P
     (Uno, Nano) or ATmega2560 (Mega). Timer1 makes 8-bit fast PWM (62.5 kHz
     at 16 MHz) on OC1A (Uno pin 9 = PB1, Mega pin 11 = PB5), and the right
     channel of a stereo sound on OC1B (Uno pin 10 = PB2, Mega pin 12 = PB6).
     Timer2 interrupts at the sample rate; its handler only moves bytes from
     a ring buffer in RAM to OCR1A and OCR1B. pump(), called from the
     program's main loop with interrupts on, decodes into that buffer.

     On any other machine the header compiles without the player: its
     declarations and its internal rules only (quendrel-cli's --preview-avr
     takes the player's rates and bytes from them); the implementation
     there is an error.

   How to call it
       #define QUENDREL_AVR_PLAYER_IMPLEMENTATION   (in one file of the program)
       #include <quendrel/avr_player.h>
       #include "chime.h"                            (quendrel-cli --firmware --attribute PROGMEM)

       quendrel_player_begin(CHIME_SAMPLE_RATE, CHIME_CHANNELS);
       quendrel_player_play(chime, CHIME_LENGTH, CHIME_FORMAT, CHIME_CHANNELS,
                            CHIME_BITS_PER_SAMPLE, CHIME_BLOCK_ALIGN, CHIME_FRAMES);
       for (;;) {
           quendrel_player_pump();                   (nonzero while it plays)
           ... the program's own work, up to the buffer's time ...
       }

     play_entry(&board[i]) plays an entry of a sound table (quendrel-cli
     --table): a struct quendrel_sound_v2, which this header and the sound
     headers both define, under the guard QUENDREL_SOUND_V2_TYPE, with
     QUENDREL_FORMAT_QOA, the format code of a QOA sound. It returns what
     play() returns, or QUENDREL_PLAYER_WRONG_RATE for an entry of another
     rate than begin() was asked.

     begin() returns the rate it makes (the nearest Timer2 can, 8000 and
     16000 Hz exactly at 16 MHz, 11050 for 11025, 21978 for 22050), or 0
     when none is within 1% of the rate asked, the rate is above 32000 Hz
     (QUENDREL_PLAYER_MAX_RATE) or channels is not 1 or 2. After begin() the outputs are at 128,
     the middle. play() returns QUENDREL_PLAYER_OK, or a negative result
     code (below), when nothing changes. A second play() replaces the sound
     at once; stop() ends it. After the last sample and after stop() the
     outputs hold the last value, so a sound ends without a click.

     Each tick writes one byte a channel: 8-bit samples as they are, 16-bit
     ones (s16, the codecs, and G.711 expanded as G.711 says, u-law to
     +-32124, A-law to +-32256) as their top byte with the sign flipped.

     The buffer holds QUENDREL_PLAYER_BUFFER bytes (256): 16 ms of a mono
     and 8 ms of a stereo sound at 16 kHz. pump() fills it; the program may
     do that long between calls. A tick that finds it empty before the
     sound's end holds the last value and counts an underrun. pump()
     decodes QUENDREL_PLAYER_PIECE frames (16) at a time, on the stack (4
     bytes a frame for the codecs), whenever that many fit.

     A program short of RAM may set either before it first includes this
     header, in the file of the implementation:
       #define QUENDREL_PLAYER_BUFFER 128u   (a power of two, up to 256)
       #define QUENDREL_PLAYER_PIECE 8u      (1 to a quarter of the buffer)
     Sizes that break these rules stop the compile (#error). A smaller
     buffer leaves the program less time between calls to pump().

     QUENDREL_AVR_PLAYER_VERSION is this header's version as a string,
     "1.1.0", and QUENDREL_AVR_PLAYER_VERSION_MAJOR, _MINOR and _PATCH its
     numbers: the version of this API, not of the program that ships it (the
     Arduino library takes it as its own). A new MINOR adds to the API, a new
     MAJOR changes it.

   What it never does
     Touch Timer0 (millis(), delay() go on as they were), allocate, decode
     in the interrupt, or read the sound but through QUENDREL_READ_BYTE,
     pgm_read_byte unless defined before this header (include it before the
     decoders' headers, or define QUENDREL_READ_BYTE first). pgm_read_byte
     reaches the first 64 KiB of flash. A decoder's header included first
     without a QUENDREL_READ_BYTE of the program's reads RAM: then the
     implementation stops the compile (#error "... a decoder's header came
     first and reads RAM ...") rather than play flash addresses as RAM.

   Size
     RAM: the buffer (256 bytes unless set), the decoder's state (a union of
     the IMA ADPCM and QOA decoders, 78 bytes) and 20 bytes more: 354
     bytes; pump() takes 4 bytes a frame of QUENDREL_PLAYER_PIECE (64) of
     the stack for the codecs.
*/
#ifndef QUENDREL_AVR_PLAYER__INCLUDED
#define QUENDREL_AVR_PLAYER__INCLUDED

#define QUENDREL_AVR_PLAYER_VERSION_MAJOR 1
#define QUENDREL_AVR_PLAYER_VERSION_MINOR 1
#define QUENDREL_AVR_PLAYER_VERSION_PATCH 0
#define QUENDREL_AVR_PLAYER_VERSION "1.1.0"

#include <stdint.h>

/* Elsewhere than an AVR only the rules below, the internal helpers, are of
   use: quendrel-cli's previews take the player's rates and bytes from them. */
#if defined(__AVR__) && !defined(__AVR_ATmega328P__) && !defined(__AVR_ATmega2560__)
#error "quendrel/avr_player.h plays on the ATmega328P and the ATmega2560"
#endif

#if defined(__AVR__)
#include <avr/pgmspace.h>
#ifndef QUENDREL_READ_BYTE
#define QUENDREL_READ_BYTE(p) pgm_read_byte(p)
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

#ifndef QUENDREL_SOUND_V2_TYPE
#define QUENDREL_SOUND_V2_TYPE
struct quendrel_sound_v2 {
    const uint8_t *data;
    uint32_t length;
    uint32_t sample_rate;
    uint32_t frames;
    uint32_t frames_per_block;
    uint16_t channels;
    uint16_t bits_per_sample;
    uint16_t format;
    uint16_t block_align;
};
#endif

#ifndef QUENDREL_FORMAT_QOA
#define QUENDREL_FORMAT_QOA 0x514Fu
#endif

/* play()'s results. */
#define QUENDREL_PLAYER_OK 0
#define QUENDREL_PLAYER_NOT_BEGUN (-1)       /* no begin(), or begin() returned 0 */
#define QUENDREL_PLAYER_BAD_ARGUMENTS (-2)   /* no data, or constants that do not fit together */
#define QUENDREL_PLAYER_UNKNOWN_FORMAT (-3)  /* a format or bit depth it does not play */
#define QUENDREL_PLAYER_WRONG_CHANNELS (-4)  /* channels other than begin()'s */
#define QUENDREL_PLAYER_WRONG_RATE (-5)      /* a table entry of another rate than begin() was asked */
#define QUENDREL_PLAYER_BAD_DATA (-6)        /* the codec's decoder refused the sound (QOA: its start, IMA ADPCM: its block) */

/* Sizes a program may set before it first includes this header. */
#ifndef QUENDREL_PLAYER_BUFFER
#define QUENDREL_PLAYER_BUFFER 256u
#endif
#ifndef QUENDREL_PLAYER_PIECE
#define QUENDREL_PLAYER_PIECE 16u
#endif
/* The PWM's carrier, 62.5 kHz, must stay above twice the sample rate. */
#define QUENDREL_PLAYER_MAX_RATE 32000ul

uint32_t quendrel_player_begin(uint32_t sample_rate, uint8_t channels);
int quendrel_player_play(const uint8_t *data, uint32_t length, uint16_t format, uint8_t channels,
                         uint16_t bits_per_sample, uint16_t block_align, uint32_t frames);
int quendrel_player_play_entry(const struct quendrel_sound_v2 *entry);
uint8_t quendrel_player_pump(void);
void quendrel_player_stop(void);
uint16_t quendrel_player_underruns(void);

/* The player's rules, as pure functions that compile on any host too: the
   rate begin() makes and the byte each tick writes. The player calls them,
   and so do quendrel-cli's previews of what it plays. */
#if defined(__GNUC__) || defined(__clang__)
#define QUENDREL_PLAYER__RULE static inline __attribute__((always_inline, unused))
#else
#define QUENDREL_PLAYER__RULE static inline
#endif
/* Tables in flash on AVR, as every table of the player. */
#if defined(__AVR__)
#define QUENDREL_PLAYER__TABLE PROGMEM
#define QUENDREL_PLAYER__TABLE_WORD(p) pgm_read_word(p)
#else
#define QUENDREL_PLAYER__TABLE
#define QUENDREL_PLAYER__TABLE_WORD(p) (*(p))
#endif

/* The sample formats it plays; QUENDREL_PLAYER__NONE for the others. */
enum {
    QUENDREL_PLAYER__U8,
    QUENDREL_PLAYER__S16,
    QUENDREL_PLAYER__ULAW,
    QUENDREL_PLAYER__ALAW,
    QUENDREL_PLAYER__IMA,
    QUENDREL_PLAYER__QOA,
    QUENDREL_PLAYER__NONE
};

/* What begin() sets Timer2 to: its rate in whole Hz, 0 when begin()
   refuses the rate or the channels; its clock select (CS22:0) and its TOP. */
typedef struct quendrel_player__timer {
    uint32_t rate;
    uint8_t clock_select;
    uint8_t top;
} quendrel_player__timer;

/* The nearest rate Timer2 makes from cpu_hz through a prescaler and a count
   of 1 to 256, within 1% of the rate asked, up to QUENDREL_PLAYER_MAX_RATE,
   for 1 or 2 channels. */
QUENDREL_PLAYER__RULE quendrel_player__timer quendrel_player__timer_for(uint32_t cpu_hz, uint32_t sample_rate,
                                                                       uint8_t channels)
{
    /* Timer2's prescalers, by their CS22:0 bits (1 to 7). */
    static const uint16_t prescalers[7] QUENDREL_PLAYER__TABLE = {1, 8, 32, 64, 128, 256, 1024};
    quendrel_player__timer best = {0, 0, 0};
    uint32_t best_error = 0xffffffffu;
    uint8_t i;
    if (sample_rate == 0 || sample_rate > QUENDREL_PLAYER_MAX_RATE || (channels != 1 && channels != 2))
        return best;
    for (i = 0; i < 7; ++i) {
        uint32_t clock = cpu_hz / QUENDREL_PLAYER__TABLE_WORD(&prescalers[i]);
        uint32_t count = (clock + sample_rate / 2u) / sample_rate;
        uint32_t rate, error;
        if (count < 1u)
            continue;
        if (count > 256u)
            count = 256u; /* the slowest this prescaler makes: within 1% of the rate, or refused */
        rate = (clock + count / 2u) / count;
        error = rate > sample_rate ? rate - sample_rate : sample_rate - rate;
        if (error < best_error) {
            best_error = error;
            best.rate = rate;
            best.clock_select = (uint8_t)(i + 1u);
            best.top = (uint8_t)(count - 1u);
        }
    }
    if (best.rate == 0 || best_error * 100u > sample_rate)
        best.rate = 0;
    return best;
}

/* The kind of a sound's samples, from its _FORMAT and _BITS_PER_SAMPLE. */
QUENDREL_PLAYER__RULE uint8_t quendrel_player__kind(uint16_t format, uint16_t bits_per_sample)
{
    if (format == 1u && bits_per_sample == 8u)
        return QUENDREL_PLAYER__U8;
    if (format == 1u && bits_per_sample == 16u)
        return QUENDREL_PLAYER__S16;
    if (format == 7u && bits_per_sample == 8u)
        return QUENDREL_PLAYER__ULAW;
    if (format == 6u && bits_per_sample == 8u)
        return QUENDREL_PLAYER__ALAW;
    if (format == 0x11u && bits_per_sample == 4u)
        return QUENDREL_PLAYER__IMA;
    if (format == QUENDREL_FORMAT_QOA)
        return QUENDREL_PLAYER__QOA;
    return QUENDREL_PLAYER__NONE;
}

/* One 16-bit sample as the byte the PWM takes: its top byte, the sign flipped. */
QUENDREL_PLAYER__RULE uint8_t quendrel_player__byte(int16_t s)
{
    return (uint8_t)(((uint16_t)s >> 8) ^ 0x80u);
}

/* G.711: a code's 8-bit magnitude segment and mantissa. u-law codes are
   stored inverted, their sign bit set for negative samples, each segment
   doubling the step from a bias of 132 (33 x 4) which is taken off again. */
QUENDREL_PLAYER__RULE int16_t quendrel_player__ulaw(uint8_t code)
{
    uint8_t x = (uint8_t)~code;
    uint8_t segment = (uint8_t)((x >> 4) & 7u);
    int16_t magnitude = (int16_t)((((uint16_t)(x & 0x0fu) << 3) + 132u) << segment) - 132;
    return (x & 0x80u) ? (int16_t)-magnitude : magnitude;
}

/* A-law codes have their even bits inverted and the sign bit set for
   positive samples; segment 0 is linear, each further one doubles the step
   from segment 1's start, and a code stands for the middle of its step. */
QUENDREL_PLAYER__RULE int16_t quendrel_player__alaw(uint8_t code)
{
    uint8_t x = (uint8_t)(code ^ 0x55u);
    uint8_t segment = (uint8_t)((x >> 4) & 7u);
    uint16_t mantissa = (uint16_t)((x & 0x0fu) << 4);
    int16_t magnitude = segment == 0 ? (int16_t)(mantissa + 8u)
                                     : (int16_t)((uint16_t)(mantissa + 0x108u) << (segment - 1u));
    return (x & 0x80u) ? magnitude : (int16_t)-magnitude;
}

/* The bytes of one stored sample of the kinds it plays as they are stored
   (u8, s16, u-law, A-law); its last, little-endian, is the one that counts. */
QUENDREL_PLAYER__RULE uint8_t quendrel_player__stored_size(uint8_t kind)
{
    return kind == QUENDREL_PLAYER__S16 ? 2u : 1u;
}

/* The PWM's byte for such a stored sample, from its last byte: 8-bit
   samples as they are, s16 by its top byte, G.711 expanded first. */
QUENDREL_PLAYER__RULE uint8_t quendrel_player__stored_byte(uint8_t kind, uint8_t last)
{
    switch (kind) {
    case QUENDREL_PLAYER__U8:
        return last;
    case QUENDREL_PLAYER__S16:
        return (uint8_t)(last ^ 0x80u);
    case QUENDREL_PLAYER__ULAW:
        return quendrel_player__byte(quendrel_player__ulaw(last));
    default:
        return quendrel_player__byte(quendrel_player__alaw(last));
    }
}

#undef QUENDREL_PLAYER__RULE
#undef QUENDREL_PLAYER__TABLE
#undef QUENDREL_PLAYER__TABLE_WORD

#ifdef __cplusplus
}
#endif

#endif /* QUENDREL_AVR_PLAYER__INCLUDED */

#ifdef QUENDREL_AVR_PLAYER_IMPLEMENTATION
#ifndef QUENDREL_AVR_PLAYER__IMPLEMENTED
#define QUENDREL_AVR_PLAYER__IMPLEMENTED

#if !defined(__AVR__)
#error "quendrel/avr_player.h plays on the ATmega328P and the ATmega2560"
#endif

#include <avr/interrupt.h>
#include <avr/io.h>

/* A decoder's header included before this one, with no QUENDREL_READ_BYTE
   of the program's, has set its own, which reads RAM: the player would
   read the flash addresses of the sounds as RAM and play noise. */
#if defined(QUENDREL_IMA_ADPCM__READS_RAM) || defined(QUENDREL_QOA__READS_RAM)
#error "quendrel/avr_player.h: a decoder's header came first and reads RAM; include the player first, or define QUENDREL_READ_BYTE(p) as pgm_read_byte(p) before the decoders"
#endif
#include "ima_adpcm.h"
#include "qoa.h"

#ifndef F_CPU
#define F_CPU 16000000ul
#endif

#if defined(__AVR_ATmega2560__)
#define QUENDREL_PLAYER__PIN_A (1u << PB5)
#define QUENDREL_PLAYER__PIN_B (1u << PB6)
#else
#define QUENDREL_PLAYER__PIN_A (1u << PB1)
#define QUENDREL_PLAYER__PIN_B (1u << PB2)
#endif
/* A uint8_t index wraps at 256 by itself; a smaller ring, a power of two,
   takes the mask. A piece must fit in half the ring in stereo, so that
   pump() gets a piece ahead while the interrupt plays the other half. */
#if QUENDREL_PLAYER_BUFFER > 256u || (QUENDREL_PLAYER_BUFFER & (QUENDREL_PLAYER_BUFFER - 1u)) != 0u
#error "QUENDREL_PLAYER_BUFFER must be a power of two up to 256"
#endif
#if QUENDREL_PLAYER_PIECE < 1u || QUENDREL_PLAYER_PIECE * 4u > QUENDREL_PLAYER_BUFFER
#error "QUENDREL_PLAYER_PIECE must be from 1 to a quarter of QUENDREL_PLAYER_BUFFER"
#endif
#define QUENDREL_PLAYER__MASK ((uint8_t)(QUENDREL_PLAYER_BUFFER - 1u))

#ifdef __cplusplus
extern "C" {
#endif

/* What the interrupt reads. head == tail is empty, so the ring holds a
   byte less than its size (two in stereo, which moves two at a time; the
   ring starts at 0, so a stereo frame never straddles its end). */
static uint8_t quendrel_player__ring[QUENDREL_PLAYER_BUFFER];
static volatile uint8_t quendrel_player__head;      /* written by pump() */
static volatile uint8_t quendrel_player__tail;      /* written by the interrupt */
static volatile uint8_t quendrel_player__stereo;
static volatile uint8_t quendrel_player__starving;  /* an empty buffer is an underrun: playing, more to come */
static volatile uint16_t quendrel_player__underrun_count;

/* What pump() reads. */
static struct {
    const uint8_t *data;   /* PCM and G.711: the next frame's first byte */
    uint32_t remaining;    /* PCM and G.711: frames still to decode */
    uint32_t rate_asked;   /* begin()'s rate, 0 before it */
    uint8_t channels;
    uint8_t kind;
    uint8_t decoding;      /* frames left to put in the buffer */
    uint8_t playing;       /* until the buffer has run dry after the last frame */
    union {
        quendrel_ima_adpcm ima;
        quendrel_qoa qoa;
    } decoder;
} quendrel_player__state;

/* The interrupt, in assembly: gcc's handler saves r0, r1 and four
   registers and takes 84 cycles on the longest path; this one saves three
   and takes 53 (stereo), within the 80 it may take at the highest rates.
   What it does, in C:

       uint8_t t = tail;
       if (t != head) {
           OCR1AL = ring[t++];                  (OCR1AH stays 0)
           if (stereo)
               OCR1BL = ring[t++];
           tail = t;
       } else if (starving) {
           ++underrun_count;
       }
*/
ISR(TIMER2_COMPA_vect, ISR_NAKED)
{
    __asm__ __volatile__(
        "push r24\n\t"
        "in r24, %[sreg]\n\t"
        "push r24\n\t"
        "push r30\n\t"
        "push r31\n\t"
        "lds r30, %[tail]\n\t"
        "lds r24, %[head]\n\t"
        "cp r30, r24\n\t"
        "breq 2f\n\t"
        /* Z = ring + t */
        "ldi r31, 0\n\t"
        "subi r30, lo8(-(%[ring]))\n\t"
        "sbci r31, hi8(-(%[ring]))\n\t"
        "ld r24, Z+\n\t"
        "sts %[ocr1a], r24\n\t"
        "lds r24, %[stereo]\n\t"
        "tst r24\n\t"
        "breq 1f\n\t"
        "ld r24, Z+\n\t"
        "sts %[ocr1b], r24\n\t"
        /* t = Z - ring, in its low byte alone, where it wraps */
        "1: subi r30, lo8(%[ring])\n\t"
#if QUENDREL_PLAYER_BUFFER < 256u
        "andi r30, %[mask]\n\t"
#endif
        "sts %[tail], r30\n\t"
        "rjmp 3f\n\t"
        "2: lds r24, %[starving]\n\t"
        "tst r24\n\t"
        "breq 3f\n\t"
        "lds r30, %[underruns]\n\t"
        "lds r31, %[underruns]+1\n\t"
        "adiw r30, 1\n\t"
        "sts %[underruns]+1, r31\n\t"
        "sts %[underruns], r30\n\t"
        "3: pop r31\n\t"
        "pop r30\n\t"
        "pop r24\n\t"
        "out %[sreg], r24\n\t"
        "pop r24\n\t"
        "reti\n\t"
        :
        : [sreg] "I"(_SFR_IO_ADDR(SREG)), [tail] "i"(&quendrel_player__tail), [head] "i"(&quendrel_player__head),
          [ring] "i"(quendrel_player__ring), [ocr1a] "n"(_SFR_MEM_ADDR(OCR1AL)),
          [ocr1b] "n"(_SFR_MEM_ADDR(OCR1BL)), [stereo] "i"(&quendrel_player__stereo),
          [starving] "i"(&quendrel_player__starving), [underruns] "i"(&quendrel_player__underrun_count),
          [mask] "n"(QUENDREL_PLAYER__MASK));
}

uint32_t quendrel_player_begin(uint32_t sample_rate, uint8_t channels)
{
    quendrel_player__timer timer;
    quendrel_player_stop();
    quendrel_player__state.rate_asked = 0;
    timer = quendrel_player__timer_for(F_CPU, sample_rate, channels);
    if (timer.rate == 0)
        return 0;

    uint8_t sreg = SREG;
    cli();
    /* Timer1: fast PWM, 8-bit (WGM1 = 5), no prescaler, non-inverting. */
    OCR1A = 128;
    OCR1B = 128;
    TCCR1A = (uint8_t)((1u << COM1A1) | (channels == 2 ? (1u << COM1B1) : 0u) | (1u << WGM10));
    TCCR1B = (uint8_t)((1u << WGM12) | (1u << CS10));
    DDRB |= (uint8_t)(QUENDREL_PLAYER__PIN_A | (channels == 2 ? QUENDREL_PLAYER__PIN_B : 0u));
    /* Timer2: CTC (WGM2 = 2), an interrupt at each compare match. */
    TIMSK2 = 0;
    TCCR2A = (uint8_t)(1u << WGM21);
    TCCR2B = timer.clock_select;
    OCR2A = timer.top;
    TCNT2 = 0;
    TIFR2 = (uint8_t)(1u << OCF2A);
    TIMSK2 = (uint8_t)(1u << OCIE2A);
    quendrel_player__stereo = (uint8_t)(channels == 2);
    quendrel_player__state.channels = channels;
    quendrel_player__state.rate_asked = sample_rate;
    SREG = sreg;
    return timer.rate;
}

/* Shows the interrupt the bytes before head. The ring is no volatile, so
   the barrier keeps the compiler from moving its stores after this one,
   where the interrupt could read a byte before it is written. */
static inline void quendrel_player__publish(uint8_t head)
{
    __asm__ __volatile__("" ::: "memory");
    quendrel_player__head = head;
}

/* Frames that fit the buffer now. */
static uint8_t quendrel_player__room(uint8_t head)
{
    uint8_t free_bytes = (uint8_t)((quendrel_player__tail - head - 1u) & QUENDREL_PLAYER__MASK);
    return quendrel_player__stereo ? (uint8_t)(free_bytes / 2u) : free_bytes;
}

/* Decodes into the buffer until it is full or the sound ends; with show,
   the interrupt gets each piece as soon as it is in. */
static void quendrel_player__fill(uint8_t show)
{
    uint8_t room;
    uint8_t head = quendrel_player__head;
    uint8_t kind = quendrel_player__state.kind;
    uint8_t channels = quendrel_player__state.channels;
    /* A piece at a time: decoding a frame or two as the interrupt takes
       them would cost as much as it plays and never get ahead. */
    while (quendrel_player__state.decoding && (room = quendrel_player__room(head)) >= QUENDREL_PLAYER_PIECE) {
        if (kind == QUENDREL_PLAYER__IMA || kind == QUENDREL_PLAYER__QOA) {
            int16_t frames[QUENDREL_PLAYER_PIECE * 2];
            uint8_t want = QUENDREL_PLAYER_PIECE, i;
            uint32_t got = kind == QUENDREL_PLAYER__IMA
                               ? quendrel_ima_adpcm_read(&quendrel_player__state.decoder.ima, frames, want)
                               : quendrel_qoa_read(&quendrel_player__state.decoder.qoa, frames, want);
            for (i = 0; i < (uint8_t)got * channels; ++i) {
                quendrel_player__ring[head] = quendrel_player__byte(frames[i]);
                head = (uint8_t)((head + 1u) & QUENDREL_PLAYER__MASK);
            }
            if (got < want)
                quendrel_player__state.decoding = 0;
        } else {
            const uint8_t *p = quendrel_player__state.data;
            uint8_t n = quendrel_player__state.remaining < QUENDREL_PLAYER_PIECE
                            ? (uint8_t)quendrel_player__state.remaining
                            : QUENDREL_PLAYER_PIECE;
            uint8_t i, bytes = (uint8_t)(n * channels);
            /* The kind a constant in each case: each inlines to its own few
               instructions, the rule still the one above. */
            for (i = 0; i < bytes; ++i) {
                uint8_t value;
                switch (kind) {
                case QUENDREL_PLAYER__U8:
                    value = quendrel_player__stored_byte(QUENDREL_PLAYER__U8, QUENDREL_READ_BYTE(p++));
                    break;
                case QUENDREL_PLAYER__S16:
                    value = quendrel_player__stored_byte(QUENDREL_PLAYER__S16, QUENDREL_READ_BYTE(p + 1));
                    p += 2;
                    break;
                case QUENDREL_PLAYER__ULAW:
                    value = quendrel_player__stored_byte(QUENDREL_PLAYER__ULAW, QUENDREL_READ_BYTE(p++));
                    break;
                default:
                    value = quendrel_player__stored_byte(QUENDREL_PLAYER__ALAW, QUENDREL_READ_BYTE(p++));
                    break;
                }
                quendrel_player__ring[head] = value;
                head = (uint8_t)((head + 1u) & QUENDREL_PLAYER__MASK);
            }
            quendrel_player__state.data = p;
            quendrel_player__state.remaining -= n;
            if (quendrel_player__state.remaining == 0)
                quendrel_player__state.decoding = 0;
        }
        if (show)
            quendrel_player__publish(head);
    }
    quendrel_player__publish(head);
    /* The last frame is in: an empty buffer from here on is the end. */
    if (!quendrel_player__state.decoding)
        quendrel_player__starving = 0;
}

int quendrel_player_play(const uint8_t *data, uint32_t length, uint16_t format, uint8_t channels,
                         uint16_t bits_per_sample, uint16_t block_align, uint32_t frames)
{
    uint8_t kind;
    const uint8_t *start = data;
    uint32_t remaining = 0;
    quendrel_ima_adpcm ima;
    quendrel_qoa qoa;
    if (quendrel_player__state.rate_asked == 0)
        return QUENDREL_PLAYER_NOT_BEGUN;
    if (data == 0)
        return QUENDREL_PLAYER_BAD_ARGUMENTS;
    if (channels != quendrel_player__state.channels)
        return QUENDREL_PLAYER_WRONG_CHANNELS;
    kind = quendrel_player__kind(format, bits_per_sample);
    if (kind == QUENDREL_PLAYER__NONE)
        return QUENDREL_PLAYER_UNKNOWN_FORMAT;

    if (kind == QUENDREL_PLAYER__IMA) {
        if (quendrel_ima_adpcm_init(&ima, data, length, channels, block_align, frames) != 0)
            return QUENDREL_PLAYER_BAD_DATA;
    } else if (kind == QUENDREL_PLAYER__QOA) {
        if (quendrel_qoa_init(&qoa, data, length) != 0)
            return QUENDREL_PLAYER_BAD_DATA;
        if (qoa.channels != channels)
            return QUENDREL_PLAYER_WRONG_CHANNELS;
    } else {
        uint16_t frame_bytes = (uint16_t)(channels * quendrel_player__stored_size(kind));
        if (block_align != frame_bytes)
            return QUENDREL_PLAYER_BAD_ARGUMENTS;
        remaining = length / frame_bytes;
        if (frames < remaining)
            remaining = frames;
    }

    /* From here on the old sound is gone: the interrupt holds the last value
       until the buffer has the new sound's start. */
    quendrel_player_stop();
    quendrel_player__state.kind = kind;
    quendrel_player__state.data = start;
    quendrel_player__state.remaining = remaining;
    if (kind == QUENDREL_PLAYER__IMA)
        quendrel_player__state.decoder.ima = ima;
    else if (kind == QUENDREL_PLAYER__QOA)
        quendrel_player__state.decoder.qoa = qoa;
    quendrel_player__state.decoding = 1;
    quendrel_player__state.playing = 1;
    quendrel_player__underrun_count = 0;
    /* Filled while the interrupt sees an empty buffer and holds the last
       value, then shown at once: the sound starts whole. */
    quendrel_player__fill(0);
    if (quendrel_player__state.decoding)
        quendrel_player__starving = 1;
    return QUENDREL_PLAYER_OK;
}

/* A table's entries and the sounds' descriptors are in flash with their
   arrays (--attribute PROGMEM): copied out as the sound's bytes are read. */
static void quendrel_player__load_sound(struct quendrel_sound_v2 *to, const struct quendrel_sound_v2 *from)
{
    uint8_t *out = (uint8_t *)to;
    const uint8_t *in = (const uint8_t *)from;
    uint8_t i;
    for (i = 0; i < sizeof *to; ++i)
        out[i] = QUENDREL_READ_BYTE(in + i);
}

int quendrel_player_play_entry(const struct quendrel_sound_v2 *entry)
{
    struct quendrel_sound_v2 sound;
    if (entry == 0)
        return QUENDREL_PLAYER_BAD_ARGUMENTS;
    if (quendrel_player__state.rate_asked == 0)
        return QUENDREL_PLAYER_NOT_BEGUN;
    quendrel_player__load_sound(&sound, entry);
    if (sound.sample_rate != quendrel_player__state.rate_asked)
        return QUENDREL_PLAYER_WRONG_RATE;
    if (sound.channels > 2u)
        return QUENDREL_PLAYER_WRONG_CHANNELS;
    return quendrel_player_play(sound.data, sound.length, sound.format, (uint8_t)sound.channels,
                                sound.bits_per_sample, sound.block_align, sound.frames);
}

uint8_t quendrel_player_pump(void)
{
    if (!quendrel_player__state.playing)
        return 0;
    quendrel_player__fill(1);
    if (!quendrel_player__state.decoding && quendrel_player__head == quendrel_player__tail)
        quendrel_player__state.playing = 0;
    return quendrel_player__state.playing;
}

void quendrel_player_stop(void)
{
    uint8_t sreg = SREG;
    cli();
    /* The ring starts again at 0, not where the last sound left it: a mono
       sound may leave the tail odd, and stereo reads a frame's two bytes at
       once, which from an odd tail would take the right channel from the
       byte past the ring every 128 frames. */
    quendrel_player__head = 0;
    quendrel_player__tail = 0;
    quendrel_player__starving = 0;
    SREG = sreg;
    quendrel_player__state.decoding = 0;
    quendrel_player__state.playing = 0;
}

uint16_t quendrel_player_underruns(void)
{
    uint8_t sreg = SREG;
    uint16_t count;
    cli();
    count = quendrel_player__underrun_count;
    SREG = sreg;
    return count;
}

#ifdef __cplusplus
}
#endif

#undef QUENDREL_PLAYER__PIN_A
#undef QUENDREL_PLAYER__PIN_B
#undef QUENDREL_PLAYER__MASK

#endif /* QUENDREL_AVR_PLAYER__IMPLEMENTED */
#endif /* QUENDREL_AVR_PLAYER_IMPLEMENTATION */

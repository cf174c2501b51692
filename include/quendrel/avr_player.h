/* quendrel/avr_player.h - mixes sounds from an AVR's flash onto PWM pins, in one header.
   Part of Quendrel. MIT License, Copyright (c) 2026 the Quendrel authors (the full text is in its LICENSE).

   What it does
     Plays sounds that quendrel-cli wrote with --attribute PROGMEM (PCM u8
     and s16, u-law, A-law, IMA ADPCM, QOA; mono or stereo) on an ATmega328P
     (Uno, Nano) or ATmega2560 (Mega): up to QUENDREL_PLAYER_VOICES of them
     at once (4 unless set, 1 to 8), each at its own rate, looped or not, at
     its own volume, mixed into one output.

   What it takes
     Timer1 and Timer2, their interrupt vectors TIMER2_COMPA and the pins of
     OC1A and OC1B; Timer0 (millis(), delay()) stays the program's.
       - Timer1 makes 8-bit fast PWM (62.5 kHz at 16 MHz) on OC1A (Uno pin
         9 = PB1, Mega pin 11 = PB5), and the right channel on OC1B (Uno pin
         10 = PB2, Mega pin 12 = PB6).
       - Timer2 interrupts at the sample rate; its handler only moves bytes
         from a ring buffer in RAM to OCR1A and OCR1B.
     So, while the player is begun:
       - analogWrite() on pins 9 and 10 (Mega: 11 and 12) moves the output,
         and on pins 3 and 11 (Mega: 9 and 10), Timer2's, changes the rate:
         a sound played 3.9 times too fast is that;
       - tone() cannot link: both define Timer2's vector, and the linker says
           multiple definition of `__vector_7'      (Uno; Mega: `__vector_13')
       - Servo takes Timer1 and cannot be used with it.
     end() gives Timer1, Timer2 and the pins back as begin() found them.

     On any other machine the header compiles without the player: its
     declarations and its internal rules only (quendrel-cli's --preview-avr
     takes the player's rates and bytes from them); the implementation
     there is an error.

   How to call it
       #define QUENDREL_AVR_PLAYER_IMPLEMENTATION   (in one file of the program)
       #include <quendrel/avr_player.h>
       #include "sounds.h"                          (quendrel-cli --firmware --attribute PROGMEM)

       if (quendrel_player_begin(16000, 1) == 0) ...        (the rate, 0 if it cannot)
       quendrel_player_start(0, &rain_sound);               (voice 0: NAME_sound of sounds.h)
       quendrel_player_loop(0, 0, RAIN_FRAMES, 0);          (again and again)
       quendrel_player_start(1, &beep_sound);               (over it, at its own rate)
       quendrel_player_volume(1, 128);                      (half as loud)
       for (;;) {
           quendrel_player_pump();                          (nonzero while anything is heard)
           ... the program's own work, up to 20 ms ...
       }

     Call every function from the program's main loop, never from an
     interrupt handler.

     begin(rate, channels) returns the rate it makes (the nearest Timer2
       can, 8000 and 16000 Hz exactly at 16 MHz, 11050 for 11025, 21978 for
       22050), or 0 when none is within 1% of the rate asked, the rate is
       above F_CPU / 512 (31250 Hz at 16 MHz, 15625 at 8 MHz: the PWM's
       carrier is at least twice the rate) or channels is not 1 or 2. It
       ramps the outputs up from 0 to the middle on 128 ticks before it
       returns. A begin() while begun first does what end() does.
     end() drops what is queued, stops every voice at once, ramps the
       outputs down to 0 a step a tick, and gives the timers and pins back.
     start(voice, &NAME_sound) plays a sound on a voice (0 to VOICES - 1),
       cutting off what that voice played. A sound of another rate than the
       one begin() was asked plays at its own speed: frames are dropped or
       held, by exact integer steps. A mono sound on a stereo player plays on
       both channels.
     loop(voice, first, end, count), right after start() and before the next
       pump(): frames 0 to end - 1, then first to end - 1 again count times
       (0: until the voice is stopped), then the rest. Gapless in every
       format. NAME_LOOP_FIRST and NAME_LOOP_END come from a WAV's loop.
     volume(voice, v): 0 to 256 (the default, the sound as recorded); a
       voice keeps it across starts.
     playing(voice) is nonzero until the voice's sound and its fade are over.
     stop_voice(voice) ends a voice's sound with a 64-tick fade.
     pump() mixes; it returns nonzero while anything is left to hear.
     underruns() counts the ticks since begin() that found nothing mixed to
       play while something was left to hear.
     The int results are QUENDREL_PLAYER_OK or a negative code (below), and
     a refused call changes nothing.

     When a sound ends or is stopped, its last sample fades to 0 over 64
     ticks, so nothing clicks. Each tick the voices' 16-bit samples (8-bit
     ones as (u8 - 128) * 256, G.711 expanded as G.711 says, u-law to
     +-32124, A-law to +-32256) are scaled by their volumes, summed and
     clipped, and the output takes the top byte of that, its sign flipped:
     a voice at volume 256 plays its samples' top bytes exactly.

     The calls of version 1 go on: play(data, ...) and play_entry(&table[i])
     start voice 0 (play() has no rate to check, and plays at begin()'s);
     stop() stops every voice, each with its fade.

   Sizes a program may set before it first includes this header, in the
   file of the implementation:
       #define QUENDREL_PLAYER_VOICES 2      (1 to 8; 4)
       #define QUENDREL_PLAYER_BUFFER 128u   (the ring: a power of two up to 256; 256)
       #define QUENDREL_PLAYER_PIECE 8u      (ticks mixed at a time: 1 to a quarter of the buffer; 24)
       #define QUENDREL_PLAYER_NO_QOA        (leaves QOA out: about 3.8 KB less flash)
       #define QUENDREL_PLAYER_NO_IMA_ADPCM  (leaves IMA ADPCM out: about 2.5 KB less)
       #define QUENDREL_PLAYER_14BIT         (mono: 14 bits from OC1A and OC1B summed 128 : 1,
                                             e.g. 1 kOhm on OC1A and 128 kOhm on OC1B, their
                                             ratio within 0.8 %; Timer1 at 125 kHz)
   Sizes that break these rules stop the compile (#error). A sound of a
   format left out is refused with QUENDREL_PLAYER_UNKNOWN_FORMAT. The ring
   never holds more than 20 ms: a start() or stop is heard within that.

   QUENDREL_AVR_PLAYER_VERSION is this header's version as a string,
   "2.0.0", and QUENDREL_AVR_PLAYER_VERSION_MAJOR, _MINOR and _PATCH its
   numbers: the version of this API, not of the program that ships it (the
   Arduino library takes it as its own). A new MINOR adds to the API, a new
   MAJOR changes it.

   Long sounds on the Mega
     On a chip with more than 64 KiB of flash, unless the program defines
     QUENDREL_READ_BYTE, the player reads sounds through ELPM
     (pgm_read_byte_far) at 32-bit addresses, and defines
     QUENDREL_PLAYER_FAR: a sound may then lie anywhere in flash and be of
     any length. quendrel-cli --firmware --far writes such sounds, each with
     NAME_sound, a struct quendrel_sound_far in the first 64 KiB; start()
     takes it as it takes a struct quendrel_sound_v2 (in C++ an overload, in
     C a macro that picks the call by the pointer's type). The decoders'
     headers, included after this one, then take 32-bit addresses too.

   What it never does
     Keep interrupts off for more than a few dozen cycles, allocate, decode
     in the interrupt, or read a sound or its descriptor but through
     QUENDREL_READ_BYTE, pgm_read_byte unless defined before this header
     (include it before the decoders' headers, or define QUENDREL_READ_BYTE
     first), or pgm_read_byte_far above. pgm_read_byte reaches the first 64
     KiB of flash. A decoder's
     header included first without a QUENDREL_READ_BYTE of the program's
     reads RAM: then the implementation stops the compile (#error "... a
     decoder's header came first and reads RAM ...") rather than play flash
     addresses as RAM.

   Size
     RAM: the ring (256 bytes unless set), 18 bytes, and for each voice its
     state, its decoder and the point a loop comes back to (a copy of the
     decoder's moving part): 174 bytes with every format, 84 without QOA,
     38 with PCM alone. 274 + 174 x VOICES bytes in all: 970 for 4 voices
     (2 bytes more a voice where addresses are 32 bits, as on the Mega).
     pump() takes about 330 bytes of stack with a piece of 24.
*/
#ifndef QUENDREL_AVR_PLAYER__INCLUDED
#define QUENDREL_AVR_PLAYER__INCLUDED

#define QUENDREL_AVR_PLAYER_VERSION_MAJOR 2
#define QUENDREL_AVR_PLAYER_VERSION_MINOR 0
#define QUENDREL_AVR_PLAYER_VERSION_PATCH 0
#define QUENDREL_AVR_PLAYER_VERSION "2.0.0"

#include <stdint.h>

/* Elsewhere than an AVR only the rules below, the internal helpers, are of
   use: quendrel-cli's previews take the player's rates and bytes from them. */
#if defined(__AVR__) && !defined(__AVR_ATmega328P__) && !defined(__AVR_ATmega2560__)
#error "quendrel/avr_player.h plays on the ATmega328P and the ATmega2560"
#endif

#if defined(__AVR__)
#include <avr/pgmspace.h>
/* On a chip with more than 64 KiB of flash (the Mega's 256 KiB), with the
   reading of flash left to the player, a sound's address is 32 bits and
   its bytes are read through ELPM: a sound may lie anywhere in flash
   (quendrel-cli --far). Descriptors and tables stay in the first 64 KiB,
   which pgm_read_byte reaches. */
#if !defined(QUENDREL_READ_BYTE) && defined(__AVR_HAVE_ELPM__)
#define QUENDREL_PLAYER_FAR 1
#define QUENDREL_ADDRESS uint32_t
#define QUENDREL_DATA uint32_t
#define QUENDREL_ADDRESS_OF(data) (data)
#define QUENDREL_READ_BYTE(p) pgm_read_byte_far(p)
#endif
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

/* A sound quendrel-cli wrote with --far: in flash wherever the linker puts
   it, data its full byte address; the descriptor in the first 64 KiB. */
#ifndef QUENDREL_SOUND_FAR_TYPE
#define QUENDREL_SOUND_FAR_TYPE
struct quendrel_sound_far {
    uint32_t data;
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

/* The int-returning calls' results. */
#define QUENDREL_PLAYER_OK 0
#define QUENDREL_PLAYER_NOT_BEGUN (-1)       /* no begin(), or begin() returned 0 */
#define QUENDREL_PLAYER_BAD_ARGUMENTS (-2)   /* no sound, a voice out of range, constants that do not fit together */
#define QUENDREL_PLAYER_UNKNOWN_FORMAT (-3)  /* a format or bit depth it does not play, or one left out */
#define QUENDREL_PLAYER_WRONG_CHANNELS (-4)  /* more channels than begin()'s */
#define QUENDREL_PLAYER_WRONG_RATE (-5)      /* no longer returned: a sound of another rate plays at its own */
#define QUENDREL_PLAYER_BAD_DATA (-6)        /* the codec's decoder refused the sound (QOA: its start, IMA ADPCM: its block) */

/* Sizes a program may set before it first includes this header. */
#ifndef QUENDREL_PLAYER_VOICES
#define QUENDREL_PLAYER_VOICES 4u
#endif
#ifndef QUENDREL_PLAYER_BUFFER
#define QUENDREL_PLAYER_BUFFER 256u
#endif
#ifndef QUENDREL_PLAYER_PIECE
/* 24 ticks: the calls and the setup a piece costs, shared by more samples,
   against 72 bytes more of stack than 16 would take. */
#define QUENDREL_PLAYER_PIECE (QUENDREL_PLAYER_BUFFER >= 96u ? 24u : QUENDREL_PLAYER_BUFFER / 4u)
#endif

uint32_t quendrel_player_begin(uint32_t sample_rate, uint8_t channels);
void quendrel_player_end(void);
int quendrel_player_start(uint8_t voice, const struct quendrel_sound_v2 *sound);
#ifdef QUENDREL_PLAYER_FAR
int quendrel_player__start_far(uint8_t voice, const struct quendrel_sound_far *sound);
#endif
int quendrel_player_loop(uint8_t voice, uint32_t first, uint32_t end, uint16_t count);
void quendrel_player_volume(uint8_t voice, uint16_t volume);
uint8_t quendrel_player_playing(uint8_t voice);
void quendrel_player_stop_voice(uint8_t voice);
uint8_t quendrel_player_pump(void);
uint16_t quendrel_player_underruns(void);
/* Version 1's calls, on voice 0. */
int quendrel_player_play(const uint8_t *data, uint32_t length, uint16_t format, uint8_t channels,
                         uint16_t bits_per_sample, uint16_t block_align, uint32_t frames);
int quendrel_player_play_entry(const struct quendrel_sound_v2 *entry);
void quendrel_player_stop(void);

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

/* Ticks a voice's last sample takes to fade to 0. */
enum { QUENDREL_PLAYER__FADE_TICKS = 64 };

/* What begin() sets Timer2 to: its rate in whole Hz, 0 when begin()
   refuses the rate or the channels; its clock select (CS22:0) and its TOP. */
typedef struct quendrel_player__timer {
    uint32_t rate;
    uint8_t clock_select;
    uint8_t top;
} quendrel_player__timer;

/* The highest rate at cpu_hz: the 8-bit PWM's carrier, cpu_hz / 256, must
   be at least twice the rate. */
QUENDREL_PLAYER__RULE uint32_t quendrel_player__max_rate(uint32_t cpu_hz)
{
    return cpu_hz / 512u;
}

/* The nearest rate Timer2 makes from cpu_hz through a prescaler and a count
   of 1 to 256, within 1% of the rate asked, up to the highest rate, for 1
   or 2 channels. */
QUENDREL_PLAYER__RULE quendrel_player__timer quendrel_player__timer_for(uint32_t cpu_hz, uint32_t sample_rate,
                                                                       uint8_t channels)
{
    /* Timer2's prescalers, by their CS22:0 bits (1 to 7). */
    static const uint16_t prescalers[7] QUENDREL_PLAYER__TABLE = {1, 8, 32, 64, 128, 256, 1024};
    quendrel_player__timer best = {0, 0, 0};
    uint32_t best_error = 0xffffffffu;
    uint8_t i;
    if (sample_rate == 0 || sample_rate > quendrel_player__max_rate(cpu_hz) || (channels != 1 && channels != 2))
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

/* A voice's sample at its volume (0 to 256): floor(s * volume / 256). */
QUENDREL_PLAYER__RULE int16_t quendrel_player__scaled_below_256(int16_t s, uint8_t volume)
{
    /* s = high x 256 + low (high signed, low not), so s x v / 256 is
       high x v, plus low x v / 256 rounded down: two 8 x 8-bit products,
       which an AVR multiplies in a cycle each. */
    return (int16_t)((int16_t)((int8_t)((uint16_t)s >> 8) * (int16_t)volume) +
                     (int16_t)((uint16_t)((uint16_t)(uint8_t)s * volume) >> 8));
}

QUENDREL_PLAYER__RULE int16_t quendrel_player__scaled(int16_t s, uint16_t volume)
{
    return volume >= 256u ? s : quendrel_player__scaled_below_256(s, (uint8_t)volume);
}

/* What a voice adds on the k-th tick (1 to 64) of the fade of its last
   sample, before its volume. */
QUENDREL_PLAYER__RULE int16_t quendrel_player__faded(int16_t last, uint8_t k)
{
    /* C's division, toward 0, of a product of at most 22 bits. */
    int32_t product = (int32_t)last * (int16_t)(QUENDREL_PLAYER__FADE_TICKS - k);
    return (int16_t)((product < 0 ? product + (QUENDREL_PLAYER__FADE_TICKS - 1) : product) >> 6);
}

/* The voices' sum as the output's sample: clipped to 16 bits. */
QUENDREL_PLAYER__RULE int16_t quendrel_player__clipped(int32_t mix)
{
    return mix > 32767 ? (int16_t)32767 : mix < -32768 ? (int16_t)-32768 : (int16_t)mix;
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
   (u8, s16, u-law, A-law). */
QUENDREL_PLAYER__RULE uint8_t quendrel_player__stored_size(uint8_t kind)
{
    return kind == QUENDREL_PLAYER__S16 ? 2u : 1u;
}

/* Such a stored sample as 16 bits, from its first and last byte (the same
   for the 8-bit kinds): u8 as (u8 - 128) * 256, s16 little-endian, G.711
   expanded. */
QUENDREL_PLAYER__RULE int16_t quendrel_player__stored_sample(uint8_t kind, uint8_t first, uint8_t last)
{
    switch (kind) {
    case QUENDREL_PLAYER__U8:
        return (int16_t)(((uint16_t)last << 8) ^ 0x8000u);
    case QUENDREL_PLAYER__S16:
        return (int16_t)(((uint16_t)last << 8) | first);
    case QUENDREL_PLAYER__ULAW:
        return quendrel_player__ulaw(last);
    default:
        return quendrel_player__alaw(last);
    }
}

/* The PWM's byte for such a stored sample played alone at volume 256, from
   its last byte, the one that counts. */
QUENDREL_PLAYER__RULE uint8_t quendrel_player__stored_byte(uint8_t kind, uint8_t last)
{
    return quendrel_player__byte(quendrel_player__stored_sample(kind, 0, last));
}

#undef QUENDREL_PLAYER__RULE
#undef QUENDREL_PLAYER__TABLE
#undef QUENDREL_PLAYER__TABLE_WORD

#ifdef __cplusplus
}
#endif

/* start(voice, &NAME_sound) takes a far sound's descriptor too: an
   overload in C++, chosen by the pointer's type in C. */
#ifdef QUENDREL_PLAYER_FAR
#ifdef __cplusplus
static inline int quendrel_player_start(uint8_t voice, const struct quendrel_sound_far *sound)
{
    return quendrel_player__start_far(voice, sound);
}
#else
/* (sound) + 0: an array of descriptors (a --far table) as the pointer to
   its first, as the call takes it. */
#define quendrel_player_start(voice, sound)                                                                        \
    __builtin_choose_expr(__builtin_types_compatible_p(__typeof__((sound) + 0), const struct quendrel_sound_far *) || \
                              __builtin_types_compatible_p(__typeof__((sound) + 0), struct quendrel_sound_far *),     \
                          quendrel_player__start_far, quendrel_player_start)((voice), (sound))
#endif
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
#include <stddef.h>
#include <string.h>

/* A decoder's header included before this one, with no QUENDREL_READ_BYTE
   of the program's, has set its own, which reads RAM: the player would
   read the flash addresses of the sounds as RAM and play noise. */
#if defined(QUENDREL_IMA_ADPCM__READS_RAM) || defined(QUENDREL_QOA__READS_RAM)
#error "quendrel/avr_player.h: a decoder's header came first and reads RAM; include the player first, or define QUENDREL_READ_BYTE(p) as pgm_read_byte(p) before the decoders"
#endif
#ifndef QUENDREL_PLAYER_NO_IMA_ADPCM
#include "ima_adpcm.h"
#endif
#ifndef QUENDREL_PLAYER_NO_QOA
#include "qoa.h"
#endif
/* Where a sound lies, as the decoders take it, for a program without them. */
#ifndef QUENDREL_ADDRESS
#define QUENDREL_ADDRESS const uint8_t *
#endif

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
#if QUENDREL_PLAYER_VOICES < 1 || QUENDREL_PLAYER_VOICES > 8
#error "QUENDREL_PLAYER_VOICES must be from 1 to 8"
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
/* The voices' sum: 8 of 16 bits need 19; avr-gcc's 24-bit integer adds
   a byte less than 32 bits would, a sample a voice. */
typedef __int24 quendrel_player__sum;
/* For a function that needs its registers to itself. */
#define QUENDREL_PLAYER__SEPARATE __attribute__((noinline))
/* The most a start() or a stop waits for what is already mixed. */
#define QUENDREL_PLAYER__AHEAD_PER_SECOND 50u /* 20 ms */

#ifdef __cplusplus
extern "C" {
#endif

/* What the interrupt reads. head == tail is empty, so the ring holds a
   byte less than its size (two with two bytes a tick, which it moves
   together; the ring starts at 0, so a tick's pair never straddles its
   end). */
static uint8_t quendrel_player__ring[QUENDREL_PLAYER_BUFFER];
static volatile uint8_t quendrel_player__head;      /* written by pump() */
static volatile uint8_t quendrel_player__tail;      /* written by the interrupt */
static volatile uint8_t quendrel_player__two_bytes; /* stereo, or 14 bits on one channel: OCR1A and OCR1B */
static volatile uint8_t quendrel_player__starving;  /* an empty ring is an underrun: more is to be mixed */
static volatile uint16_t quendrel_player__underrun_count;

enum { QUENDREL_PLAYER__IDLE, QUENDREL_PLAYER__PLAYING, QUENDREL_PLAYER__FADING };
/* A voice's flags: bits, to keep a voice small. */
#define QUENDREL_PLAYER__FRESH 1u       /* started since the last pump(): loop() may come */
#define QUENDREL_PLAYER__UNPLAYED 2u    /* no tick mixed yet: the first plays frame 0 */
#define QUENDREL_PLAYER__BEFORE_LOOP 4u /* a loop is asked and its first frame still to come */
#define QUENDREL_PLAYER__IN_LOOP 8u     /* the loop's first frame is marked: back there at its end */
#define QUENDREL_PLAYER__FOREVER 16u    /* the loop, until the voice is stopped */
#define QUENDREL_PLAYER__LOOP_FLAGS (QUENDREL_PLAYER__BEFORE_LOOP | QUENDREL_PLAYER__IN_LOOP | QUENDREL_PLAYER__FOREVER)

/* A sound as the player takes it, read from its descriptor: data an
   address QUENDREL_READ_BYTE reads. */
#ifdef QUENDREL_PLAYER_FAR
typedef struct quendrel_sound_far quendrel_player__sound;
#define QUENDREL_PLAYER__ADDRESS_OF(pointer) ((uint32_t)(uintptr_t)(pointer))
#define QUENDREL_PLAYER__READ_DESCRIPTOR(p) pgm_read_byte(p)
#else
typedef struct quendrel_sound_v2 quendrel_player__sound;
#define QUENDREL_PLAYER__ADDRESS_OF(pointer) (pointer)
#define QUENDREL_PLAYER__READ_DESCRIPTOR(p) QUENDREL_READ_BYTE(p)
#endif

/* Where a voice's sound stands: a PCM or G.711 sound's next frame, or a
   codec's decoder. */
typedef union quendrel_player__decoder {
    QUENDREL_ADDRESS next_byte;
#ifndef QUENDREL_PLAYER_NO_IMA_ADPCM
    quendrel_ima_adpcm ima;
#endif
#ifndef QUENDREL_PLAYER_NO_QOA
    quendrel_qoa qoa;
#endif
} quendrel_player__decoder;

/* A codec's decoder changes from its `position` on as it reads: a copy of
   that part, taken at a loop's first frame, brings it back there at once. */
#ifndef QUENDREL_PLAYER_NO_IMA_ADPCM
#define QUENDREL_PLAYER__IMA_MARK (sizeof(quendrel_ima_adpcm) - offsetof(quendrel_ima_adpcm, position))
#else
#define QUENDREL_PLAYER__IMA_MARK 1u
#endif
#ifndef QUENDREL_PLAYER_NO_QOA
#define QUENDREL_PLAYER__QOA_MARK (sizeof(quendrel_qoa) - offsetof(quendrel_qoa, position))
#else
#define QUENDREL_PLAYER__QOA_MARK 1u
#endif
#define QUENDREL_PLAYER__MARK_BYTES \
    (QUENDREL_PLAYER__IMA_MARK > QUENDREL_PLAYER__QOA_MARK ? QUENDREL_PLAYER__IMA_MARK : QUENDREL_PLAYER__QOA_MARK)

typedef struct quendrel_player__voice {
    uint8_t state;
    uint8_t flags;
    uint8_t kind;
    uint8_t channels;        /* the sound's */
    uint8_t fade;            /* ticks of the fade mixed */
    uint16_t repeats;        /* of the loop, still to come */
    uint16_t attenuation;    /* 256 - the volume: 0, the default, in a voice never set */
    int16_t last[2];         /* the frame at the voice's place, both channels (the same for mono) */
    uint8_t whole_steps;     /* the sound's rate / the rate begin() was asked: frames a tick ... */
    uint16_t part_step;      /* ... and the rest, the sound's rate mod the rate asked */
    uint16_t phase;          /* (ticks x the sound's rate) mod the rate asked (below 31250) */
    uint32_t frames;         /* the sound's, where its stream ends */
    uint32_t next;           /* the frame its decoder gives next */
    uint32_t loop_first;
    uint32_t loop_end;
    quendrel_player__decoder decoder;
    union {
        QUENDREL_ADDRESS next_byte;
        uint8_t state[QUENDREL_PLAYER__MARK_BYTES];
    } mark;                  /* the decoder at loop_first */
} quendrel_player__voice;

/* What pump() and the calls read. */
static quendrel_player__voice quendrel_player__voices[QUENDREL_PLAYER_VOICES];
static struct {
    uint16_t rate_asked;     /* begin()'s rate, 0 before it (at most F_CPU / 512) */
    uint8_t channels;        /* begin()'s */
    uint8_t ahead;           /* the most ticks mixed ahead: 20 ms, or what the ring holds */
    uint8_t piece;           /* ticks mixed at a time */
    uint8_t at_rest;         /* the last tick mixed was the middle, the mix of nothing */
    /* Timer1's, Timer2's and the pins' registers before begin(). */
    uint8_t tccr1a, tccr1b, tccr2a, tccr2b, ocr2a, timsk2, ddrb;
} quendrel_player__state;

/* The interrupt, in assembly: gcc's handler saves r0, r1 and four
   registers and takes 84 cycles on the longest path; this one saves three
   and takes 53 (two bytes), within the 80 it may take at the highest
   rates. What it does, in C:

       uint8_t t = tail;
       if (t != head) {
           OCR1AL = ring[t++];                  (OCR1AH stays 0)
           if (two_bytes)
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
        "lds r24, %[two_bytes]\n\t"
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
          [ocr1b] "n"(_SFR_MEM_ADDR(OCR1BL)), [two_bytes] "i"(&quendrel_player__two_bytes),
          [starving] "i"(&quendrel_player__starving), [underruns] "i"(&quendrel_player__underrun_count),
          [mask] "n"(QUENDREL_PLAYER__MASK));
}

/* Shows the interrupt the bytes before head. The ring is no volatile, so
   the barrier keeps the compiler from moving its stores after this one,
   where the interrupt could read a byte before it is written. */
static inline void quendrel_player__publish(uint8_t head)
{
    __asm__ __volatile__("" ::: "memory");
    quendrel_player__head = head;
}

/* Ticks queued in the ring. */
static uint8_t quendrel_player__queued(void)
{
    uint8_t bytes = (uint8_t)((quendrel_player__head - quendrel_player__tail) & QUENDREL_PLAYER__MASK);
    return quendrel_player__two_bytes ? (uint8_t)(bytes / 2u) : bytes;
}

/* Puts one tick's bytes in the ring, once there is room, and shows it: the
   ramps of begin() and end(). */
static void quendrel_player__put_tick(uint8_t a, uint8_t b)
{
    uint8_t head = quendrel_player__head;
    uint8_t size = quendrel_player__two_bytes ? 2u : 1u;
    while ((uint8_t)((quendrel_player__tail - head - 1u) & QUENDREL_PLAYER__MASK) < size)
        ;
    quendrel_player__ring[head] = a;
    head = (uint8_t)((head + 1u) & QUENDREL_PLAYER__MASK);
    if (size == 2u) {
        quendrel_player__ring[head] = b;
        head = (uint8_t)((head + 1u) & QUENDREL_PLAYER__MASK);
    }
    quendrel_player__publish(head);
}

static void quendrel_player__drain(void)
{
    while (quendrel_player__tail != quendrel_player__head)
        ;
}

/* Copies a descriptor's bytes from where it lies. */
static void quendrel_player__load(void *to, const void *from, uint8_t size)
{
    uint8_t *bytes = (uint8_t *)to;
    const uint8_t *source = (const uint8_t *)from;
    uint8_t i;
    for (i = 0; i < size; ++i)
        bytes[i] = QUENDREL_PLAYER__READ_DESCRIPTOR(source + i);
}

/* A struct quendrel_sound_v2, where it lies, as the player takes a sound. */
static void quendrel_player__load_v2(quendrel_player__sound *to, const struct quendrel_sound_v2 *from)
{
#ifdef QUENDREL_PLAYER_FAR
    struct quendrel_sound_v2 near;
    quendrel_player__load(&near, from, (uint8_t)sizeof near);
    to->data = QUENDREL_PLAYER__ADDRESS_OF(near.data);
    to->length = near.length;
    to->sample_rate = near.sample_rate;
    to->frames = near.frames;
    to->frames_per_block = near.frames_per_block;
    to->channels = near.channels;
    to->bits_per_sample = near.bits_per_sample;
    to->format = near.format;
    to->block_align = near.block_align;
#else
    quendrel_player__load(to, from, (uint8_t)sizeof *to);
#endif
}

/* A codec's frames: out of line, so that the decoders' registers are not
   saved and restored around every piece of a PCM sound. */
static QUENDREL_PLAYER__SEPARATE uint8_t quendrel_player__read_coded(quendrel_player__voice *v, int16_t *out,
                                                                      uint8_t n)
{
#ifndef QUENDREL_PLAYER_NO_IMA_ADPCM
    if (v->kind == QUENDREL_PLAYER__IMA)
        return (uint8_t)quendrel_ima_adpcm_read(&v->decoder.ima, out, n);
#endif
#ifndef QUENDREL_PLAYER_NO_QOA
    if (v->kind == QUENDREL_PLAYER__QOA)
        return (uint8_t)quendrel_qoa_read(&v->decoder.qoa, out, n);
#endif
    (void)v;
    (void)out;
    (void)n;
    return 0;
}

/* Up to n frames of the sound from where its decoder stands; fewer only
   where a codec's data is damaged. */
static uint8_t quendrel_player__read(quendrel_player__voice *v, int16_t *out, uint8_t n)
{
    QUENDREL_ADDRESS p;
    uint8_t i, samples;
    if (v->kind >= QUENDREL_PLAYER__IMA)
        return quendrel_player__read_coded(v, out, n);
    p = v->decoder.next_byte;
    samples = (uint8_t)(n * v->channels);
    /* The kind a constant in each loop: each inlines to its own few
       instructions, the rule still the one above. */
    switch (v->kind) {
    case QUENDREL_PLAYER__U8:
        for (i = 0; i < samples; ++i)
            out[i] = quendrel_player__stored_sample(QUENDREL_PLAYER__U8, 0, QUENDREL_READ_BYTE(p++));
        break;
    case QUENDREL_PLAYER__S16:
        for (i = 0; i < samples; ++i, p += 2)
            out[i] = quendrel_player__stored_sample(QUENDREL_PLAYER__S16, QUENDREL_READ_BYTE(p), QUENDREL_READ_BYTE(p + 1));
        break;
    case QUENDREL_PLAYER__ULAW:
        for (i = 0; i < samples; ++i)
            out[i] = quendrel_player__stored_sample(QUENDREL_PLAYER__ULAW, 0, QUENDREL_READ_BYTE(p++));
        break;
    default:
        for (i = 0; i < samples; ++i)
            out[i] = quendrel_player__stored_sample(QUENDREL_PLAYER__ALAW, 0, QUENDREL_READ_BYTE(p++));
        break;
    }
    v->decoder.next_byte = p;
    return n;
}

static void quendrel_player__take_mark(quendrel_player__voice *v)
{
#ifndef QUENDREL_PLAYER_NO_IMA_ADPCM
    if (v->kind == QUENDREL_PLAYER__IMA) {
        memcpy(v->mark.state, &v->decoder.ima.position, QUENDREL_PLAYER__IMA_MARK);
        return;
    }
#endif
#ifndef QUENDREL_PLAYER_NO_QOA
    if (v->kind == QUENDREL_PLAYER__QOA) {
        memcpy(v->mark.state, &v->decoder.qoa.position, QUENDREL_PLAYER__QOA_MARK);
        return;
    }
#endif
    v->mark.next_byte = v->decoder.next_byte;
}

static void quendrel_player__back_to_mark(quendrel_player__voice *v)
{
#ifndef QUENDREL_PLAYER_NO_IMA_ADPCM
    if (v->kind == QUENDREL_PLAYER__IMA) {
        memcpy(&v->decoder.ima.position, v->mark.state, QUENDREL_PLAYER__IMA_MARK);
        return;
    }
#endif
#ifndef QUENDREL_PLAYER_NO_QOA
    if (v->kind == QUENDREL_PLAYER__QOA) {
        memcpy(&v->decoder.qoa.position, v->mark.state, QUENDREL_PLAYER__QOA_MARK);
        return;
    }
#endif
    v->decoder.next_byte = v->mark.next_byte;
}

/* A voice with no loop: up to count of the sound's frames as they come. */
static inline uint8_t quendrel_player__read_unlooped(quendrel_player__voice *v, int16_t *out, uint8_t count)
{
    uint32_t left = v->frames - v->next;
    uint8_t n = left < count ? (uint8_t)left : count;
    uint8_t done = quendrel_player__read(v, out, n);
    v->next += done;
    if (done < n)
        v->frames = v->next; /* damaged data: the stream ends where its decoder stopped */
    return done;
}

/* Up to count frames of the voice's stream: the sound, its loop taken as
   often as asked. Fewer only at the stream's end. */
static QUENDREL_PLAYER__SEPARATE uint8_t quendrel_player__decode(quendrel_player__voice *v, int16_t *out,
                                                                  uint8_t count)
{
    uint8_t done = 0;
    if (!(v->flags & (QUENDREL_PLAYER__BEFORE_LOOP | QUENDREL_PLAYER__IN_LOOP)))
        return quendrel_player__read_unlooped(v, out, count);
    while (done < count) {
        uint32_t stop = v->frames;
        uint8_t n, got;
        if (v->flags & QUENDREL_PLAYER__BEFORE_LOOP) {
            if (v->next == v->loop_first) {
                quendrel_player__take_mark(v);
                v->flags ^= QUENDREL_PLAYER__BEFORE_LOOP | QUENDREL_PLAYER__IN_LOOP;
            } else {
                stop = v->loop_first;
            }
        }
        if (v->flags & QUENDREL_PLAYER__IN_LOOP) {
            if (v->next == v->loop_end) {
                if ((v->flags & QUENDREL_PLAYER__FOREVER) || v->repeats != 0) {
                    if (!(v->flags & QUENDREL_PLAYER__FOREVER))
                        --v->repeats;
                    quendrel_player__back_to_mark(v);
                    v->next = v->loop_first;
                } else {
                    v->flags &= (uint8_t)~QUENDREL_PLAYER__LOOP_FLAGS;
                }
            }
            if (v->flags & QUENDREL_PLAYER__IN_LOOP)
                stop = v->loop_end;
        }
        if (v->next >= stop)
            break;
        n = (uint8_t)(count - done);
        if (stop - v->next < n)
            n = (uint8_t)(stop - v->next);
        got = quendrel_player__read(v, out + (uint16_t)done * v->channels, n);
        v->next += got;
        done = (uint8_t)(done + got);
        if (got < n) {
            /* Damaged data: the stream ends where its decoder stopped. */
            v->frames = v->next;
            v->flags &= (uint8_t)~QUENDREL_PLAYER__LOOP_FLAGS;
            break;
        }
    }
    return done;
}

/* A voice of another rate than begin() was asked: the k-th tick of a
   voice plays frame floor(k x its rate / the rate asked) of its stream,
   which moves on by whole_steps frames a tick, and one more whenever the
   phase passes the rate asked: exact, in 16-bit integers. Writes its ticks
   into out until its stream ends; returns how many. */
static QUENDREL_PLAYER__SEPARATE uint8_t quendrel_player__stepped_ticks(quendrel_player__voice *v, int16_t *out,
                                                                         uint8_t ticks)
{
    int16_t frames[QUENDREL_PLAYER_PIECE * 2];
    uint8_t steps[QUENDREL_PLAYER_PIECE];
    uint8_t t, have = 0, left = 0, channels = v->channels;
    uint16_t need = 0, phase = v->phase, asked = quendrel_player__state.rate_asked;
    const int16_t *frame = frames;
    t = 0;
    if (v->flags & QUENDREL_PLAYER__UNPLAYED) {
        /* The first tick plays frame 0, one step from before the sound, at
           phase 0. */
        v->flags &= (uint8_t)~QUENDREL_PLAYER__UNPLAYED;
        steps[0] = 1;
        need = 1;
        t = 1;
    }
    /* A piece decodes no further than it plays. */
    for (; t < ticks; ++t) {
        uint8_t s = v->whole_steps;
        phase += v->part_step;
        if (phase >= asked) {
            phase -= asked;
            ++s;
        }
        steps[t] = s;
        need = (uint16_t)(need + s);
    }
    v->phase = phase;
    for (t = 0; t < ticks; ++t) {
        uint8_t s = steps[t];
        /* Frames stepped over are decoded and dropped. */
        if (s != 0) {
            while (s > left) {
                s = (uint8_t)(s - left);
                have = quendrel_player__decode(v, frames, need > QUENDREL_PLAYER_PIECE ? (uint8_t)QUENDREL_PLAYER_PIECE
                                                                                   : (uint8_t)need);
                if (have == 0)
                    return t; /* the stream has ended: this tick is the fade's first */
                need = (uint16_t)(need - have);
                left = have;
                frame = frames - channels;
            }
            left = (uint8_t)(left - s);
            frame += (uint16_t)s * channels;
            v->last[0] = frame[0];
            v->last[1] = frame[channels - 1u];
        }
        *out++ = v->last[0];
        if (channels == 2u)
            *out++ = v->last[1];
    }
    return ticks;
}

/* A voice's ticks from t on once its stream is over: its fade, then 0. */
static QUENDREL_PLAYER__SEPARATE void quendrel_player__fade_ticks(quendrel_player__voice *v, int16_t *out,
                                                                   uint8_t t, uint8_t ticks)
{
    uint8_t channels = v->channels;
    for (; t < ticks; ++t) {
        int16_t a = 0, b = 0;
        if (v->state == QUENDREL_PLAYER__FADING) {
            ++v->fade;
            a = quendrel_player__faded(v->last[0], v->fade);
            b = quendrel_player__faded(v->last[1], v->fade);
            if (v->fade == QUENDREL_PLAYER__FADE_TICKS)
                v->state = QUENDREL_PLAYER__IDLE;
        }
        out[(uint16_t)t * channels] = a;
        if (channels == 2u)
            out[(uint16_t)t * 2u + 1u] = b;
    }
}

/* A voice's next ticks before its volume, into out: a sample a tick for a
   mono sound, two for stereo; its stream, then its fade, then 0. Each part
   out of line: inlined together they would share registers and spill,
   several times slower. */
static QUENDREL_PLAYER__SEPARATE void quendrel_player__voice_ticks(quendrel_player__voice *v, int16_t *out,
                                                                    uint8_t ticks)
{
    uint8_t t = 0;
    if (v->state == QUENDREL_PLAYER__PLAYING) {
        if (v->whole_steps == 1u && v->part_step == 0u) {
            /* A frame a tick, decoded straight where it is mixed from; with
               no loop, the sound's frames as they come. */
            v->flags &= (uint8_t)~QUENDREL_PLAYER__UNPLAYED;
            if (!(v->flags & (QUENDREL_PLAYER__BEFORE_LOOP | QUENDREL_PLAYER__IN_LOOP))) {
                t = quendrel_player__read_unlooped(v, out, ticks);
            } else {
                t = quendrel_player__decode(v, out, ticks);
            }
            if (t != 0) {
                const int16_t *frame = out + (uint16_t)(t - 1u) * v->channels;
                v->last[0] = frame[0];
                v->last[1] = frame[v->channels - 1u];
            }
        } else {
            t = quendrel_player__stepped_ticks(v, out, ticks);
        }
        if (t == ticks)
            return;
        v->state = QUENDREL_PLAYER__FADING;
        v->fade = 0;
    }
    quendrel_player__fade_ticks(v, out, t, ticks);
}

/* quendrel_player__byte(quendrel_player__clipped(mix)), from the sum's
   bytes: within 16 bits its top byte is its middle byte's sign. */
static inline uint8_t quendrel_player__mix_byte(quendrel_player__sum mix)
{
    int8_t top = (int8_t)(mix >> 16);
    uint8_t middle = (uint8_t)(mix >> 8);
    if (top == (int8_t)((int8_t)middle >> 7))
        return (uint8_t)(middle ^ 0x80u);
    return top < 0 ? 0x00u : 0xFFu;
}

/* In the assembly below: adds the signed 16 bits in registers low:high to
   the 24-bit sum at %a[mix] (through registers a, b, c) and steps to the
   next sum; %[zero] holds 0. */
#define QUENDREL_PLAYER__ADD_TO_SUM(low, high, a, b, c)                                                   \
    "ld " a ", %a[mix]\n\t"                                                                             \
    "ldd " b ", %a[mix]+1\n\t"                                                                          \
    "ldd " c ", %a[mix]+2\n\t"                                                                          \
    "add " a ", " low "\n\t"                                                                            \
    "adc " b ", " high "\n\t"                                                                           \
    "adc " c ", %[zero]\n\t"                                                                            \
    "sbrc " high ", 7\n\t"                                                                              \
    "dec " c "\n\t"                                                                                     \
    "st %a[mix]+, " a "\n\t"                                                                            \
    "st %a[mix]+, " b "\n\t"                                                                            \
    "st %a[mix]+, " c "\n\t"

/* mix[i] += quendrel_player__scaled_below_256(samples[i], volume) for
   each of count samples, in assembly: avr-gcc spends 52 cycles a sample on
   it, this loop 31. s = high x 256 + low: high x v (signed by unsigned)
   plus low x v / 256. */
static inline void quendrel_player__add_scaled(quendrel_player__sum *mix, const int16_t *samples, uint8_t count,
                                               uint8_t volume)
{
    uint8_t zero = 0;
    __asm__ __volatile__(
        "1: ld r22, %a[samples]+\n\t"
        "ld r23, %a[samples]+\n\t"
        "mulsu r23, %[volume]\n\t"
        "movw r18, r0\n\t"
        "mul r22, %[volume]\n\t"
        "add r18, r1\n\t"
        "adc r19, %[zero]\n\t"
        QUENDREL_PLAYER__ADD_TO_SUM("r18", "r19", "r24", "r25", "r20")
        "dec %[count]\n\t"
        "brne 1b\n\t"
        "clr __zero_reg__\n\t"
        : [mix] "+z"(mix), [samples] "+x"(samples), [count] "+r"(count)
        : [volume] "a"(volume), [zero] "r"(zero)
        : "r18", "r19", "r20", "r22", "r23", "r24", "r25", "r0", "memory");
}

/* Adds a voice's samples of a piece, at its volume, to the mix: a sample
   a channel of the output a tick, a mono voice on both of stereo. */
static QUENDREL_PLAYER__SEPARATE void quendrel_player__add(quendrel_player__sum *mix, const int16_t *samples,
                                                            uint8_t ticks, uint8_t channels, uint16_t volume)
{
    const int16_t *end = samples + ticks * channels;
    uint8_t below = (uint8_t)volume; /* below 256, or 256 */
    /* The loops apart, so that none tests the volume or the channels a
       sample. */
    if (quendrel_player__state.channels == channels) {
        if (volume >= 256u) {
            while (samples != end)
                *mix++ += *samples++;
        } else {
            quendrel_player__add_scaled(mix, samples, (uint8_t)(end - samples), below);
        }
    } else if (volume >= 256u) {
        while (samples != end) {
            int16_t s = *samples++;
            mix[0] += s;
            mix[1] += s;
            mix += 2;
        }
    } else {
        while (samples != end) {
            int16_t s = quendrel_player__scaled_below_256(*samples++, below);
            mix[0] += s;
            mix[1] += s;
            mix += 2;
        }
    }
}

/* The instruction that reads a byte of flash at Z and steps Z on. */
#ifdef QUENDREL_PLAYER_FAR
#define QUENDREL_PLAYER__FLASH_BYTE "elpm "
#else
#define QUENDREL_PLAYER__FLASH_BYTE "lpm "
#endif

/* The common case of 8-bit PCM: a voice of the player's rate and channels,
   no loop, and the piece within the sound. Its samples go straight into the
   mix, each (u8 - 128) x 256 at the volume: (u8 ^ 0x80) x v, signed by
   unsigned, 25 cycles a sample where reading, then adding, took 60. Returns
   0 where the voice is not such a case, and the general way mixes it. */
static QUENDREL_PLAYER__SEPARATE uint8_t quendrel_player__mix_u8(quendrel_player__voice *v,
                                                                  quendrel_player__sum *mix, uint8_t ticks)
{
    QUENDREL_ADDRESS p = v->decoder.next_byte;
    uint16_t z = (uint16_t)p;
    uint8_t count = (uint8_t)(ticks * v->channels), zero = 0;
    uint16_t volume = (uint16_t)(256u - v->attenuation);
    if (v->kind != QUENDREL_PLAYER__U8 || v->whole_steps != 1u || v->part_step != 0u ||
        (v->flags & (QUENDREL_PLAYER__BEFORE_LOOP | QUENDREL_PLAYER__IN_LOOP)) ||
        v->channels != quendrel_player__state.channels || v->frames - v->next < ticks)
        return 0;
#ifdef QUENDREL_PLAYER_FAR
    RAMPZ = (uint8_t)(p >> 16); /* ELPM reads RAMPZ:Z, and its Z+ carries into RAMPZ */
#endif
    if (volume >= 256u) {
        __asm__ __volatile__(
            "1: " QUENDREL_PLAYER__FLASH_BYTE "r22, %a[p]+\n\t"
            "subi r22, 0x80\n\t" /* the sample's top byte; its low byte is 0 */
            QUENDREL_PLAYER__ADD_TO_SUM("%[zero]", "r22", "r24", "r25", "r23")
            "dec %[count]\n\t"
            "brne 1b\n\t"
            : [mix] "+b"(mix), [p] "+z"(z), [count] "+r"(count)
            : [zero] "r"(zero)
            : "r22", "r23", "r24", "r25", "memory");
    } else {
        uint8_t below = (uint8_t)volume;
        __asm__ __volatile__(
            "1: " QUENDREL_PLAYER__FLASH_BYTE "r22, %a[p]+\n\t"
            "subi r22, 0x80\n\t"
            "mulsu r22, %[volume]\n\t"
            QUENDREL_PLAYER__ADD_TO_SUM("r0", "r1", "r24", "r25", "r23")
            "dec %[count]\n\t"
            "brne 1b\n\t"
            "clr __zero_reg__\n\t"
            : [mix] "+b"(mix), [p] "+z"(z), [count] "+r"(count)
            : [volume] "a"(below), [zero] "r"(zero)
            : "r0", "r22", "r23", "r24", "r25", "memory");
    }
#ifdef QUENDREL_PLAYER_FAR
    p = ((uint32_t)RAMPZ << 16) | z;
#else
    p = (QUENDREL_ADDRESS)(uintptr_t)z;
#endif
    /* Where a fade would start from: the last frame, as 16 bits. */
    v->last[0] = (int16_t)(((uint16_t)QUENDREL_READ_BYTE(p - v->channels) << 8) ^ 0x8000u);
    v->last[1] = (int16_t)(((uint16_t)QUENDREL_READ_BYTE(p - 1) << 8) ^ 0x8000u);
    v->decoder.next_byte = p;
    v->next += ticks;
    v->flags &= (uint8_t)~QUENDREL_PLAYER__UNPLAYED;
    return 1;
}

/* Mixes the voices' next ticks into the ring and shows them. */
static QUENDREL_PLAYER__SEPARATE void quendrel_player__mix_piece(uint8_t ticks)
{
    quendrel_player__sum mix[QUENDREL_PLAYER_PIECE * 2];
    int16_t samples[QUENDREL_PLAYER_PIECE * 2];
    uint8_t head = quendrel_player__head;
    uint8_t i, count = (uint8_t)(ticks * quendrel_player__state.channels);
    for (i = 0; i < count; ++i)
        mix[i] = 0;
    for (i = 0; i < QUENDREL_PLAYER_VOICES; ++i) {
        quendrel_player__voice *v = &quendrel_player__voices[i];
        if (v->state == QUENDREL_PLAYER__IDLE)
            continue;
        if (v->state == QUENDREL_PLAYER__PLAYING && v->kind == QUENDREL_PLAYER__U8 &&
            quendrel_player__mix_u8(v, mix, ticks))
            continue;
        quendrel_player__voice_ticks(v, samples, ticks);
        quendrel_player__add(mix, samples, ticks, v->channels, (uint16_t)(256u - v->attenuation));
    }
    /* A voice cut off by a start() that then never played leaves no fade:
       the output is to go back to the middle, not hold where it was. */
    quendrel_player__state.at_rest =
        (uint8_t)(mix[count - 1] == 0 && mix[count - quendrel_player__state.channels] == 0);
    for (i = 0; i < count; ++i) {
#ifdef QUENDREL_PLAYER_14BIT
        int16_t sample = quendrel_player__clipped(mix[i]);
        /* 7 bits on OC1A and the next 7 on OC1B, summed 128 : 1 by the resistors. */
        uint16_t offset = (uint16_t)((uint16_t)sample ^ 0x8000u);
        quendrel_player__ring[head] = (uint8_t)(offset >> 9);
        head = (uint8_t)((head + 1u) & QUENDREL_PLAYER__MASK);
        quendrel_player__ring[head] = (uint8_t)((offset >> 2) & 127u);
#else
        quendrel_player__ring[head] = quendrel_player__mix_byte(mix[i]);
#endif
        head = (uint8_t)((head + 1u) & QUENDREL_PLAYER__MASK);
    }
    quendrel_player__publish(head);
}

/* Whether anything is left to mix: a voice, or the way back to the middle
   after a voice was cut off. */
static uint8_t quendrel_player__voices_left(void)
{
    uint8_t i;
    for (i = 0; i < QUENDREL_PLAYER_VOICES; ++i)
        if (quendrel_player__voices[i].state != QUENDREL_PLAYER__IDLE)
            return 1;
    return (uint8_t)!quendrel_player__state.at_rest;
}

uint8_t quendrel_player_pump(void)
{
    uint8_t i, left;
    if (quendrel_player__state.rate_asked == 0)
        return 0;
    for (i = 0; i < QUENDREL_PLAYER_VOICES; ++i)
        quendrel_player__voices[i].flags &= (uint8_t)~QUENDREL_PLAYER__FRESH;
    /* Never more than 20 ms ahead: a start or a stop is heard that soon. */
    while ((left = quendrel_player__voices_left()) != 0 &&
           quendrel_player__queued() + quendrel_player__state.piece <= quendrel_player__state.ahead)
        quendrel_player__mix_piece(quendrel_player__state.piece);
    /* Once nothing is left to mix, an empty ring is the end, no underrun. */
    quendrel_player__starving = left;
    return (uint8_t)(left || quendrel_player__head != quendrel_player__tail);
}

/* The checks every sound passes, then the voice takes it; rate is where
   its frames go by: its own, or begin()'s for play(). */
static int quendrel_player__start(uint8_t voice, const quendrel_player__sound *sound, uint32_t rate)
{
    quendrel_player__decoder decoder;
    quendrel_player__voice *v;
    uint32_t frames = sound->frames;
    uint8_t kind, channels;
    if (quendrel_player__state.rate_asked == 0)
        return QUENDREL_PLAYER_NOT_BEGUN;
    if (voice >= QUENDREL_PLAYER_VOICES || sound->data == 0 || sound->channels == 0 || rate == 0 ||
        rate / quendrel_player__state.rate_asked > 255u)
        return QUENDREL_PLAYER_BAD_ARGUMENTS;
    if (sound->channels > quendrel_player__state.channels)
        return QUENDREL_PLAYER_WRONG_CHANNELS;
    channels = (uint8_t)sound->channels;
    kind = quendrel_player__kind(sound->format, sound->bits_per_sample);
    switch (kind) {
#ifndef QUENDREL_PLAYER_NO_IMA_ADPCM
    case QUENDREL_PLAYER__IMA:
        if (quendrel_ima_adpcm_init(&decoder.ima, sound->data, sound->length, channels, sound->block_align,
                                    frames) != 0)
            return QUENDREL_PLAYER_BAD_DATA;
        break;
#endif
#ifndef QUENDREL_PLAYER_NO_QOA
    case QUENDREL_PLAYER__QOA:
        if (quendrel_qoa_init(&decoder.qoa, sound->data, sound->length) != 0)
            return QUENDREL_PLAYER_BAD_DATA;
        if (decoder.qoa.channels != channels)
            return QUENDREL_PLAYER_WRONG_CHANNELS;
        break;
#endif
    case QUENDREL_PLAYER__U8:
    case QUENDREL_PLAYER__S16:
    case QUENDREL_PLAYER__ULAW:
    case QUENDREL_PLAYER__ALAW: {
        uint16_t frame_bytes = (uint16_t)(channels * quendrel_player__stored_size(kind));
        if (sound->block_align != frame_bytes)
            return QUENDREL_PLAYER_BAD_ARGUMENTS;
        if (frames > sound->length / frame_bytes)
            frames = sound->length / frame_bytes;
        decoder.next_byte = sound->data;
        break;
    }
    default:
        return QUENDREL_PLAYER_UNKNOWN_FORMAT;
    }
    /* Taken: what the voice played is cut off, its loop gone. */
    v = &quendrel_player__voices[voice];
    v->state = QUENDREL_PLAYER__PLAYING;
    v->flags = QUENDREL_PLAYER__FRESH | QUENDREL_PLAYER__UNPLAYED;
    v->kind = kind;
    v->channels = channels;
    v->last[0] = v->last[1] = 0;
    v->whole_steps = (uint8_t)(rate / quendrel_player__state.rate_asked);
    v->part_step = (uint16_t)(rate % quendrel_player__state.rate_asked);
    v->phase = 0;
    v->frames = frames;
    v->next = 0;
    v->decoder = decoder;
    return QUENDREL_PLAYER_OK;
}

/* The name in parentheses: in C on a far-reading chip it is also the macro
   that picks the call by the descriptor's type. */
int(quendrel_player_start)(uint8_t voice, const struct quendrel_sound_v2 *sound)
{
    quendrel_player__sound found;
    if (sound == 0)
        return QUENDREL_PLAYER_BAD_ARGUMENTS;
    quendrel_player__load_v2(&found, sound);
    return quendrel_player__start(voice, &found, found.sample_rate);
}

#ifdef QUENDREL_PLAYER_FAR
int quendrel_player__start_far(uint8_t voice, const struct quendrel_sound_far *sound)
{
    quendrel_player__sound found;
    if (sound == 0)
        return QUENDREL_PLAYER_BAD_ARGUMENTS;
    quendrel_player__load(&found, sound, (uint8_t)sizeof found);
    return quendrel_player__start(voice, &found, found.sample_rate);
}
#endif

int quendrel_player_loop(uint8_t voice, uint32_t first, uint32_t end, uint16_t count)
{
    quendrel_player__voice *v;
    if (voice >= QUENDREL_PLAYER_VOICES)
        return QUENDREL_PLAYER_BAD_ARGUMENTS;
    v = &quendrel_player__voices[voice];
    if (v->state != QUENDREL_PLAYER__PLAYING || !(v->flags & QUENDREL_PLAYER__FRESH) || first >= end ||
        end > v->frames)
        return QUENDREL_PLAYER_BAD_ARGUMENTS;
    v->loop_first = first;
    v->loop_end = end;
    v->repeats = count;
    v->flags |= (uint8_t)(QUENDREL_PLAYER__BEFORE_LOOP | (count == 0 ? QUENDREL_PLAYER__FOREVER : 0u));
    return QUENDREL_PLAYER_OK;
}

void quendrel_player_volume(uint8_t voice, uint16_t volume)
{
    if (voice >= QUENDREL_PLAYER_VOICES)
        return;
    quendrel_player__voices[voice].attenuation = (uint16_t)(256u - (volume > 256u ? 256u : volume));
}

uint8_t quendrel_player_playing(uint8_t voice)
{
    return (uint8_t)(voice < QUENDREL_PLAYER_VOICES && quendrel_player__voices[voice].state != QUENDREL_PLAYER__IDLE);
}

void quendrel_player_stop_voice(uint8_t voice)
{
    quendrel_player__voice *v;
    if (voice >= QUENDREL_PLAYER_VOICES)
        return;
    v = &quendrel_player__voices[voice];
    if (v->state != QUENDREL_PLAYER__PLAYING)
        return;
    /* A sound not yet heard has nothing to fade. */
    v->state = (v->flags & QUENDREL_PLAYER__UNPLAYED) ? QUENDREL_PLAYER__IDLE : QUENDREL_PLAYER__FADING;
    v->fade = 0;
}

void quendrel_player_end(void)
{
    uint8_t a, b, sreg, i;
    if (quendrel_player__state.rate_asked == 0)
        return;
    for (i = 0; i < QUENDREL_PLAYER_VOICES; ++i)
        quendrel_player__voices[i].state = QUENDREL_PLAYER__IDLE;
    /* Down a step a tick from where the outputs are, no jump to 0. What is
       queued is dropped and the first step put in its place with the
       interrupts off: the next tick takes it, none holds in between. */
    sreg = SREG;
    cli();
    quendrel_player__starving = 0;
    a = OCR1AL;
    b = OCR1BL;
#ifdef QUENDREL_PLAYER_14BIT
    b = 0; /* OC1B's 7 low bits go to 0 at the first step */
#else
    if (quendrel_player__state.channels == 1u)
        b = 0;
    if (b != 0)
        --b;
#endif
    if (a != 0)
        --a;
    quendrel_player__ring[0] = a;
    quendrel_player__ring[1] = b;
    quendrel_player__tail = 0;
    quendrel_player__head = (uint8_t)(quendrel_player__two_bytes ? 2u : 1u);
    SREG = sreg;
    while (a != 0 || b != 0) {
        if (a != 0)
            --a;
        if (b != 0)
            --b;
        quendrel_player__put_tick(a, b);
    }
    quendrel_player__drain();
    sreg = SREG;
    cli();
    TIMSK2 = quendrel_player__state.timsk2;
    TCCR2A = quendrel_player__state.tccr2a;
    TCCR2B = quendrel_player__state.tccr2b;
    OCR2A = quendrel_player__state.ocr2a;
    TCCR1A = quendrel_player__state.tccr1a;
    TCCR1B = quendrel_player__state.tccr1b;
    DDRB = (uint8_t)((DDRB & ~(QUENDREL_PLAYER__PIN_A | QUENDREL_PLAYER__PIN_B)) | quendrel_player__state.ddrb);
    SREG = sreg;
    quendrel_player__state.rate_asked = 0;
}

uint32_t quendrel_player_begin(uint32_t sample_rate, uint8_t channels)
{
    quendrel_player__timer timer;
    uint32_t ahead;
    uint8_t sreg, i, pins, middle;
    quendrel_player_end();
    timer = quendrel_player__timer_for(F_CPU, sample_rate, channels);
#ifdef QUENDREL_PLAYER_14BIT
    if (channels != 1u)
        timer.rate = 0;
    pins = (uint8_t)(QUENDREL_PLAYER__PIN_A | QUENDREL_PLAYER__PIN_B);
    middle = 64;
#else
    pins = (uint8_t)(QUENDREL_PLAYER__PIN_A | (channels == 2 ? QUENDREL_PLAYER__PIN_B : 0u));
    middle = 128;
#endif
    if (timer.rate == 0)
        return 0;
    for (i = 0; i < QUENDREL_PLAYER_VOICES; ++i) {
        quendrel_player__voices[i].state = QUENDREL_PLAYER__IDLE;
        quendrel_player__voices[i].flags = 0;
    }
    quendrel_player__state.channels = channels;
    quendrel_player__state.at_rest = 1;
    /* Ticks ahead: 20 ms, within the ring; mixed a piece at a time, a
       smaller one where 20 ms is less than two pieces. */
    ahead = timer.rate / QUENDREL_PLAYER__AHEAD_PER_SECOND;
#ifdef QUENDREL_PLAYER_14BIT
    if (ahead > (QUENDREL_PLAYER_BUFFER - 2u) / 2u)
        ahead = (QUENDREL_PLAYER_BUFFER - 2u) / 2u;
#else
    if (ahead > (QUENDREL_PLAYER_BUFFER - channels) / channels)
        ahead = (QUENDREL_PLAYER_BUFFER - channels) / channels;
#endif
    if (ahead == 0)
        ahead = 1;
    quendrel_player__state.ahead = (uint8_t)ahead;
    quendrel_player__state.piece =
        ahead >= 2u * QUENDREL_PLAYER_PIECE ? (uint8_t)QUENDREL_PLAYER_PIECE : (uint8_t)((ahead + 1u) / 2u);

    sreg = SREG;
    cli();
    quendrel_player__state.tccr1a = TCCR1A;
    quendrel_player__state.tccr1b = TCCR1B;
    quendrel_player__state.tccr2a = TCCR2A;
    quendrel_player__state.tccr2b = TCCR2B;
    quendrel_player__state.ocr2a = OCR2A;
    quendrel_player__state.timsk2 = TIMSK2;
    quendrel_player__state.ddrb = (uint8_t)(DDRB & (QUENDREL_PLAYER__PIN_A | QUENDREL_PLAYER__PIN_B));
    OCR1A = 0;
    OCR1B = 0;
#ifdef QUENDREL_PLAYER_14BIT
    /* Timer1: fast PWM with ICR1 as TOP (WGM1 = 14), 127: 7 bits a pin. */
    ICR1 = 127;
    TCCR1A = (uint8_t)((1u << COM1A1) | (1u << COM1B1) | (1u << WGM11));
    TCCR1B = (uint8_t)((1u << WGM13) | (1u << WGM12) | (1u << CS10));
#else
    /* Timer1: fast PWM, 8-bit (WGM1 = 5), no prescaler, non-inverting. */
    TCCR1A = (uint8_t)((1u << COM1A1) | (channels == 2 ? (1u << COM1B1) : 0u) | (1u << WGM10));
    TCCR1B = (uint8_t)((1u << WGM12) | (1u << CS10));
#endif
    DDRB |= pins;
    /* Timer2: CTC (WGM2 = 2), an interrupt at each compare match. */
    TIMSK2 = 0;
    TCCR2A = (uint8_t)(1u << WGM21);
    TCCR2B = timer.clock_select;
    OCR2A = timer.top;
    TCNT2 = 0;
    TIFR2 = (uint8_t)(1u << OCF2A);
    quendrel_player__head = 0;
    quendrel_player__tail = 0;
    quendrel_player__starving = 0;
    quendrel_player__underrun_count = 0;
#ifdef QUENDREL_PLAYER_14BIT
    quendrel_player__two_bytes = 1;
#else
    quendrel_player__two_bytes = (uint8_t)(channels == 2);
#endif
    TIMSK2 = (uint8_t)(1u << OCIE2A);
    SREG = sreg;
    quendrel_player__state.rate_asked = (uint16_t)sample_rate;
    /* Up from 0 to the middle a step a tick, no jump. */
    for (i = 1; i <= middle; ++i) {
#ifdef QUENDREL_PLAYER_14BIT
        quendrel_player__put_tick(i, 0);
#else
        quendrel_player__put_tick(i, i);
#endif
    }
    quendrel_player__drain();
    return timer.rate;
}

int quendrel_player_play(const uint8_t *data, uint32_t length, uint16_t format, uint8_t channels,
                         uint16_t bits_per_sample, uint16_t block_align, uint32_t frames)
{
    quendrel_player__sound sound;
    int result;
    sound.data = QUENDREL_PLAYER__ADDRESS_OF(data);
    sound.length = length;
    sound.sample_rate = quendrel_player__state.rate_asked;
    sound.frames = frames;
    sound.frames_per_block = 0;
    sound.channels = channels;
    sound.bits_per_sample = bits_per_sample;
    sound.format = format;
    sound.block_align = block_align;
    result = quendrel_player__start(0, &sound, sound.sample_rate);
    /* Mixed at once, as version 1 started a sound. */
    if (result == QUENDREL_PLAYER_OK)
        quendrel_player_pump();
    return result;
}

int quendrel_player_play_entry(const struct quendrel_sound_v2 *entry)
{
    int result = (quendrel_player_start)(0, entry);
    if (result == QUENDREL_PLAYER_OK)
        quendrel_player_pump();
    return result;
}

void quendrel_player_stop(void)
{
    uint8_t i;
    for (i = 0; i < QUENDREL_PLAYER_VOICES; ++i)
        quendrel_player_stop_voice(i);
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
#undef QUENDREL_PLAYER__SEPARATE
#undef QUENDREL_PLAYER__ADD_TO_SUM
#undef QUENDREL_PLAYER__AHEAD_PER_SECOND
#undef QUENDREL_PLAYER__FRESH
#undef QUENDREL_PLAYER__UNPLAYED
#undef QUENDREL_PLAYER__BEFORE_LOOP
#undef QUENDREL_PLAYER__IN_LOOP
#undef QUENDREL_PLAYER__FOREVER
#undef QUENDREL_PLAYER__LOOP_FLAGS
#undef QUENDREL_PLAYER__IMA_MARK
#undef QUENDREL_PLAYER__QOA_MARK
#undef QUENDREL_PLAYER__MARK_BYTES
#undef QUENDREL_PLAYER__ADDRESS_OF
#undef QUENDREL_PLAYER__READ_DESCRIPTOR
#undef QUENDREL_PLAYER__FLASH_BYTE

#endif /* QUENDREL_AVR_PLAYER__IMPLEMENTED */
#endif /* QUENDREL_AVR_PLAYER_IMPLEMENTATION */

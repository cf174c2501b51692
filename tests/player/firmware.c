/* The player's test firmware, run by avr_watch under simavr. It plays the
   sound of sound.h (`sound` and its constants, written by quendrel-cli with
   --attribute PROGMEM) the way a program would: between calls to pump() it
   does 1 ms of work of its own (WORK_MS), and every 100 ms (Timer0 keeps the time, as
   millis() does) it sends a line of at most 16 characters at 115,200 baud.

   It marks where it is by writing GPIOR0 (MARK_*, below), and sends
   "rate N" (what begin() made), "play R" (what play() returned, and so on
   for the other calls) and at the end "cli 1" if the interrupts were off
   after a call to underruns() between calls to pump() ("cli 0" if not) and
   "under N" (underruns).

   CASE_* picks what else it does:
     CASE_PLAY      the sound to its end
     CASE_STOP      stop() at STOP_MS
     CASE_SECOND    play() of `second` (second.h) at STOP_MS, to its end
     CASE_REFUSED   play() of `second`, which it cannot play, at STOP_MS: the
                    sound goes on
     CASE_RATES     what begin() returns for each of RATES, for 2 and 3
                    channels, and play() after a begin() that failed
     CASE_RESTART   other port B pins (OTHER_PINS) made outputs and the
                    timers set as an Arduino core leaves them (TIMER1A,
                    TIMER1B, TIMER2A, TIMER2B, TIMER2TOP) before begin();
                    the sound to its end, then begin() again for `second`
                    (second.h, of other channels) and that to its end; says
                    DDRB after each begin() ("ddrb", "ddrb2"), and after
                    end() DDRB and the timers' registers ("ddrb3", "t1a",
                    "t1b", "t2a", "t2b", "top2", "mask2")
     CASE_SHARE     no lines: counts the 1 ms units of work done while the
                    sound plays ("units N"), after SHARE_UNITS of them before
                    begin(), for the share of the chip left to the program;
                    with SHARE_VOICES, on that many voices at volume 200
     CASE_STOPS     STOPS times: start() of `sound` on voice 0, a wait, its
                    stop_voice(), another wait, the waits growing by a few
                    cycles each time, so that the calls land everywhere
                    between two ticks; before each call, mark 8 and then
                    the ticks queued as a mark of their own, then mark 9
                    (start) or 10 (stop)
     CASE_SCRIPT    the calls of script.h's `script` (below), each at its
                    time: begin(SCRIPT_RATE, SCRIPT_CHANNELS), then each step
                    when its time has come, marked 16 + its index, its
                    result said as "sI R"; before the steps of a time, mark
                    8, and the ticks queued then said as "qI N" (I the first
                    of those steps); to the end of the last step and of all
                    there is to hear */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <util/delay_basic.h>

#define QUENDREL_AVR_PLAYER_IMPLEMENTATION
#include <quendrel/avr_player.h>

#include "sound.h"
#if defined(CASE_SECOND) || defined(CASE_REFUSED) || defined(CASE_RESTART)
#include "second.h"
#endif

enum { MARK_BEGUN = 1, MARK_PLAY = 2, MARK_EVENT = 3, MARK_END = 4, MARK_IDLE = 5, MARK_IDLE_END = 6, MARK_BEGIN = 7,
       MARK_QUEUED = 8, MARK_START = 9, MARK_STOP = 10, MARK_STEP = 16 };

#ifdef CASE_SCRIPT
/* A step of a script: at `ms` after begin(), a call on `voice`. */
enum { DO_START, DO_LOOP, DO_VOLUME, DO_STOP_VOICE, DO_STOP, DO_END, DO_PLAYING, DO_PLAY_ENTRY };
/* The sounds' descriptors: far ones where SCRIPT_FAR is defined (sounds
   written with --far), which play_entry() does not take. */
#ifdef SCRIPT_FAR
typedef struct quendrel_sound_far script_sound;
#else
typedef struct quendrel_sound_v2 script_sound;
#endif
struct step {
    uint16_t ms;
    uint8_t what;
    uint8_t voice;
    const script_sound *sound;             /* DO_START, DO_PLAY_ENTRY: where it lies */
    uint32_t first, end;                   /* DO_LOOP; DO_VOLUME: first is the volume */
    uint16_t count;
};
#include "script.h"
#endif

static volatile uint16_t milliseconds;

/* Timer0 as the Arduino core sets it: a tick every 1.024 ms would do as
   well; CTC at 1 kHz keeps the arithmetic plain. */
ISR(TIMER0_COMPA_vect)
{
    ++milliseconds;
}

#if !defined(CASE_SHARE) && !defined(CASE_STOPS)
static uint16_t now(void)
{
    uint16_t ms;
    cli();
    ms = milliseconds;
    sei();
    return ms;
}
#endif

static void mark(uint8_t where)
{
    GPIOR0 = where;
}

static void put(char c)
{
    while (!(UCSR0A & (1 << UDRE0)))
        ;
    UDR0 = (uint8_t)c;
}

/* "NAME VALUE\n", a signed decimal value. */
static void say(const char *name, int32_t value)
{
    char digits[11];
    uint8_t n = 0;
    uint32_t v = value < 0 ? (uint32_t)-value : (uint32_t)value;
    while (*name)
        put(*name++);
    put(' ');
    if (value < 0)
        put('-');
    do {
        digits[n++] = (char)('0' + v % 10u);
        v /= 10u;
    } while (v != 0);
    while (n > 0)
        put(digits[--n]);
    put('\n');
}

/* simavr ends the run on a sleep with interrupts off, but only where no
   interrupt is pending: a timer's flag raised in the last cycles would wake
   it into the loop below until the run's cycle limit. Whether one is raised
   depends on where the code happens to lie, so the timers' interrupts are
   masked and their flags cleared first. */
static void end_run(void)
{
    cli();
    TIMSK0 = 0;
    TIMSK2 = 0;
    TIFR0 = 0xFF;
    TIFR2 = 0xFF;
    sleep_mode();
    for (;;)
        ;
}

#ifndef WORK_MS
#define WORK_MS 1
#endif

/* WORK_MS of the program's own work: 4000 turns of a 4-cycle loop a ms. */
static void work(void)
{
    uint8_t ms;
    for (ms = 0; ms < WORK_MS; ++ms)
        _delay_loop_2(4000);
}

#ifdef CASE_STOPS
/* The ticks queued, told before each call: from them the host knows the
   tick each call takes effect at. */
static void mark_queued(uint8_t what)
{
    mark(MARK_QUEUED);
    mark(quendrel_player__queued());
    mark(what);
}

static void run_stops(void)
{
    uint16_t i;
    (void)work;
    mark(MARK_BEGIN);
    say("rate", (int32_t)quendrel_player_begin(SOUND_SAMPLE_RATE, SOUND_CHANNELS));
    mark(MARK_BEGUN);
    for (i = 0; i < STOPS; ++i) {
        mark_queued(MARK_START);
        quendrel_player_start(0, &sound_sound);
        quendrel_player_pump();
        _delay_loop_2((uint16_t)(300u + (i * 37u) % 3000u)); /* 0.08 to 0.8 ms, a few cycles more each time */
        mark_queued(MARK_STOP);
        quendrel_player_stop_voice(0);
        quendrel_player_pump();
        _delay_loop_2((uint16_t)(300u + (i * 53u) % 2000u));
    }
    while (quendrel_player_pump())
        ;
    mark(MARK_END);
    say("under", quendrel_player_underruns());
    end_run();
}
#endif

#ifdef CASE_SCRIPT
static int32_t take_step(const struct step *step)
{
    const script_sound *sound = step->sound;
    switch (step->what) {
    case DO_START:
        return quendrel_player_start(step->voice, sound);
    case DO_LOOP:
        return quendrel_player_loop(step->voice, step->first, step->end, step->count);
    case DO_VOLUME:
        quendrel_player_volume(step->voice, (uint16_t)step->first);
        return 0;
    case DO_STOP_VOICE:
        quendrel_player_stop_voice(step->voice);
        return 0;
    case DO_STOP:
        quendrel_player_stop();
        return 0;
    case DO_END:
        quendrel_player_end();
        return 0;
    case DO_PLAYING:
        return quendrel_player_playing(step->voice);
    default:
#ifdef SCRIPT_FAR
        return 0;
#else
        return quendrel_player_play_entry(sound);
#endif
    }
}

/* "sI R": step I's result; "qI N": the ticks queued when step I and
   those with it were taken. */
static void say_step(char what, uint8_t i, int32_t result)
{
    char name[4];
    name[0] = what;
    name[1] = (char)('0' + i / 10u);
    name[2] = (char)('0' + i % 10u);
    name[3] = 0;
    say(name, result);
}

static void run_script(void)
{
    static int32_t results[sizeof script / sizeof script[0]];
    uint8_t i = 0, n = (uint8_t)(sizeof script / sizeof script[0]);
    uint8_t interrupts_lost = 0;
    uint16_t start, next_line = 100;
    mark(MARK_BEGIN);
    say("rate", (int32_t)quendrel_player_begin(SCRIPT_RATE, SCRIPT_CHANNELS));
    mark(MARK_BEGUN);
    start = now();
    for (;;) {
        uint16_t ms = (uint16_t)(now() - start);
        uint8_t heard, first = i, queued = 0;
        /* The steps act from the first tick mixed after them: the ticks
           queued before them, after the one playing. */
        if (i < n && script[i].ms <= ms) {
            queued = quendrel_player__queued();
            mark(MARK_QUEUED);
        }
        while (i < n && script[i].ms <= ms) {
            mark((uint8_t)(MARK_STEP + i));
            results[i] = take_step(&script[i]);
            ++i;
        }
        heard = quendrel_player_pump();
        if (i != first) {
            uint8_t j;
            for (j = first; j < i; ++j)
                say_step('s', j, results[j]);
            say_step('q', first, queued);
        }
        if (!heard && i == n)
            break;
        work();
        /* Asking for the count must leave the interrupts as they were. */
        (void)quendrel_player_underruns();
        if (!(SREG & (1u << SREG_I)))
            interrupts_lost = 1;
        if (ms >= next_line) {
            say("t", ms);
            next_line = (uint16_t)(next_line + 100u);
        }
    }
    mark(MARK_END);
    say("cli", interrupts_lost);
    say("under", quendrel_player_underruns());
    end_run();
}
#endif

#if !defined(CASE_SCRIPT) && !defined(CASE_STOPS) && !defined(SHARE_VOICES)
static int play_sound(void)
{
    return quendrel_player_play(sound, SOUND_LENGTH, SOUND_FORMAT, SOUND_CHANNELS, SOUND_BITS_PER_SAMPLE,
                                SOUND_BLOCK_ALIGN, SOUND_FRAMES);
}
#endif

int main(void)
{
    /* 115,200 baud as the Arduino core makes it: U2X, UBRR 16. */
    UCSR0A = (uint8_t)(1u << U2X0);
    UBRR0 = 16;
    UCSR0B = (uint8_t)(1u << TXEN0);
    TCCR0A = (uint8_t)(1u << WGM01);
    TCCR0B = (uint8_t)((1u << CS01) | (1u << CS00));
    OCR0A = 249;
    TIMSK0 = (uint8_t)(1u << OCIE0A);

    sei();
#if defined(CASE_SCRIPT)
    run_script();
#elif defined(CASE_STOPS)
    run_stops();
#else
#ifdef CASE_RATES
    {
        static const uint32_t rates[] = {RATES};
        uint8_t i;
        for (i = 0; i < sizeof rates / sizeof rates[0]; ++i)
            say("begin", (int32_t)quendrel_player_begin(rates[i], 1));
        say("stereo", (int32_t)quendrel_player_begin(8000, 2));
        say("three", (int32_t)quendrel_player_begin(8000, 3));
        say("play", quendrel_player_play(sound, SOUND_LENGTH, SOUND_FORMAT, SOUND_CHANNELS, SOUND_BITS_PER_SAMPLE,
                                         SOUND_BLOCK_ALIGN, SOUND_FRAMES));
        end_run();
    }
#endif
#ifdef CASE_SHARE
    {
        /* The same work before begin(), the player's interrupt not yet on. */
        uint16_t i;
        mark(MARK_IDLE);
        for (i = 0; i < SHARE_UNITS; ++i)
            work();
        mark(MARK_IDLE_END);
    }
#endif
#ifdef CASE_RESTART
    DDRB = OTHER_PINS;
    TCCR1A = TIMER1A;
    TCCR1B = TIMER1B;
    TCCR2A = TIMER2A;
    TCCR2B = TIMER2B;
    OCR2A = TIMER2TOP;
#endif
    say("rate", (int32_t)quendrel_player_begin(SOUND_SAMPLE_RATE, SOUND_CHANNELS));
    mark(MARK_BEGUN);
#ifdef CASE_RESTART
    say("ddrb", DDRB);
#endif

#ifdef CASE_SHARE
    {
        uint16_t units = 0;
        mark(MARK_PLAY);
#ifdef SHARE_VOICES
        {
            /* Several voices of the sound, at a volume below 256. */
            uint8_t v;
            for (v = 0; v < SHARE_VOICES; ++v) {
                quendrel_player_volume(v, 200);
                say("play", quendrel_player_start(v, &sound_sound));
            }
        }
#else
        say("play", play_sound());
#endif
        while (quendrel_player_pump()) {
            work();
            ++units;
        }
        mark(MARK_END);
        say("units", units);
    }
#else
    uint16_t next_line = 100;
    uint8_t event_done = 0;
    uint8_t interrupts_lost = 0;
    mark(MARK_PLAY);
    say("play", play_sound());
    while (quendrel_player_pump()) {
        uint16_t ms;
        work();
        /* Asking for the count must leave the interrupts as they were. */
        (void)quendrel_player_underruns();
        if (!(SREG & (1u << SREG_I)))
            interrupts_lost = 1;
        ms = now();
#if defined(CASE_STOP) || defined(CASE_SECOND) || defined(CASE_REFUSED)
        if (!event_done && ms >= STOP_MS) {
            event_done = 1;
            mark(MARK_EVENT);
#if defined(CASE_STOP)
            quendrel_player_stop();
#else
            say("second", quendrel_player_play(second, SECOND_LENGTH, SECOND_FORMAT, SECOND_CHANNELS,
                                               SECOND_BITS_PER_SAMPLE, SECOND_BLOCK_ALIGN, SECOND_FRAMES));
#endif
        }
#endif
        if (ms >= next_line) {
            say("t", ms);
            next_line = (uint16_t)(next_line + 100u);
        }
    }
    (void)event_done;
#ifdef CASE_RESTART
    say("again", (int32_t)quendrel_player_begin(SECOND_SAMPLE_RATE, SECOND_CHANNELS));
    say("ddrb2", DDRB);
    mark(MARK_EVENT);
    say("second", quendrel_player_play(second, SECOND_LENGTH, SECOND_FORMAT, SECOND_CHANNELS, SECOND_BITS_PER_SAMPLE,
                                       SECOND_BLOCK_ALIGN, SECOND_FRAMES));
    while (quendrel_player_pump())
        work();
#endif
    mark(MARK_END);
    say("cli", interrupts_lost);
#endif
    say("under", quendrel_player_underruns());
    say("pump", quendrel_player_pump());
#ifdef CASE_RESTART
    /* After the lines above, so that end()'s ramp down comes well after
       the ticks the host reads the sound from. */
    quendrel_player_end();
    say("ddrb3", DDRB);
    say("t1a", TCCR1A);
    say("t1b", TCCR1B);
    say("t2a", TCCR2A);
    say("t2b", TCCR2B);
    say("top2", OCR2A);
    say("mask2", TIMSK2);
#endif
    end_run();
#endif
}

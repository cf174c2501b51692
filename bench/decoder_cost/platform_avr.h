/* The ATmega328P side of cost.c: Timer1 counting CPU cycles (its overflows
   counted by an interrupt, one in 65,536 cycles), the UART for output, and
   sleep with interrupts off, which ends simavr's run. */
#ifndef DECODER_COST_PLATFORM_AVR_H
#define DECODER_COST_PLATFORM_AVR_H

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>

#define QUENDREL_READ_BYTE(p) pgm_read_byte(p)

static volatile uint16_t platform_overflows;

ISR(TIMER1_OVF_vect)
{
    ++platform_overflows;
}

static void platform_start(void)
{
    UCSR0B = (1 << TXEN0);
    TCCR1A = 0;
    TCCR1B = (1 << CS10); /* the CPU clock, undivided */
    TIMSK1 = (1 << TOIE1);
    sei();
}

static uint32_t platform_clock(void)
{
    uint8_t sreg = SREG;
    uint16_t low, high;
    cli();
    low = TCNT1;
    high = platform_overflows;
    /* An overflow that came while interrupts were off. */
    if ((TIFR1 & (1 << TOV1)) && low < 0x8000u)
        ++high;
    SREG = sreg;
    return ((uint32_t)high << 16) | low;
}

static uint32_t platform_since(uint32_t before)
{
    return platform_clock() - before;
}

static void platform_put(char c)
{
    while (!(UCSR0A & (1 << UDRE0)))
        ;
    UDR0 = (uint8_t)c;
}

static void platform_print(const char *text)
{
    while (*text)
        platform_put(*text++);
}

static void platform_print_number(uint32_t value)
{
    char digits[11];
    uint8_t n = 0;
    do {
        digits[n++] = (char)('0' + value % 10u);
        value /= 10u;
    } while (value != 0);
    while (n > 0)
        platform_put(digits[--n]);
}

static void platform_print_hex(uint32_t value)
{
    int8_t shift;
    for (shift = 28; shift >= 0; shift -= 4)
        platform_put("0123456789abcdef"[(value >> shift) & 0xfu]);
}

static void platform_stop(void)
{
    cli();
    sleep_mode();
}

#endif

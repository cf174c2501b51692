/* The Cortex-M4 side of cost.c, under qemu-system-arm -M mps2-an386
   -icount shift=0 (one instruction a nanosecond of virtual time): SysTick
   at the 25 MHz CPU clock, one tick per 40 instructions, counting down from
   2^24 - 1 over and over; output and exit by semihosting. The vector table
   and reset come from examples/cortex-m4-decode/startup.c. */
#ifndef DECODER_COST_PLATFORM_CORTEX_M4_H
#define DECODER_COST_PLATFORM_CORTEX_M4_H

#include <stdint.h>

#define SYST_CSR (*(volatile uint32_t *)0xE000E010u)
#define SYST_RVR (*(volatile uint32_t *)0xE000E014u)
#define SYST_CVR (*(volatile uint32_t *)0xE000E018u)

void semihosting_exit(int status);

static int32_t semihost(uint32_t operation, const void *arguments)
{
    register uint32_t r0 __asm__("r0") = operation;
    register const void *r1 __asm__("r1") = arguments;
    __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
    return (int32_t)r0;
}

void semihosting_exit(int status)
{
    semihost(0x18, (const void *)(status == 0 ? 0x20026u : 0x20023u)); /* SYS_EXIT */
    for (;;)
        ;
}

static void platform_start(void)
{
    SYST_RVR = 0xFFFFFFu;
    SYST_CVR = 0;
    SYST_CSR = 5u; /* enabled, on the CPU clock, no interrupt */
}

/* Ticks from an arbitrary start, modulo 2^24. */
static uint32_t platform_clock(void)
{
    return (0u - SYST_CVR) & 0xFFFFFFu;
}

/* Ticks since `before`: right for spans under 2^24 ticks (671 million instructions). */
static uint32_t platform_since(uint32_t before)
{
    return (platform_clock() - before) & 0xFFFFFFu;
}

static void platform_print(const char *text)
{
    semihost(0x04, text); /* SYS_WRITE0 */
}

static void platform_print_number(uint32_t value)
{
    char digits[11];
    uint8_t n = 10;
    digits[10] = 0;
    do {
        digits[--n] = (char)('0' + value % 10u);
        value /= 10u;
    } while (value != 0);
    platform_print(digits + n);
}

static void platform_print_hex(uint32_t value)
{
    char digits[9];
    int8_t i;
    for (i = 7; i >= 0; --i) {
        digits[i] = "0123456789abcdef"[value & 0xfu];
        value >>= 4;
    }
    digits[8] = 0;
    platform_print(digits);
}

static void platform_stop(void)
{
}

#endif

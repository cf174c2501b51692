/* The vector table and reset handler for a bare Cortex-M4, and the two
   functions the compiler may call for block copies. */
#include <stddef.h>
#include <stdint.h>

extern uint32_t _data_start, _data_end, _data_load, _bss_start, _bss_end;
/* The linker script's address of the stack's top, declared as a function so
   that the table holds function addresses only. */
extern void _stack_top(void);
int main(void);
void reset_handler(void);
void semihosting_exit(int status);

static void fault_handler(void)
{
    semihosting_exit(2);
}

/* The initial stack pointer, reset, and the faults: NMI, hard, memory
   management, bus and usage. */
__attribute__((section(".vectors"), used)) static void (*const vectors[16])(void) = {
    _stack_top, reset_handler, fault_handler, fault_handler, fault_handler, fault_handler, fault_handler,
};

void *memcpy(void *to, const void *from, size_t n)
{
    uint8_t *t = (uint8_t *)to;
    const uint8_t *f = (const uint8_t *)from;
    while (n-- > 0)
        *t++ = *f++;
    return to;
}

void *memset(void *to, int value, size_t n)
{
    uint8_t *t = (uint8_t *)to;
    while (n-- > 0)
        *t++ = (uint8_t)value;
    return to;
}

void reset_handler(void)
{
    uint32_t *from = &_data_load, *to = &_data_start;
    while (to < &_data_end)
        *to++ = *from++;
    for (to = &_bss_start; to < &_bss_end; ++to)
        *to = 0;
    semihosting_exit(main());
}

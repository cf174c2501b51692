/* A bare Cortex-M4 image that reads every sound, so that the linker keeps
 * them in the memories the linker script gives. */

#include "sounds.h"
#include "hello.h"

extern unsigned int _stack_top;
volatile uint32_t checksum;

void reset(void);

void reset(void) {
    uint32_t sum = 0;
    uint32_t i, j;
    for (i = 0; i < sounds_count; ++i) {
        for (j = 0; j < sounds[i].length; ++j) sum += sounds[i].data[j];
    }
    for (j = 0; j < hello_len; ++j) sum += hello[j];
    checksum = sum;
    for (;;) {
    }
}

/* The stack's top, then the reset handler. */
__attribute__((section(".isr_vector"), used)) static const uintptr_t vectors[] = {(uintptr_t)&_stack_top,
                                                                                (uintptr_t)reset};

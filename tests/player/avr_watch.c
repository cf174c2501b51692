/* Runs an AVR firmware under simavr and writes down what is seen from
   outside the chip, one event a line, each with the simulated cycle:

     avr_watch MCU ELF [MAX_CYCLES]        MCU: atmega328p or atmega2560, at 16 MHz

     pwm A|B CYCLE VALUE     OCR1A or OCR1B took a new value (simavr raises
                             its PWM outputs when the program writes one)
     mark CYCLE VALUE        the program wrote VALUE to GPIOR0, the tests'
                             way to say where it is
     uart CYCLE TEXT         a line the program sent on USART0 (at its end)
     isr MAX COUNT TOTAL     Timer2's compare interrupt: the most cycles one
                             took from the jump at its vector to the end of its
                             reti, how many ran, their cycles in all
     pins N                  changes of OCR1A or OCR1B after mark 1 (begin()
                             has returned) whose pin was no output or whose COM1x1 was clear
     end CYCLE STATE         done (the program slept with interrupts off),
                             crashed, or limit (MAX_CYCLES ran out, default
                             ten simulated seconds)

   Exit status 0 when the program ended by sleeping, 1 otherwise, 2 for a
   usage error. */
#include <simavr/avr_timer.h>
#include <simavr/avr_uart.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>
#include <simavr/sim_io.h>
#include <simavr/sim_irq.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Data addresses, the same on both chips. */
enum { GPIOR0_ADDRESS = 0x3e, DDRB_ADDRESS = 0x24, TCCR1A_ADDRESS = 0x80, OCR1A_ADDRESS = 0x88, OCR1B_ADDRESS = 0x8a };
enum { COM1A1_BIT = 7, COM1B1_BIT = 5 };

struct chip {
    const char *name;
    uint32_t timer2_compa_vector; /* byte address in flash */
    uint8_t pin_a, pin_b;         /* PORTB bits of OC1A and OC1B */
};

static const struct chip chips[] = {
    {"atmega328p", 7 * 4, 1, 2},
    {"atmega2560", 13 * 4, 5, 6},
};

struct watch {
    avr_t *avr;
    const struct chip *chip;
    int marked;
    unsigned pin_errors;
    uint32_t last[2];
    char line[128];
    size_t line_used;
    uint64_t line_cycle;
};

static void on_pwm(struct avr_irq_t *irq, uint32_t value, void *param)
{
    struct watch *w = (struct watch *)param;
    int channel = irq->irq == TIMER_IRQ_OUT_PWM0 ? 0 : 1;
    uint8_t ddrb = w->avr->data[DDRB_ADDRESS];
    uint8_t tccr1a = w->avr->data[TCCR1A_ADDRESS];
    uint8_t pin = channel == 0 ? w->chip->pin_a : w->chip->pin_b;
    uint8_t com = channel == 0 ? COM1A1_BIT : COM1B1_BIT;
    if (value == w->last[channel])
        return;
    w->last[channel] = value;
    if (w->marked && (!(ddrb & (1u << pin)) || !(tccr1a & (1u << com))))
        ++w->pin_errors;
    printf("pwm %c %llu %u\n", channel == 0 ? 'A' : 'B', (unsigned long long)w->avr->cycle, value);
}

static void on_mark(struct avr_t *avr, avr_io_addr_t addr, uint8_t value, void *param)
{
    struct watch *w = (struct watch *)param;
    avr->data[addr] = value;
    /* Mark 1 says begin() has set the outputs up. simavr raises both
       outputs when either register is written: from then on, a change is a
       value other than the register held. */
    if (!w->marked && value == 1) {
        w->last[0] = avr->data[OCR1A_ADDRESS] | (avr->data[OCR1A_ADDRESS + 1] << 8);
        w->last[1] = avr->data[OCR1B_ADDRESS] | (avr->data[OCR1B_ADDRESS + 1] << 8);
        w->marked = 1;
    }
    printf("mark %llu %u\n", (unsigned long long)avr->cycle, value);
}

static void on_uart(struct avr_irq_t *irq, uint32_t value, void *param)
{
    struct watch *w = (struct watch *)param;
    (void)irq;
    if (w->line_used == 0)
        w->line_cycle = w->avr->cycle;
    if (value == '\n' || w->line_used == sizeof w->line - 1) {
        w->line[w->line_used] = 0;
        printf("uart %llu %s\n", (unsigned long long)w->line_cycle, w->line);
        w->line_used = 0;
        if (value == '\n')
            return;
    }
    w->line[w->line_used++] = (char)value;
}

int main(int argc, char **argv)
{
    elf_firmware_t firmware;
    struct watch w;
    const struct chip *chip = NULL;
    uint64_t limit = 160000000ull, isr_start = 0, isr_total = 0, isr_count = 0, isr_max = 0;
    int in_isr = 0, state = cpu_Running;
    uint32_t flags = 0;
    size_t i;

    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: avr_watch atmega328p|atmega2560 ELF [MAX_CYCLES]\n");
        return 2;
    }
    for (i = 0; i < sizeof chips / sizeof chips[0]; ++i)
        if (strcmp(argv[1], chips[i].name) == 0)
            chip = &chips[i];
    if (chip == NULL) {
        fprintf(stderr, "avr_watch: unknown chip %s\n", argv[1]);
        return 2;
    }
    if (argc == 4)
        limit = strtoull(argv[3], NULL, 10);
    memset(&firmware, 0, sizeof firmware);
    if (elf_read_firmware(argv[2], &firmware) != 0) {
        fprintf(stderr, "avr_watch: cannot read %s\n", argv[2]);
        return 2;
    }
    memset(&w, 0, sizeof w);
    w.chip = chip;
    w.last[0] = w.last[1] = 0xffffffffu;
    w.avr = avr_make_mcu_by_name(chip->name);
    if (w.avr == NULL) {
        fprintf(stderr, "avr_watch: simavr has no %s\n", chip->name);
        return 2;
    }
    avr_init(w.avr);
    w.avr->frequency = 16000000;
    avr_load_firmware(w.avr, &firmware);
    w.avr->log = 0;

    avr_irq_register_notify(avr_io_getirq(w.avr, AVR_IOCTL_TIMER_GETIRQ('1'), TIMER_IRQ_OUT_PWM0), on_pwm, &w);
    avr_irq_register_notify(avr_io_getirq(w.avr, AVR_IOCTL_TIMER_GETIRQ('1'), TIMER_IRQ_OUT_PWM1), on_pwm, &w);
    avr_irq_register_notify(avr_io_getirq(w.avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), on_uart, &w);
    /* The UART's lines come here, not on simavr's own standard output. */
    avr_ioctl(w.avr, AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
    flags &= ~AVR_UART_FLAG_STDIO;
    avr_ioctl(w.avr, AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
    avr_register_io_write(w.avr, GPIOR0_ADDRESS, on_mark, &w);

    while (state != cpu_Done && state != cpu_Crashed && w.avr->cycle < limit) {
        uint32_t pc = w.avr->pc;
        int reti = in_isr && pc + 1 < w.avr->flashend + 1u &&
                   (w.avr->flash[pc] | (w.avr->flash[pc + 1] << 8)) == 0x9518;
        if (pc == chip->timer2_compa_vector && !in_isr) {
            in_isr = 1;
            isr_start = w.avr->cycle;
            reti = 0;
        }
        state = avr_run(w.avr);
        if (reti) {
            uint64_t took = w.avr->cycle - isr_start;
            in_isr = 0;
            ++isr_count;
            isr_total += took;
            if (took > isr_max)
                isr_max = took;
        }
    }
    printf("isr %llu %llu %llu\n", (unsigned long long)isr_max, (unsigned long long)isr_count,
           (unsigned long long)isr_total);
    printf("pins %u\n", w.pin_errors);
    printf("end %llu %s\n", (unsigned long long)w.avr->cycle,
           state == cpu_Done ? "done" : state == cpu_Crashed ? "crashed" : "limit");
    fflush(stdout);
    return state == cpu_Done ? 0 : 1;
}

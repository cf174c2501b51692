/* What a decoder adds to an ATmega328P program, for avr-size: the program
   reads a few frames of `sound` with the decoder of DECODER (1 IMA ADPCM, 2
   QOA; 0 none) and sends one byte of them to the UART. The state is global,
   so that avr-nm gives its size. */
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <stdint.h>

#define QUENDREL_READ_BYTE(p) pgm_read_byte(p)
#include <quendrel/ima_adpcm.h>
#include <quendrel/qoa.h>

static const uint8_t sound[64] PROGMEM = {1, 2, 3};
int16_t samples[32 * 2];

#if DECODER == 1
quendrel_ima_adpcm state;
#elif DECODER == 2
quendrel_qoa state;
#endif

int main(void)
{
    uint32_t n = 0;
#if DECODER == 1
    if (quendrel_ima_adpcm_init(&state, sound, sizeof sound, 1, 32, 57) == 0)
        n = quendrel_ima_adpcm_read(&state, samples, 32);
#elif DECODER == 2
    if (quendrel_qoa_init(&state, sound, sizeof sound) == 0)
        n = quendrel_qoa_read(&state, samples, 32);
#else
    n = pgm_read_byte(&sound[1]);
    samples[0] = (int16_t)n;
#endif
    UCSR0B = (1 << TXEN0);
    UDR0 = (uint8_t)(n + (uint16_t)samples[0]);
    for (;;)
        ;
}

/* examples/avr-decode with an IMA ADPCM step table of its own in PROGMEM,
   the numbers every IMA ADPCM decoder has, as classic AVR ADPCM players
   have one. GCC folds equal constant arrays of one file into one, the
   first defined keeping its place: a decoder whose table sat in RAM, with
   this one after it, read its steps from a flash address. Built with -Os
   and nothing more; the program reads its own table too, and says so:

       own-steps ok        (or own-steps bad)

   before the example's lines. */
#include "avr-decode/main.c"

static const uint16_t own_steps[89] PROGMEM = {
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21,
    23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66,
    73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209,
    230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658,
    724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,
    2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484,
    7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350,
    22385, 24623, 27086, 29794, 32767};

/* The sum of the 89 steps, 360393, modulo 2^16. */
#define OWN_STEPS_SUM 32713u

static void print_text(const char *text)
{
    while (*text)
        put(*text++);
}

__attribute__((constructor)) static void check_own_steps(void)
{
    uint8_t i;
    uint16_t sum = 0;
    for (i = 0; i < 89; ++i)
        sum = (uint16_t)(sum + pgm_read_word(&own_steps[i]));
    UCSR0B = (1 << TXEN0);
    print_text(sum == OWN_STEPS_SUM ? "own-steps ok\n" : "own-steps bad\n");
}

/* quendrel_ima_adpcm_block_fits at the block rule's edges, for any channel
   count a program may pass, not only the decoder's 1 or 2: a block holds a
   multiple of 4 bytes a channel, at least 8 a channel, at most 8192 in all.
   The expected answers are the rule's, worked out by hand; the counts past
   2^29 are those whose 4- and 8-byte products wrap in 32 bits to a count
   that a small block would seem to fit (or to 0, a division by zero). */
#include <quendrel/ima_adpcm.h>
#include <stdio.h>

static const struct {
    uint32_t block_align;
    uint32_t channels;
    int fits;
} cases[] = {
    {8, 1, 1},    {12, 1, 1},   {8192, 1, 1},          {4, 1, 0},           {10, 1, 0},
    {8196, 1, 0}, {0, 1, 0},    {16, 2, 1},            {24, 2, 1},          {8192, 2, 1},
    {8, 2, 0},    {12, 2, 0},   {20, 2, 0},            {8200, 2, 0},        {24, 3, 1},
    {36, 3, 1},   {28, 3, 0},   {8192, 1024, 1},       {8192, 1023, 0},     {8192, 1025, 0},
    {8, 0, 0},    {0, 0, 0},    {8, 0x20000001u, 0},   {16, 0x20000002u, 0}, {8192, 0x40000000u, 0},
    {8192, 0x80000000u, 0},     {8, 0xFFFFFFFFu, 0},
};

int main(void)
{
    int failures = 0;
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        int fits = quendrel_ima_adpcm_block_fits(cases[i].block_align, cases[i].channels) != 0;
        if (fits != cases[i].fits) {
            fprintf(stderr, "a block of %lu bytes for %lu channels: %s, but the rule says %s\n",
                    (unsigned long)cases[i].block_align, (unsigned long)cases[i].channels, fits ? "fits" : "refused",
                    cases[i].fits ? "it fits" : "it does not");
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

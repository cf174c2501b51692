/* A program that calls one decoder function and includes both headers:
   the functions it does not call must cost no warning (-Wall -Wextra
   -Wpedantic -Werror, C99 and, through compile_check.cpp, C++11). */
#include <quendrel/ima_adpcm.h>
#include <quendrel/qoa.h>
#include <quendrel/ima_adpcm.h> /* twice, as headers of headers do */

static const uint8_t silence[8] = {0, 0, 0, 0, 0, 0, 0, 0};

int main(void)
{
#if defined(CHECK_QOA)
    quendrel_qoa q;
    return quendrel_qoa_init(&q, silence, sizeof silence) == QUENDREL_QOA_NOT_QOA ? 0 : 1;
#else
    quendrel_ima_adpcm s;
    int16_t out[2];
    if (quendrel_ima_adpcm_init(&s, silence, sizeof silence, 1, 8, 2) != QUENDREL_IMA_ADPCM_OK)
        return 1;
    return quendrel_ima_adpcm_read(&s, out, 2) == 2 && out[0] == 0 && out[1] == 0 ? 0 : 1;
#endif
}

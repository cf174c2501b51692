/* A host stand-in for a sound board: every sound it was built with, one line
 * each. */

#include "prompts.h"
#include "report.h"

void report_chime(void);

int main(void) {
    static const char *const names[] = {"low_battery", "hello"};
    uint32_t i;
    report_chime();
    for (i = 0; i < prompts_count; ++i) {
        report(names[i], prompts[i].data, prompts[i].length, prompts[i].sample_rate, prompts[i].channels,
               prompts[i].bits_per_sample);
    }
    return 0;
}

/* Decodes an IMA ADPCM and a QOA sound kept in flash on a Cortex-M4 and
   writes the samples to files on the host through semihosting, for the
   decoders' test to compare byte for byte with the host's decode (under
   qemu-system-arm -M mps2-an386 -semihosting-config enable=on,target=native):

       ima.raw, ima-seek.raw (from IMA_SEEK_FRAME on), qoa.raw, qoa-seek.raw

   16-bit little-endian interleaved PCM. sounds.h (made by the test) gives
   the arrays `ima` and `qoa` with their constants, as the headers
   quendrel-cli writes for ima.wav and qoa.wav do, and the frames to seek
   to. */
#include <stddef.h>
#include <stdint.h>

#include <quendrel/ima_adpcm.h>
#include <quendrel/qoa.h>

#define QUENDREL_STORAGE
#include "sounds.h"

void semihosting_exit(int status);

/* One semihosting call: the operation in r0, its argument block in r1. */
static int32_t semihost(uint32_t operation, const void *arguments)
{
    register uint32_t r0 __asm__("r0") = operation;
    register const void *r1 __asm__("r1") = arguments;
    __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
    return (int32_t)r0;
}

enum { SYS_OPEN = 0x01, SYS_CLOSE = 0x02, SYS_WRITE = 0x05, SYS_EXIT = 0x18 };

void semihosting_exit(int status)
{
    /* ADP_Stopped_ApplicationExit ends QEMU with 0, a run-time error with 1. */
    semihost(SYS_EXIT, (const void *)(status == 0 ? 0x20026u : 0x20023u));
    for (;;)
        ;
}

static size_t length(const char *text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

static int32_t open_for_writing(const char *name)
{
    uint32_t arguments[3];
    arguments[0] = (uint32_t)(uintptr_t)name;
    arguments[1] = 5; /* "wb" */
    arguments[2] = (uint32_t)length(name);
    return semihost(SYS_OPEN, arguments);
}

/* Returns 0 when every byte was written. */
static int write_all(int32_t handle, const void *bytes, uint32_t size)
{
    uint32_t arguments[3];
    arguments[0] = (uint32_t)handle;
    arguments[1] = (uint32_t)(uintptr_t)bytes;
    arguments[2] = size;
    return semihost(SYS_WRITE, arguments) == 0 ? 0 : -1; /* the bytes not written */
}

static int close_file(int32_t handle)
{
    uint32_t arguments[1];
    arguments[0] = (uint32_t)handle;
    return semihost(SYS_CLOSE, arguments) == 0 ? 0 : -1;
}

static int16_t buffer[100 * 2];

/* Writes what the decoder gives until it ends; 0 when it ended without
   damage and every byte reached the file. */
static int write_ima(const char *name, quendrel_ima_adpcm *s)
{
    uint32_t n;
    int failed = 0;
    int32_t file = open_for_writing(name);
    if (file < 0)
        return -1;
    while ((n = quendrel_ima_adpcm_read(s, buffer, 100)) > 0)
        failed |= write_all(file, buffer, n * s->channels * 2u);
    failed |= close_file(file);
    return failed || quendrel_ima_adpcm_damaged(s) ? -1 : 0;
}

static int write_qoa(const char *name, quendrel_qoa *q)
{
    uint32_t n;
    int failed = 0;
    int32_t file = open_for_writing(name);
    if (file < 0)
        return -1;
    while ((n = quendrel_qoa_read(q, buffer, 100)) > 0)
        failed |= write_all(file, buffer, n * q->channels * 2u);
    failed |= close_file(file);
    return failed || quendrel_qoa_damaged(q) ? -1 : 0;
}

int main(void)
{
    quendrel_ima_adpcm s;
    quendrel_qoa q;
    if (quendrel_ima_adpcm_init(&s, ima, IMA_LENGTH, IMA_CHANNELS, IMA_BLOCK_ALIGN, IMA_FRAMES) != 0 ||
        write_ima("ima.raw", &s) != 0 || quendrel_ima_adpcm_seek(&s, IMA_SEEK_FRAME) != 0 ||
        write_ima("ima-seek.raw", &s) != 0)
        return 1;
    if (quendrel_qoa_init(&q, qoa, QOA_LENGTH) != 0 || write_qoa("qoa.raw", &q) != 0 ||
        quendrel_qoa_seek(&q, QOA_SEEK_FRAME) != 0 || write_qoa("qoa-seek.raw", &q) != 0)
        return 1;
    return 0;
}

/* Decodes an IMA ADPCM WAV or a QOA file with the firmware decoders and
   writes the samples to standard output as 16-bit little-endian PCM, the
   way the tests compare them with sox, libsndfile and qoa-format.

     decode_file ima|qoa FILE [--seek FRAME] [--chunk FRAMES] [--frames N]

   --frames gives an IMA file's true count of frames where its fact chunk
   is wrong (libsndfile's counts the padding, and halves stereo). --chunk reads that many frames at a time (varied by the tests: the
   output must not depend on it). Standard error gets one line:
   "frames=N damaged=0|1 channels=C rate=R". Exit status 0 when the decoder
   accepted the file, 2 when init or the WAV's chunks refused it, 3 when
   seek refused. */
#include <quendrel/ima_adpcm.h>
#include <quendrel/qoa.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned char *read_all(const char *path, uint32_t *size)
{
    FILE *f = fopen(path, "rb");
    unsigned char *bytes = NULL;
    size_t used = 0, room = 0, got;
    if (f == NULL)
        return NULL;
    do {
        if (used == room) {
            unsigned char *more;
            room = room ? room * 2 : 65536;
            more = (unsigned char *)realloc(bytes, room);
            if (more == NULL) {
                free(bytes);
                fclose(f);
                return NULL;
            }
            bytes = more;
        }
        got = fread(bytes + used, 1, room - used, f);
        used += got;
    } while (got > 0);
    fclose(f);
    *size = (uint32_t)used;
    return bytes;
}

static uint32_t le(const unsigned char *p, int n)
{
    uint32_t v = 0;
    while (n-- > 0)
        v = (v << 8) | p[n];
    return v;
}

/* The fmt, fact and data chunks of a RIFF WAVE file. */
struct wave {
    uint32_t format, channels, block_align, fact_frames, data_offset, data_length;
    int has_fact;
};

static int parse_wave(const unsigned char *b, uint32_t size, struct wave *w)
{
    uint32_t at = 12;
    memset(w, 0, sizeof *w);
    if (size < 12 || memcmp(b, "RIFF", 4) != 0 || memcmp(b + 8, "WAVE", 4) != 0)
        return -1;
    while (at + 8 <= size) {
        uint32_t length = le(b + at + 4, 4);
        uint32_t body = at + 8;
        if (memcmp(b + at, "fmt ", 4) == 0 && length >= 16 && body + 16 <= size) {
            w->format = le(b + body, 2);
            w->channels = le(b + body + 2, 2);
            w->block_align = le(b + body + 12, 2);
        } else if (memcmp(b + at, "fact", 4) == 0 && length >= 4 && body + 4 <= size) {
            w->fact_frames = le(b + body, 4);
            w->has_fact = 1;
        } else if (memcmp(b + at, "data", 4) == 0) {
            w->data_offset = body;
            w->data_length = length <= size - body ? length : size - body;
            return w->format == 0x11 && w->has_fact ? 0 : -1;
        }
        if (length > size - body)
            return -1;
        at = body + length + (length & 1u);
    }
    return -1;
}

int main(int argc, char **argv)
{
    uint32_t size = 0, seek = 0, chunk = 1000, n, channels, rate = 0, total = 0;
    uint32_t frames = 0;
    int has_seek = 0, has_frames = 0, damaged, i;
    int qoa;
    unsigned char *bytes;
    int16_t *out;
    quendrel_ima_adpcm ima;
    quendrel_qoa q;
    if (argc < 3 || (strcmp(argv[1], "ima") != 0 && strcmp(argv[1], "qoa") != 0)) {
        fprintf(stderr, "usage: decode_file ima|qoa FILE [--seek FRAME] [--chunk FRAMES] [--frames N]\n");
        return 64;
    }
    qoa = strcmp(argv[1], "qoa") == 0;
    for (i = 3; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--seek") == 0) {
            seek = (uint32_t)strtoul(argv[i + 1], NULL, 10);
            has_seek = 1;
        } else if (strcmp(argv[i], "--frames") == 0) {
            frames = (uint32_t)strtoul(argv[i + 1], NULL, 10);
            has_frames = 1;
        } else if (strcmp(argv[i], "--chunk") == 0) {
            chunk = (uint32_t)strtoul(argv[i + 1], NULL, 10);
        }
    }
    bytes = read_all(argv[2], &size);
    if (bytes == NULL) {
        perror(argv[2]);
        return 66;
    }
    if (qoa) {
        if (quendrel_qoa_init(&q, bytes, size) != 0) {
            fprintf(stderr, "not a QOA file it plays\n");
            free(bytes);
            return 2;
        }
        channels = q.channels;
        rate = q.sample_rate;
    } else {
        struct wave w;
        if (parse_wave(bytes, size, &w) != 0 ||
            quendrel_ima_adpcm_init(&ima, bytes + w.data_offset, w.data_length, w.channels, w.block_align,
                                    has_frames ? frames : w.fact_frames) != 0) {
            fprintf(stderr, "not an IMA ADPCM WAV it plays\n");
            free(bytes);
            return 2;
        }
        channels = w.channels;
    }
    if (has_seek && (qoa ? quendrel_qoa_seek(&q, seek) : quendrel_ima_adpcm_seek(&ima, seek)) != 0) {
        fprintf(stderr, "seek refused damaged=%d\n", qoa ? quendrel_qoa_damaged(&q) : quendrel_ima_adpcm_damaged(&ima));
        free(bytes);
        return 3;
    }
    /* One sample more than the chunk asks for, marked, to catch a write past it. */
    out = (int16_t *)malloc(((size_t)chunk * channels + 1) * sizeof *out);
    if (out == NULL)
        return 71;
    for (;;) {
        out[(size_t)chunk * channels] = 0x5a5a;
        n = qoa ? quendrel_qoa_read(&q, out, chunk) : quendrel_ima_adpcm_read(&ima, out, chunk);
        if (out[(size_t)chunk * channels] != 0x5a5a || n > chunk) {
            fprintf(stderr, "read wrote past its buffer\n");
            return 70;
        }
        if (n == 0)
            break;
        for (i = 0; i < (int)(n * channels); ++i) {
            unsigned char two[2];
            two[0] = (unsigned char)((uint16_t)out[i] & 0xffu);
            two[1] = (unsigned char)((uint16_t)out[i] >> 8);
            fwrite(two, 1, 2, stdout);
        }
        total += n;
        if (chunk == 0)
            break;
    }
    damaged = qoa ? quendrel_qoa_damaged(&q) : quendrel_ima_adpcm_damaged(&ima);
    if ((qoa ? quendrel_qoa_tell(&q) : quendrel_ima_adpcm_tell(&ima)) != (has_seek ? seek : 0) + total) {
        fprintf(stderr, "tell disagrees with the frames read\n");
        return 70;
    }
    fprintf(stderr, "frames=%lu damaged=%d channels=%lu rate=%lu\n", (unsigned long)total, damaged,
            (unsigned long)channels, (unsigned long)rate);
    free(out);
    free(bytes);
    return fflush(stdout) == 0 ? 0 : 74;
}

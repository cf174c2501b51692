/* Checks the arrays of firmware headers against the WAV files they came from.
 *
 * Linked with one translation unit per sound, each including that sound's own
 * header and handing back what it sees (views.h), its descriptor too, and
 * with this file, which includes the header holding every sound and the table
 * (twice, for its guard). expect.txt gives, per sound in table order, what an independent
 * reading of its file found: offset and count of the array's bytes, sample
 * rate, channels, bits per sample, block align, format, frames, and last the
 * file's path.
 * Valid C99 and C++11. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "sounds.h"
#include "sounds.h"
#include "views.h"

struct expected {
    char path[512];
    unsigned long offset, length, rate, channels, bits, block_align, format, frames;
};

static int failures = 0;

static void check(int ok, const char* what, unsigned long index) {
    if (!ok) {
        fprintf(stderr, "sound %lu: %s\n", index, what);
        ++failures;
    }
}

static unsigned char* read_bytes(const struct expected* e) {
    unsigned char* bytes = (unsigned char*)malloc(e->length + 1);
    FILE* file = fopen(e->path, "rb");
    if (!bytes || !file || fseek(file, (long)e->offset, SEEK_SET) != 0 ||
        fread(bytes, 1, e->length, file) != e->length) {
        fprintf(stderr, "cannot read %s\n", e->path);
        exit(2);
    }
    fclose(file);
    return bytes;
}

int main(int argc, char** argv) {
    FILE* list = fopen(argc > 1 ? argv[1] : "expect.txt", "r");
    unsigned long i = 0;
    struct expected e;
    if (!list) return 2;
    while (fscanf(list, "%lu %lu %lu %lu %lu %lu %lu %lu %511[^\n]", &e.offset, &e.length, &e.rate, &e.channels,
                  &e.bits, &e.block_align, &e.format, &e.frames, e.path) == 9) {
        unsigned char* bytes = read_bytes(&e);
        struct view v;
        check(i < sounds_count && i < sizeof views / sizeof views[0], "more sounds expected than built", i);
        if (failures) return 1;
        v = views[i]();
        check(v.length == e.length && v.len == e.length, "NAME_LENGTH or NAME_len", i);
        check(v.size == e.length || v.size == e.length + 1 || (e.length == 0 && v.size == 1), "sizeof", i);
        check(memcmp(v.data, bytes, e.length) == 0, "the array's bytes", i);
        check(v.sample_rate == e.rate && v.channels == e.channels && v.bits == e.bits, "rate, channels or bits", i);
        check(v.block_align == e.block_align && v.format == e.format && v.frames == e.frames,
              "block align, format or frames", i);
        check(sounds[i].length == e.length && sounds[i].sample_rate == e.rate && sounds[i].channels == e.channels &&
                  sounds[i].bits_per_sample == e.bits && sounds[i].format == e.format &&
                  sounds[i].block_align == e.block_align && sounds[i].frames == e.frames &&
                  sounds[i].frames_per_block == 1,
              "the table's record", i);
        check(memcmp(sounds[i].data, bytes, e.length) == 0, "the table's bytes", i);
        check(v.descriptor->data == v.data && v.descriptor->length == e.length &&
                  v.descriptor->sample_rate == e.rate && v.descriptor->channels == e.channels &&
                  v.descriptor->bits_per_sample == e.bits && v.descriptor->format == e.format &&
                  v.descriptor->block_align == e.block_align && v.descriptor->frames == e.frames &&
                  v.descriptor->frames_per_block == 1,
              "the sound's descriptor", i);
        free(bytes);
        ++i;
    }
    fclose(list);
    check(i == sounds_count, "sounds_count", i);
    if (failures == 0) printf("%lu sounds checked\n", i);
    return failures == 0 ? 0 : 1;
}

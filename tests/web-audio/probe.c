/* Opens each sound named on the command line with the web build's
 * libsndfile and decodes it whole; with --resample RATE before a name,
 * resamples that one with its libsoxr too, at the very high quality the
 * CLI converts at. One line a sound:
 *
 *   NAME FRAMES_SAID FRAMES_DECODED RATE CHANNELS [RESAMPLED_FRAMES]
 *
 * FRAMES_SAID is what sf_open says, FRAMES_DECODED what sf_readf_float
 * gives until the end. Run by Node with the real file system. */
#include <sndfile.h>
#include <soxr.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The frames soxr makes of the samples at the sound's rate, at RATE. */
static long resampled_frames(const float *samples, long frames, int channels, double from, double to) {
  size_t capacity = (size_t)(frames * to / from) + 16, made = 0;
  float *out = malloc(capacity * channels * sizeof *out);
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  soxr_error_t error = soxr_oneshot(from, to, channels, samples, frames, NULL, out, capacity, &made, &io, &quality, NULL);
  free(out);
  if (error) {
    fprintf(stderr, "soxr: %s\n", error);
    return -1;
  }
  return (long)made;
}

static int probe(const char *name, double resample_to) {
  SF_INFO info;
  memset(&info, 0, sizeof info);
  SNDFILE *file = sf_open(name, SFM_READ, &info);
  if (!file) {
    fprintf(stderr, "%s: %s\n", name, sf_strerror(NULL));
    return 1;
  }
  size_t capacity = 4096, decoded = 0;
  float *samples = malloc(capacity * info.channels * sizeof *samples);
  for (sf_count_t got; (got = sf_readf_float(file, samples + decoded * info.channels, 1024)) > 0;) {
    decoded += (size_t)got;
    if (capacity - decoded < 1024) {
      capacity *= 2;
      samples = realloc(samples, capacity * info.channels * sizeof *samples);
    }
  }
  sf_close(file);
  printf("%s %lld %zu %d %d", name, (long long)info.frames, decoded, info.samplerate, info.channels);
  long resampled = 0;
  if (resample_to > 0) {
    resampled = resampled_frames(samples, (long)decoded, info.channels, info.samplerate, resample_to);
    printf(" %ld", resampled);
  }
  printf("\n");
  free(samples);
  return resampled < 0;
}

int main(int argc, char **argv) {
  int failed = 0;
  double resample_to = 0;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--resample") == 0 && i + 1 < argc) {
      resample_to = atof(argv[++i]);
      continue;
    }
    failed |= probe(argv[i], resample_to);
    resample_to = 0;
  }
  return failed;
}

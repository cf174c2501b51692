// Plays a QOA sound (3.2 bits a sample) at 8 kHz, over and over, a second apart.
// bells.h: quendrel-cli --firmware --attribute PROGMEM --rate 8000 --channels 1 --sample qoa -n bells -o bells.h bells.wav
#define QUENDREL_AVR_PLAYER_IMPLEMENTATION
#include <Quendrel.h>
#include "bells.h"

unsigned long ended = 0;

static void play() {
  quendrel_player_play(bells, BELLS_LENGTH, BELLS_FORMAT, BELLS_CHANNELS, BELLS_BITS_PER_SAMPLE,
                       BELLS_BLOCK_ALIGN, BELLS_FRAMES);
}

void setup() {
  quendrel_player_begin(BELLS_SAMPLE_RATE, BELLS_CHANNELS);
  play();
}

void loop() {
  if (quendrel_player_pump())
    ended = millis();
  else if (millis() - ended > 1000)
    play();
}

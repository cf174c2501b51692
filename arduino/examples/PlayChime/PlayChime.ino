// Plays an 8-bit chime once on pin 9 (Uno, Nano) or pin 11 (Mega).
// chime.h: quendrel-cli --firmware --attribute PROGMEM --rate 16000 --channels 1 --sample u8 -n chime -o chime.h chime.wav
#define QUENDREL_AVR_PLAYER_IMPLEMENTATION
#include <Quendrel.h>
#include "chime.h"

void setup() {
  quendrel_player_begin(CHIME_SAMPLE_RATE, CHIME_CHANNELS);
  quendrel_player_play(chime, CHIME_LENGTH, CHIME_FORMAT, CHIME_CHANNELS, CHIME_BITS_PER_SAMPLE,
                       CHIME_BLOCK_ALIGN, CHIME_FRAMES);
}

void loop() {
  quendrel_player_pump();  // decodes ahead; the rest of loop() may take a few ms
}

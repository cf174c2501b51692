// Plays an 8-bit chime once.
// Wiring: pin 9 (Uno, Nano) or 11 (Mega) -> 1 kOhm -> 10 nF to ground; from there, through 10 uF, to an amplifier.
// chime.h: quendrel-cli --firmware --attribute PROGMEM --rate 16000 --channels 1 --sample u8 -n chime -o chime.h chime.wav
#define QUENDREL_AVR_PLAYER_IMPLEMENTATION
#include <Quendrel.h>
#include "chime.h"

void setup() {
  if (quendrel_player_begin(CHIME_SAMPLE_RATE, CHIME_CHANNELS) == 0) return;  // a rate it cannot make
  quendrel_player_start(0, &chime_sound);
}

void loop() {
  quendrel_player_pump();  // decodes ahead; the rest of loop() may take a few ms
}

// Plays a QOA sound (3.2 bits a sample) at 8 kHz, over and over, a second apart.
// Wiring: pin 9 (Uno, Nano) or 11 (Mega) -> 1 kOhm -> 10 nF to ground; from there, through 10 uF, to an amplifier.
// bells.h: quendrel-cli --firmware --attribute PROGMEM --rate 8000 --channels 1 --sample qoa -n bells -o bells.h bells.wav
#define QUENDREL_PLAYER_NO_IMA_ADPCM  // this sketch plays QOA only: about 2.5 KB less flash
#define QUENDREL_AVR_PLAYER_IMPLEMENTATION
#include <Quendrel.h>
#include "bells.h"

bool begun = false;
unsigned long ended = 0;

void setup() {
  begun = quendrel_player_begin(BELLS_SAMPLE_RATE, BELLS_CHANNELS) != 0;
  if (begun)
    quendrel_player_start(0, &bells_sound);
}

void loop() {
  if (!begun)
    return;
  if (quendrel_player_playing(0))
    ended = millis();
  else if (millis() - ended > 1000)
    quendrel_player_start(0, &bells_sound);
  quendrel_player_pump();
}

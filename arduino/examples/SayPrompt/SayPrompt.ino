// Says a spoken prompt, IMA ADPCM at 8 kHz (4 bits a sample), then prints "done".
// Wiring: pin 9 (Uno, Nano) or 11 (Mega) -> 1 kOhm -> 10 nF to ground; from there, through 10 uF, to an amplifier.
// prompt.h: quendrel-cli --firmware --attribute PROGMEM --rate 8000 --channels 1 --sample ima-adpcm -n prompt -o prompt.h prompt.wav
#define QUENDREL_AVR_PLAYER_IMPLEMENTATION
#include <Quendrel.h>
#include "prompt.h"

bool said = false;

void setup() {
  Serial.begin(115200);
  if (quendrel_player_begin(PROMPT_SAMPLE_RATE, PROMPT_CHANNELS) == 0) {
    Serial.println(F("no such rate"));
    return;
  }
  int result = quendrel_player_start(0, &prompt_sound);
  if (result != QUENDREL_PLAYER_OK) {
    Serial.print(F("cannot play: "));
    Serial.println(result);
  }
}

void loop() {
  if (!quendrel_player_pump() && !said) {
    said = true;
    Serial.print(F("done, underruns "));
    Serial.println(quendrel_player_underruns());
  }
}

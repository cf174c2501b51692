// Four voices at once: rain looping under sound effects, a button from pin 2 or 3 to ground each.
// Each press takes the next of voices 1 to 3, so effects overlap one another and the rain goes on.
// Wiring: pin 9 (Uno, Nano) or 11 (Mega) -> 1 kOhm -> 10 nF to ground; from there, through 10 uF, to an amplifier.
// rain.h: quendrel-cli --firmware --attribute PROGMEM --rate 8000 --channels 1 --sample u8 -n rain -o rain.h rain.wav
// coin.h: quendrel-cli --firmware --attribute PROGMEM --rate 16000 --channels 1 --sample u8 -n coin -o coin.h coin.wav
// jump.h: quendrel-cli --firmware --attribute PROGMEM --rate 8000 --channels 1 --sample ima-adpcm -n jump -o jump.h jump.wav
// The coin is at 16 kHz on an 8 kHz player: it plays at its own pitch.
#define QUENDREL_PLAYER_NO_QOA  // no QOA sound here: its 3.8 KB of flash left out
#define QUENDREL_AVR_PLAYER_IMPLEMENTATION
#include <Quendrel.h>
#include "rain.h"
#include "coin.h"
#include "jump.h"

const uint8_t buttons[] = {2, 3};
const struct quendrel_sound_v2 *const effects[] = {&coin_sound, &jump_sound};
uint8_t was_down[sizeof buttons];
uint8_t next_voice = 1;
bool begun = false;

void setup() {
  for (uint8_t i = 0; i < sizeof buttons; ++i)
    pinMode(buttons[i], INPUT_PULLUP);
  begun = quendrel_player_begin(RAIN_SAMPLE_RATE, RAIN_CHANNELS) != 0;
  if (!begun)
    return;
  quendrel_player_volume(0, 96);               // the rain under the effects
  quendrel_player_start(0, &rain_sound);
  quendrel_player_loop(0, 0, RAIN_FRAMES, 0);  // again and again, with no gap
}

void loop() {
  if (!begun)
    return;
  quendrel_player_pump();
  for (uint8_t i = 0; i < sizeof buttons; ++i) {
    uint8_t down = digitalRead(buttons[i]) == LOW;
    if (down && !was_down[i]) {
      quendrel_player_start(next_voice, effects[i]);
      next_voice = next_voice == 3 ? 1 : next_voice + 1;
    }
    was_down[i] = down;
  }
}

// A sound board: a button from pin 2, 3 or 4 to ground plays "one", "two" or "three".
// Wiring: pin 9 (Uno, Nano) or 11 (Mega) -> 1 kOhm -> 10 nF to ground; from there, through 10 uF, to an amplifier.
// board.h: quendrel-cli --firmware --attribute PROGMEM --rate 8000 --channels 1 --sample ima-adpcm
//              --table board -o board.h one.wav two.wav three.wav
// The table is in flash with the sounds (--attribute PROGMEM): play_entry() reads it there.
#define QUENDREL_PLAYER_NO_QOA  // IMA ADPCM only: QOA's 3.8 KB of flash left out
#define QUENDREL_AVR_PLAYER_IMPLEMENTATION
#include <Quendrel.h>
#include "board.h"

const uint8_t buttons[] = {2, 3, 4};
uint8_t was_down[sizeof buttons];
bool begun = false;

void setup() {
  for (uint8_t i = 0; i < sizeof buttons; ++i)
    pinMode(buttons[i], INPUT_PULLUP);
  begun = quendrel_player_begin(ONE_SAMPLE_RATE, ONE_CHANNELS) != 0;
}

void loop() {
  if (!begun)
    return;
  quendrel_player_pump();
  for (uint8_t i = 0; i < sizeof buttons && i < board_count; ++i) {
    uint8_t down = digitalRead(buttons[i]) == LOW;
    if (down && !was_down[i])
      quendrel_player_play_entry(&board[i]);  // a press cuts off the sound before
    was_down[i] = down;
  }
}

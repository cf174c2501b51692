// A sound board: a button from pin 2, 3 or 4 to ground plays "one", "two" or "three".
// board.h: quendrel-cli --firmware --attribute PROGMEM --rate 8000 --channels 1 --sample ima-adpcm
//              --table board -o board.h one.wav two.wav three.wav
#define QUENDREL_AVR_PLAYER_IMPLEMENTATION
#include <Quendrel.h>
#include "board.h"

const uint8_t buttons[] = {2, 3, 4};
uint8_t was_down[sizeof buttons];

void setup() {
  for (uint8_t i = 0; i < sizeof buttons; ++i)
    pinMode(buttons[i], INPUT_PULLUP);
  quendrel_player_begin(8000, 1);
}

void loop() {
  quendrel_player_pump();
  for (uint8_t i = 0; i < sizeof buttons && i < board_count; ++i) {
    uint8_t down = digitalRead(buttons[i]) == LOW;
    if (down && !was_down[i])
      quendrel_player_play_entry(&board[i]);  // a press cuts off the sound before
    was_down[i] = down;
  }
}

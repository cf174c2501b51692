// Speaks for about 14 seconds from the Mega's flash: 8-bit speech at 8 kHz, more than 100 KB, longer than any
// C array may be and reaching beyond the first 64 KiB, where pgm_read_byte stops. quendrel-cli --far writes it
// as data the linker may put anywhere in flash, and speech_sound, its descriptor, where the player reads it.
// Mega only: an Uno has 32 KB of flash in all.
// Wiring: pin 11 (Mega) -> 1 kOhm -> 10 nF to ground; from there, through 10 uF, to an amplifier.
// speech.h: quendrel-cli --firmware --far --rate 8000 --channels 1 --sample u8 -n speech -o speech.h speech.wav
#if !defined(__AVR_ATmega2560__)
#error "LongSpeech plays from the Mega's far flash: choose the board Arduino Mega or Mega 2560"
#endif
#define QUENDREL_PLAYER_NO_QOA        // 8-bit PCM only: both codecs' flash left out
#define QUENDREL_PLAYER_NO_IMA_ADPCM
#define QUENDREL_AVR_PLAYER_IMPLEMENTATION
#include <Quendrel.h>
#include "speech.h"

bool said = false;

void setup() {
  Serial.begin(115200);
  if (quendrel_player_begin(SPEECH_SAMPLE_RATE, SPEECH_CHANNELS) == 0) {
    Serial.println(F("no such rate"));
    return;
  }
  // Where the linker put it: a byte address in flash, 32 bits.
  Serial.print(F("speech at 0x"));
  Serial.println(pgm_read_dword(&speech_sound.data), HEX);
  int result = quendrel_player_start(0, &speech_sound);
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

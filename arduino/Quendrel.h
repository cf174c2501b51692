/* Quendrel for Arduino: the firmware decoders on every architecture, and
   on the Uno, Nano and Mega (ATmega328P, ATmega2560) the player.

   Sound headers come from quendrel-cli --firmware --attribute PROGMEM: on
   AVR every byte of a sound is read with pgm_read_byte, unless the sketch
   defines QUENDREL_READ_BYTE(p) before including this header. On the Mega
   the player reads all of flash, through ELPM, so that sounds written with
   --far play from anywhere in it; the decoders then take a sound's address
   as a uint32_t (NAME_sound.data, or pgm_get_far_address(NAME) of a
   PROGMEM array).

   The player's state and interrupt are defined in the one file of the
   sketch that says so first:
       #define QUENDREL_AVR_PLAYER_IMPLEMENTATION
       #include <Quendrel.h> */
#ifndef QUENDREL_ARDUINO_INCLUDED
#define QUENDREL_ARDUINO_INCLUDED

#if defined(__AVR_ATmega328P__) || defined(__AVR_ATmega2560__)
/* Before the decoders: it sets how they read flash. */
#include "quendrel/avr_player.h"
#elif defined(QUENDREL_AVR_PLAYER_IMPLEMENTATION)
/* The decoders work on any board; the player takes the timers and pins of
   these two chips. */
#error "Quendrel's player plays on the Uno and Nano (ATmega328P) and the Mega (ATmega2560); on this board use the decoders (quendrel_ima_adpcm_read, quendrel_qoa_read) alone"
#elif defined(__AVR__)
#include <avr/pgmspace.h>
#ifndef QUENDREL_READ_BYTE
#define QUENDREL_READ_BYTE(p) pgm_read_byte(p)
#endif
#endif

#include "quendrel/ima_adpcm.h"
#include "quendrel/qoa.h"

#endif

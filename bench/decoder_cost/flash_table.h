/* Where the yardsticks keep their tables: flash on AVR, read with
   pgm_read_*; plain const arrays elsewhere. READ_BYTE reads the sound. */
#ifndef DECODER_COST_FLASH_TABLE_H
#define DECODER_COST_FLASH_TABLE_H

#if defined(__AVR__)
#include <avr/pgmspace.h>
#define FLASH_TABLE PROGMEM
#define READ_TABLE_WORD(p) pgm_read_word(p)
#define READ_TABLE_BYTE(p) pgm_read_byte(p)
#define READ_BYTE(p) pgm_read_byte(p)
#else
#define FLASH_TABLE
#define READ_TABLE_WORD(p) (*(p))
#define READ_TABLE_BYTE(p) (*(p))
#define READ_BYTE(p) (*(const uint8_t *)(p))
#endif

#endif

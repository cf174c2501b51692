'use strict';
// The flash a sketch leaves for sounds on each board, the one place the page
// takes these numbers from (the Compare table and its notes both read them).
//
// Uno: the ATmega328P has 32,256 bytes of flash for sketches (32 KiB less the
// 512-byte bootloader). The AVR player with the codec a sketch plays (the
// other left out: 13.6 KB with both) and the Arduino core take about 10.6 KB,
// and a small sketch's own code about 3 KB: about 18.7 KB is left for sounds.
// Mega: the player reads its sounds from the first 64 KiB of flash only (near
// pointers). The linker puts the data kept in flash first, after the
// interrupt vectors, and the code after it, which has all of the rest of the
// 253,952 bytes: the first 64 KiB less about 1 KB for the vectors and the
// tables the core and the decoders keep in flash, about 64.5 KB.
// ESP32 with 4 MB of flash: the default partition scheme gives the app a
// 1,310,720-byte partition; a small sketch with its core takes about 300 KB:
// about 1.0 MB is left for sounds.
const PLAYER_AND_CORE_BYTES = 10600;
const SKETCH_BYTES = 3000;
const MEGA_VECTORS_AND_TABLES_BYTES = 1000;
const ESP32_SKETCH_AND_CORE_BYTES = 300000;

const BOARD_BUDGETS = [
  {board: 'Uno', bytes: 32256 - PLAYER_AND_CORE_BYTES - SKETCH_BYTES,
   why: '32,256 bytes of flash for sketches, less the player with one codec and the Arduino core ' +
        '(about 10.6 KB; 3 KB more with both codecs) and 3 KB for the sketch itself'},
  {board: 'Mega', bytes: 65536 - MEGA_VECTORS_AND_TABLES_BYTES,
   why: 'the player reads only the first 64 KiB of flash, where the linker puts the data kept in flash ' +
        'before the code: 65,536 bytes less about 1 KB for the interrupt vectors and the tables of the core ' +
        'and the decoders'},
  {board: 'ESP32 (4 MB)', bytes: 1310720 - ESP32_SKETCH_AND_CORE_BYTES,
   why: 'the default partition scheme\u2019s 1,310,720-byte app partition less about 300 KB ' +
        'for a small sketch with its core'},
];

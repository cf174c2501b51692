'use strict';
// The flash a sketch leaves for sounds on each board, the one place the page
// takes these numbers from (the Compare table and its notes both read them).
//
// Uno: the ATmega328P has 32,256 bytes of flash for sketches (32 KiB less the
// 512-byte bootloader). The AVR player with the codec a sketch plays (the
// other left out: 13.6 KB with both) and the Arduino core take about 10.6 KB,
// and a small sketch's own code about 3 KB: about 18.7 KB is left for sounds.
// Mega: the player reads all of its 253,952 bytes of flash for sketches, and
// sounds written with quendrel-cli --far may lie anywhere in it and be of any
// length. Its player (with one codec) and core take about 1.1 KB more than the
// Uno's, 11.7 KB, and the sketch about 3 KB: about 239 KB is left for sounds.
// ESP32 with 4 MB of flash: the default partition scheme gives the app a
// 1,310,720-byte partition; a small sketch with its core takes about 300 KB:
// about 1.0 MB is left for sounds.
const PLAYER_AND_CORE_BYTES = 10600;
const SKETCH_BYTES = 3000;
const MEGA_PLAYER_AND_CORE_BYTES = 11700;
const ESP32_SKETCH_AND_CORE_BYTES = 300000;

const BOARD_BUDGETS = [
  {board: 'Uno', bytes: 32256 - PLAYER_AND_CORE_BYTES - SKETCH_BYTES,
   why: '32,256 bytes of flash for sketches, less the player with one codec and the Arduino core ' +
        '(about 10.6 KB; 3 KB more with both codecs) and 3 KB for the sketch itself'},
  {board: 'Mega', bytes: 253952 - MEGA_PLAYER_AND_CORE_BYTES - SKETCH_BYTES,
   why: '253,952 bytes of flash for sketches, less the player with one codec and the Arduino core ' +
        '(about 11.7 KB) and 3 KB for the sketch itself, with sounds written by quendrel-cli --far ' +
        '(without it, a sound is at most 32,767 bytes, all in the first 64 KiB)'},
  {board: 'ESP32 (4 MB)', bytes: 1310720 - ESP32_SKETCH_AND_CORE_BYTES,
   why: 'the default partition scheme\u2019s 1,310,720-byte app partition less about 300 KB ' +
        'for a small sketch with its core'},
];

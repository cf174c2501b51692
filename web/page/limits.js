'use strict';
// What the page takes on, checked before anything is converted, so that a
// file too large for the browser gets a message instead of a hung or crashed
// tab. Where the memory goes:
// - the file itself, twice: the page keeps it (to give a fresh engine after
//   an abort) and the engine holds it in its file system (MEMFS);
// - every run of the CLI writes a header into MEMFS, and a firmware header
//   takes about 6.25 characters a byte of samples ("0xNN, ", a line break
//   every 16); reading it back for a download copies it once more. MEMFS
//   lives in JavaScript memory, beside the module's 2 GB heap, which the
//   previews need (the stored samples and their 16-bit decoding).
// The page's own runs write the sound as 16-bit samples at its own rate
// (the original it draws and plays) and in the chosen format at the chosen
// rate and channels (the previews and the download), and each compared
// format: the largest of these headers is what is checked.
const LIMIT_FILE_BYTES = 128 * 1024 * 1024;
const LIMIT_HEADER_BYTES = 256 * 1024 * 1024;
const HEADER_CHARACTERS_PER_BYTE = 6.25;

// Bytes a sample takes in the array, by --sample (IMA ADPCM: 4 bits; QOA:
// 64 bits for 20 samples).
const STORED_BYTES_PER_SAMPLE = {u8: 1, ulaw: 1, alaw: 1, s16: 2, s24: 3, s32: 4, f32: 4, 'ima-adpcm': 0.5, qoa: 0.4};

function megabytes(bytes) {
  return (bytes / (1024 * 1024)).toFixed(0) + ' MB';
}

const USE_THE_CLI = ' this page takes on (the browser would run out of memory): use quendrel-cli for it';

// The reason a file cannot be opened, or '' when it can.
function fileTooLarge(fileBytes) {
  if (fileBytes > LIMIT_FILE_BYTES) {
    return 'is ' + megabytes(fileBytes) + ', more than the ' + megabytes(LIMIT_FILE_BYTES) + USE_THE_CLI;
  }
  return '';
}

// The bytes of the largest header the page writes for one sound: `facts` as
// the engine read them, `file` its size; `samples` the formats the run
// stores (keep: the file's own width, at least 16 bits for the original);
// rate and channels the ones asked for, 0 to keep the file's.
function largestHeaderBytes(facts, fileBytes, samples, rate, channels, wholeFile) {
  const original = facts.frames * facts.channels * 2;
  const frames = facts.seconds * (rate || facts.rate);
  const stored = samples.map(sample => {
    const width = sample === 'keep' ? Math.max(facts.bits, 16) / 8 : STORED_BYTES_PER_SAMPLE[sample];
    return frames * (channels || facts.channels) * width;
  });
  const data = Math.max(original, ...stored, wholeFile ? fileBytes : 0);
  return data * HEADER_CHARACTERS_PER_BYTE;
}

// The reason the page does not convert these sounds ({facts, size} each,
// one header of them all), or '' when it does.
function headersTooLarge(sounds, samples, rate, channels, wholeFile) {
  let bytes = 0;
  for (const sound of sounds) {
    bytes += largestHeaderBytes(sound.facts, sound.size, samples, rate, channels, wholeFile);
  }
  if (bytes > LIMIT_HEADER_BYTES) {
    return 'makes a header of about ' + megabytes(bytes) + ', more than the ' + megabytes(LIMIT_HEADER_BYTES) +
           USE_THE_CLI;
  }
  return '';
}

// What the page says of its limits, under the file chooser.
function limitsText() {
  return 'Files up to ' + megabytes(LIMIT_FILE_BYTES) + ', and headers up to ' + megabytes(LIMIT_HEADER_BYTES) +
         ' (about ' + megabytes(LIMIT_HEADER_BYTES / HEADER_CHARACTERS_PER_BYTE) + ' of samples: four minutes ' +
         'of CD-quality stereo); larger ones are for quendrel-cli.';
}

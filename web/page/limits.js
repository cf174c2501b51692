'use strict';
// What the page takes on, checked before anything is converted: the engine
// runs in WebAssembly, whose memory ends at 2 GB, and a conversion holds the
// file, its converted samples, the header's text (about six characters a
// byte of samples) and the previews at once. Past these a tab would run out
// of memory, so the page says so instead of trying.
const LIMIT_FILE_BYTES = 256 * 1024 * 1024;
// The sound as 16-bit samples at the rate and channels asked for: 128 MiB is
// about 12 minutes of CD-quality stereo.
const LIMIT_SOUND_BYTES = 128 * 1024 * 1024;

function megabytes(bytes) {
  return (bytes / (1024 * 1024)).toFixed(0) + ' MB';
}

// The reason a file cannot be taken on, or '' when it can. `facts` may be
// missing (the file is not read yet); rate and channels are the ones asked for,
// 0 to keep the file's.
function tooLarge(fileBytes, facts, rate, channels) {
  if (fileBytes > LIMIT_FILE_BYTES) {
    return 'is ' + megabytes(fileBytes) + ', more than the ' + megabytes(LIMIT_FILE_BYTES) +
           ' this page takes on (the browser would run out of memory): use quendrel-cli for it';
  }
  if (facts && !facts.error) {
    const outRate = rate || facts.rate;
    const outChannels = channels || facts.channels;
    const soundBytes = facts.seconds * outRate * outChannels * 2;
    if (soundBytes > LIMIT_SOUND_BYTES) {
      return 'makes ' + megabytes(soundBytes) + ' of 16-bit samples, more than the ' +
             megabytes(LIMIT_SOUND_BYTES) + ' this page takes on (the browser would run out of memory): ' +
             'use quendrel-cli for it';
    }
  }
  return '';
}

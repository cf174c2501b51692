// The engine's API for the page (appended to the module by --post-js): the
// CLI itself, run on files in Emscripten's MEMFS, and what the page shows of
// a file and of a preview. Everything here only carries values between
// JavaScript and the C++ exports of engine.cpp.

// The CLI's standard output and error, byte for byte: collected while runCli
// runs; anything written outside it goes to print/printErr a line at a time.
// Set here, before the runtime starts, so the file system makes its
// /dev/stdout and /dev/stderr from them.
var quendrelCaptured = null;
function quendrelStream(which, show) {
  var line = [];
  return function (byte) {
    if (byte === null || byte === undefined) return;
    if (quendrelCaptured) {
      quendrelCaptured[which].push(byte);
    } else if (byte === 10) {
      show(quendrelText(line));
      line = [];
    } else {
      line.push(byte);
    }
  };
}
function quendrelText(bytes) {
  return new TextDecoder().decode(new Uint8Array(bytes));
}
Module['stdout'] = quendrelStream('stdout', function (text) { out(text); });
Module['stderr'] = quendrelStream('stderr', function (text) { err(text); });

// Strings in the module's memory for the length of one call.
function quendrelWithStrings(strings, use) {
  var pointers = strings.map(function (text) {
    var size = lengthBytesUTF8(text) + 1;
    var pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
  });
  try {
    return use(pointers);
  } finally {
    // After an abort the module runs nothing more: the page makes a new one.
    if (!ABORT) pointers.forEach(function (pointer) { _free(pointer); });
  }
}

// runCli(args, onProgress) -> {status, stdout, stderr}: quendrel-cli run with
// `args` (without the program's name) in the current folder of FS.
// onProgress(fraction), if given, gets 0..1 from the CLI's progress display.
// Throws when the module aborts (out of memory).
Module['runCli'] = function (args, onProgress) {
  if (FS.init.initialized && !quendrelStreamsReady()) {
    throw new Error('quendrel-engine: standard output was set up before engine_api.js could collect it');
  }
  return quendrelWithStrings(args, function (pointers) {
    var argv = _malloc(4 * Math.max(pointers.length, 1));
    var status;
    quendrelCaptured = {stdout: [], stderr: []};
    Module['quendrelProgress'] = onProgress || null;
    var captured = quendrelCaptured;
    try {
      pointers.forEach(function (pointer, i) { HEAPU32[(argv >> 2) + i] = pointer; });
      status = _quendrel_engine_run_cli(pointers.length, argv);
    } finally {
      quendrelCaptured = null;
      Module['quendrelProgress'] = null;
      if (!ABORT) _free(argv);
    }
    return {status: status, stdout: quendrelText(captured.stdout), stderr: quendrelText(captured.stderr)};
  });
};
function quendrelStreamsReady() {
  return FS.isChrdev(FS.stat('/dev/stdout').mode) && !FS.isLink(FS.lstat('/dev/stdout').mode);
}

// facts(name) -> {rate, channels, bits, format, frames, seconds}, or {error}
// with the CLI's own line for a file it cannot read.
Module['facts'] = function (name) {
  return quendrelWithStrings([name], function (pointers) {
    Module['quendrelFacts'] = null;
    _quendrel_engine_facts(pointers[0]);
    var facts = Module['quendrelFacts'];
    Module['quendrelFacts'] = null;
    return facts;
  });
};

// snr(original, rate, channels, preview) -> dB: the 16-bit preview WAV
// against the original decoded and made `rate` Hz and `channels` channels in
// floating point by the conversion's own reader and resampler (no
// quantisation, no dither). Infinity where they are equal; NaN where either
// cannot be read or they do not match.
Module['snr'] = function (original, rate, channels, preview) {
  return quendrelWithStrings([original, preview], function (pointers) {
    return _quendrel_engine_snr(pointers[0], rate, channels, pointers[1]);
  });
};

// The CLI's version ("1.0.0.1"), as quendrel-cli --version says it.
Object.defineProperty(Module, 'version', {
  enumerable: true,
  get: function () { return UTF8ToString(_quendrel_engine_version()); }
});

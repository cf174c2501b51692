// The page's engine (build/web/web/quendrel-engine.js) through its JavaScript
// API, under Node: runCli must give what the Linux quendrel-cli gives for the
// same arguments on the same files (its outputs, messages and status), facts
// what sox's soxi reads, snr what the rules of quantisation say.
//
// QUENDREL_ENGINE: the engine; QUENDREL_NATIVE_CLI: the Linux quendrel-cli
// (the native preset's), without which the comparisons are skipped.
// Prints "ok NAME", "FAIL NAME: why" or "SKIP NAME: why" for each case, then
// "N passed, N failed, N skipped".

'use strict';
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const nativeCli = process.env.QUENDREL_NATIVE_CLI;
const haveNative = Boolean(nativeCli) && fs.existsSync(nativeCli);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quendrel-engine-'));

function run(program, args, options = {}) {
  return childProcess.spawnSync(program, args, {cwd: work, encoding: 'buffer', ...options});
}

// The sounds, made by sox here: a second of a 440 Hz sine.
function sox(name, ...format) {
  const made = run('sox', ['-n', ...format, name, 'synth', '1', 'sine', '440']);
  return made.status === 0 ? null : 'sox cannot write ' + name + ': ' + made.stderr.toString().trim();
}
const soxProblems = {
  'tone.wav': sox('tone.wav', '-r', '22050', '-b', '16', '-c', '2'),
  'tone.flac': sox('tone.flac', '-r', '44100', '-b', '24', '-c', '1'),
  'tone.mp3': sox('tone.mp3', '-r', '44100', '-c', '1'),
  'sine.wav': sox('sine.wav', '-r', '8000', '-b', '16', '-c', '1'),
};
fs.writeFileSync(path.join(work, 'garbage.wav'), 'RIFF, but not really a sound');

function soxi(option, name) {
  return Number(run('soxi', [option, name]).stdout.toString().trim());
}

function sndfileFrames(name) {
  return Number(/^Frames\s*:\s*(\d+)/m.exec(run('sndfile-info', [name]).stdout.toString())[1]);
}

// The engine's view of the same files: MEMFS's /work, as the page has it.
async function startEngine() {
  const engine = await require(process.env.QUENDREL_ENGINE)({print() {}, printErr() {}});
  engine.FS.mkdir('/work');
  for (const name of fs.readdirSync(work)) engine.FS.writeFile('/work/' + name, fs.readFileSync(path.join(work, name)));
  engine.FS.chdir('/work');
  return engine;
}

// runCli against the native CLI: the same status and messages, and every
// output file byte for byte.
function sameAsNative(engine, args, outputs, onProgress) {
  if (!haveNative) return 'no native quendrel-cli at ' + nativeCli + ' (the native preset builds it)';
  const native = run(nativeCli, args);
  const web = engine.runCli(args, onProgress);
  assert.equal(web.status, native.status, 'exit status; stderr: ' + web.stderr);
  assert.equal(web.stdout, native.stdout.toString(), 'standard output');
  assert.equal(web.stderr, native.stderr.toString(), 'standard error');
  for (const output of outputs) {
    assert.deepEqual(Buffer.from(engine.FS.readFile(output)), fs.readFileSync(path.join(work, output)), output);
  }
  return null;
}

function needs(engine, ...sounds) {
  for (const sound of sounds) if (soxProblems[sound]) return soxProblems[sound];
  if (engine.facts('tone.wav').error) return 'this engine was built without conversion';
  return null;
}

const cases = [
  ['the version', (e) => sameAsNative(e, ['--version'], [])],
  ['a usage error (status 2)', (e) => sameAsNative(e, ['--rate'], [])],
  ['a firmware header', (e) => soxProblems['tone.wav'] || sameAsNative(e, ['--firmware', 'tone.wav'], ['tone.wav.h'])],
  ['a classic header to standard output', (e) => soxProblems['tone.wav'] || sameAsNative(e, ['-o', '-', 'tone.wav'], [])],
  ['a conversion with both previews', (e) => needs(e, 'tone.flac') || sameAsNative(e,
    ['--firmware', '--sample', 'ima-adpcm', '--rate', '16000', '--channels', '1', '-o', 'flac.h',
     '--preview', 'flac-preview.wav', '--preview-avr', 'flac-avr.wav', 'tone.flac'],
    ['flac.h', 'flac-preview.wav', 'flac-avr.wav'])],
  ['an unreadable file, converted', (e) => needs(e) || sameAsNative(e, ['--firmware', '--sample', 's16', 'garbage.wav'], [])],
  ['an unreadable file, its facts', (e) => {
    if (needs(e) || !haveNative) return needs(e) || 'no native quendrel-cli';
    assert.deepEqual(e.facts('garbage.wav'), {error: run(nativeCli, ['--firmware', '--sample', 's16', 'garbage.wav']).stderr.toString()});
    return null;
  }],
  ...[['tone.wav', 'WAV, 16-bit PCM', 16], ['tone.flac', 'FLAC, 24-bit', 24], ['tone.mp3', 'MP3', 24]].map(([name, format, bits]) =>
    ['the facts of ' + name, (e) => {
      if (needs(e, name)) return needs(e, name);
      // An MP3's length before it is decoded is libsndfile's reckoning from
      // its frames, which sox's decoder (gapless) does not share: Debian's
      // libsndfile, through sndfile-info, says it for MP3.
      const rate = soxi('-r', name);
      const frames = name.endsWith('.mp3') ? sndfileFrames(name) : soxi('-s', name);
      assert.deepEqual(e.facts(name), {rate, channels: soxi('-c', name), bits, format, frames, seconds: frames / rate});
      return null;
    }]),
  ['the SNR of a u8 conversion of a sine', (e) => {
    if (needs(e, 'sine.wav')) return needs(e, 'sine.wav');
    assert.equal(e.runCli(['--firmware', '--sample', 'u8', '--preview', 'u8.wav', 'sine.wav']).status, 0);
    // 6.02 dB a bit and 1.76 for a full-scale sine, less what its peak is
    // below full scale (sox's synth leaves headroom); TPDF dither triples the
    // noise's power (4.77 dB less).
    const snr = e.snr('sine.wav', 8000, 1, 'u8.wav');
    const peak = Number(/Maximum amplitude:\s*([0-9.]+)/.exec(run('sox', ['sine.wav', '-n', 'stat']).stderr.toString())[1]);
    const quantised = 6.02 * 8 + 1.76 + 20 * Math.log10(peak), dithered = quantised - 10 * Math.log10(3);
    assert.ok(snr > dithered - 1 && snr < quantised + 0.5, 'SNR ' + snr + ' dB, expected about ' + dithered.toFixed(1));
    assert.equal(e.snr('sine.wav', 8000, 1, 'sine.wav'), Infinity);
    return null;
  }],
  ['a second firmware header in the same module, its progress from 0 to 1', (e) => {
    const fractions = [];
    const skipped = soxProblems['tone.wav'] ||
      sameAsNative(e, ['--firmware', '-o', 'again.h', 'tone.wav'], ['again.h'], (f) => fractions.push(f));
    if (skipped) return skipped;
    assert.equal(fractions[0], 0);
    assert.equal(fractions[fractions.length - 1], 1);
    assert.ok(fractions.every((f, i) => i === 0 || f >= fractions[i - 1]), 'progress went back: ' + fractions);
    return null;
  }],
];

(async () => {
  const engine = await startEngine();
  const count = {passed: 0, failed: 0, skipped: 0};
  for (const [name, check] of cases) {
    try {
      const skipped = check(engine);
      if (skipped) {
        console.log('SKIP ' + name + ': ' + skipped);
        count.skipped++;
      } else {
        console.log('ok ' + name);
        count.passed++;
      }
    } catch (error) {
      console.log('FAIL ' + name + ': ' + error.message);
      count.failed++;
    }
  }
  fs.rmSync(work, {recursive: true, force: true});
  console.log(`${count.passed} passed, ${count.failed} failed, ${count.skipped} skipped`);
  process.exitCode = count.failed ? 1 : 0;
})();

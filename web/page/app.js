'use strict';
// The page's wiring: files in, the Options panel, the previews drawn and
// played, the downloads and the Compare table. Everything the converter does
// is the CLI's own, run by the engine (engine_client.js); this only asks.

const COMPARED_SAMPLES = ['u8', 's16', 'ulaw', 'alaw', 'ima-adpcm', 'qoa'];
// The engine's own outputs that are not the user's files, apart from them.
const SCRATCH = '.page/';

const byId = id => document.getElementById(id);
const engine = new EngineClient(byId('quendrel-engine').textContent, byId('quendrel-engine-worker').textContent);
const sounds = new Map();  // file name -> {facts, size, original (16-bit WAV bytes), samples}
let previews = {key: '', chip: null, avr: null, avrError: ''};
let updateTimer = 0;
let updating = Promise.resolve();
let player = null;

function stem(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

// ---- Messages -------------------------------------------------------------

function showAlert(container, text) {
  const line = document.createElement('p');
  line.setAttribute('role', 'alert');
  line.className = 'alert';
  line.textContent = text.trim();
  container.append(line);
  return line;
}

function setMessage(id, text) {
  const element = byId(id);
  element.textContent = text.trim();
  element.hidden = text.trim() === '';
}

// A module that aborted (out of memory) was replaced by a fresh one: said
// for the file it was working on.
function crashMessage(name, error) {
  return name + ': the converter ran out of memory (' + error.message + ') and was started afresh; ' +
         'this file is too large for the browser: use quendrel-cli for it';
}

async function withProgress(label, work) {
  const bar = byId('progress');
  byId('progress-label').textContent = label;
  bar.value = 0;
  byId('progress-box').hidden = false;
  try {
    return await work(fraction => { bar.value = fraction; });
  } finally {
    byId('progress-box').hidden = true;
  }
}

// ---- Opening files --------------------------------------------------------

function factsText(facts, size) {
  const channels = facts.channels === 1 ? '1 channel' : facts.channels + ' channels';
  return [facts.format, facts.rate + ' Hz', channels, facts.bits + ' bits', facts.frames + ' frames',
          facts.seconds.toFixed(3) + ' s', size.toLocaleString('en-US') + ' bytes'].join(', ');
}

async function openFile(file) {
  const item = document.createElement('li');
  const title = document.createElement('strong');
  title.textContent = file.name;
  item.append(title);
  byId('file-list').append(item);
  const refused = fileTooLarge(file.size);
  if (refused) {
    showAlert(item, file.name + ': ' + refused);
    return;
  }
  try {
    await engine.put(file.name, await file.arrayBuffer());
    const facts = await engine.facts(file.name);
    if (facts.error) {
      showAlert(item, facts.error);
      await engine.forget(file.name);
      return;
    }
    const line = document.createElement('span');
    line.className = 'facts';
    line.textContent = factsText(facts, file.size);
    item.append(' ', line);
    sounds.set(file.name, {facts, size: file.size, original: null, samples: null, item});
  } catch (error) {
    showAlert(item, error instanceof EngineCrash ? crashMessage(file.name, error) : file.name + ': ' + error.message);
  }
}

async function openFiles(fileList) {
  for (const file of fileList) {
    for (const old of byId('file-list').querySelectorAll('li')) {
      if (old.firstChild.textContent === file.name) {
        old.remove();
      }
    }
    sounds.delete(file.name);
    await openFile(file);
  }
  const chooser = byId('option-sound');
  const chosen = chooser.value;
  chooser.replaceChildren(...[...sounds.keys()].map(name => new Option(name, name)));
  if (sounds.has(chosen)) {
    chooser.value = chosen;
  } else if (fileList.length && sounds.has(fileList[fileList.length - 1].name)) {
    chooser.value = fileList[fileList.length - 1].name;
  }
  byId('no-sound').hidden = sounds.size > 0;
  scheduleUpdate(0);
}

// ---- The options and their command line -----------------------------------

function chosenName() {
  return byId('option-sound').value;
}

// The files the header holds: every sound with a Table name, else the chosen one.
function headerFiles(options) {
  return options.table !== '' ? [...sounds.keys()] : [chosenName()];
}

function showCommand() {
  const options = readOptions(byId('options'));
  const several = options.table !== '' && sounds.size > 1;
  byId('option-name').disabled = several;
  const files = sounds.size ? headerFiles(options) : ['FILE.wav'];
  byId('command').textContent = commandLine(firmwareArgs(options, files));
  return options;
}

function scheduleUpdate(delay = 300) {
  showCommand();
  clearTimeout(updateTimer);
  updateTimer = setTimeout(settle, delay);
}

// The previews of the options as they are now: an update still waiting for
// its delay runs at once (a button pressed right after typing gets its
// result).
function settle() {
  if (updateTimer) {
    clearTimeout(updateTimer);
    updateTimer = 0;
    updating = updating.then(updatePreviews);
  }
  return updating;
}

// ---- Previews: what the chip plays ----------------------------------------

function previewArgs(options, name, flag, path) {
  return ['--firmware', ...conversionArgs(options, options.sample), ...headerArgs(options, 1),
          '-o', SCRATCH + 'preview.h', flag, path, '--', name];
}

function numberOrKeep(text) {
  return text === '' || text === 'keep' ? 0 : Number(text);
}

// The page's limits (limits.js) for a header of `names` in `samples`, with
// the options' rate and channels: the reason it is refused, or ''.
function tooLargeFor(names, options, samples) {
  const refused = headersTooLarge(names.map(name => sounds.get(name)), samples, numberOrKeep(options.rate),
                                  numberOrKeep(options.channels), options.wholeFile);
  return refused && names.join(', ') + ': ' + refused;
}

// The original as the engine decodes it, 16-bit at its own rate: every
// format plays and draws the same way.
async function originalOf(name) {
  const sound = sounds.get(name);
  if (!sound.original) {
    const path = SCRATCH + 'original.wav';
    const run = await engine.runCli(['--firmware', '--sample', 's16', '-o', SCRATCH + 'original.h',
                                     '--preview', path, '--', name]);
    const [bytes] = await engine.read([path]);
    await engine.remove([path, SCRATCH + 'original.h']);
    if (run.status !== 0 || !bytes) {
      throw new Error(run.stderr || name + ': cannot be decoded');
    }
    sound.original = bytes;
    sound.samples = previewSamples(bytes);
  }
  return sound;
}

async function runPreview(options, name, flag, path, onProgress) {
  const run = await engine.runCli(previewArgs(options, name, flag, path), onProgress);
  const [bytes] = await engine.read([path]);
  await engine.remove([path, SCRATCH + 'preview.h']);
  return {run, bytes: run.status === 0 ? bytes : null};
}

function setPlayable(ready) {
  byId('play-original').disabled = !ready.original;
  byId('play-preview').disabled = !ready.chip;
  byId('download-preview').disabled = !ready.chip;
  byId('play-avr').disabled = !ready.avr;
  byId('download-avr').disabled = !ready.avr;
  byId('download-header').disabled = !ready.header;
  byId('compare').disabled = !ready.header;
}

async function updatePreviews() {
  const options = showCommand();
  const name = chosenName();
  setMessage('usage-error', '');
  setMessage('conversion-error', '');
  setMessage('avr-message', '');
  if (!sounds.has(name)) {
    setPlayable({});
    return;
  }
  const sound = sounds.get(name);
  const refused = tooLargeFor([name], options, [options.sample]);
  if (refused) {
    setPlayable({});
    setMessage('conversion-error', refused);
    return;
  }
  const key = JSON.stringify([name, options]);
  if (previews.key === key) {
    setPlayable({original: true, header: true, chip: previews.chip, avr: previews.avr});
    return;
  }
  setPlayable({});
  byId('status').textContent = 'Converting ' + name + '\u2026';
  try {
    await withProgress('Converting ' + name, async onProgress => {
      await originalOf(name);
      drawWaveform(byId('original-wave'), sound.samples, '#2458a6');
      const chip = await runPreview(options, name, '--preview', stem(name) + '-chip.wav', onProgress);
      if (chip.run.status === 2) {
        setMessage('usage-error', chip.run.stderr);
        drawWaveform(byId('preview-wave'), new Float32Array(0), '#b0431e');
        return;
      }
      if (!chip.bytes) {
        setMessage('conversion-error', chip.run.stderr);
        drawWaveform(byId('preview-wave'), new Float32Array(0), '#b0431e');
        setPlayable({original: true});
        return;
      }
      drawWaveform(byId('preview-wave'), previewSamples(chip.bytes), '#b0431e');
      setMessage('conversion-warning', chip.run.stderr);
      const avr = await runPreview(options, name, '--preview-avr', stem(name) + '-avr.wav', null);
      if (!avr.bytes) {
        setMessage('avr-message', avr.run.stderr);
      }
      previews = {key, chip: chip.bytes, avr: avr.bytes};
      setPlayable({original: true, header: true, chip: true, avr: !!avr.bytes});
    });
    byId('status').textContent = 'Ready: ' + name;
  } catch (error) {
    previews = {key: ''};
    setPlayable({});
    setMessage('conversion-error', error instanceof EngineCrash ? crashMessage(name, error) : error.message);
    byId('status').textContent = '';
  }
}

// ---- Playing ---------------------------------------------------------------

async function play(bytes) {
  if (player) {
    player.source.stop();
    player = null;
  }
  const context = window.quendrelAudio || (window.quendrelAudio = new AudioContext());
  await context.resume();
  const buffer = await context.decodeAudioData(bytes.slice().buffer);
  const source = context.createBufferSource();
  source.buffer = buffer;
  source.connect(context.destination);
  source.start();
  player = {source};
}

async function playButton(id, bytes) {
  try {
    await play(bytes);
  } catch (error) {
    // The browser's player refused the WAV (its rate or format).
    setMessage(id === 'play-avr' ? 'avr-message' : 'conversion-error', 'This browser cannot play it: ' + error.message);
    byId(id).disabled = true;
  }
}

// ---- Downloads -------------------------------------------------------------

function download(name, bytes, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], {type}));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

async function downloadHeader() {
  const options = showCommand();
  const files = headerFiles(options);
  setMessage('usage-error', '');
  setMessage('conversion-error', '');
  const refused = tooLargeFor(files, options, [options.sample]);
  if (refused) {
    setMessage('conversion-error', refused);
    return;
  }
  try {
    await withProgress('Writing the header', async onProgress => {
      const output = headerFileName(options, files);
      const run = await engine.runCli(firmwareArgs(options, files), onProgress);
      const [bytes] = await engine.read([output]);
      await engine.remove([output]);
      if (run.status === 2) {
        setMessage('usage-error', run.stderr);
      } else if (run.status !== 0 || !bytes) {
        setMessage('conversion-error', run.stderr);
      } else {
        download(output, bytes, 'text/x-c');
      }
    });
  } catch (error) {
    setMessage('conversion-error', error instanceof EngineCrash ? crashMessage(files.join(', '), error) : error.message);
  }
}

// ---- Compare ---------------------------------------------------------------

function formatSeconds(seconds) {
  return seconds >= 100 ? seconds.toFixed(0) + ' s' : seconds.toFixed(1) + ' s';
}

async function compareRow(options, name, sound, sample, onProgress) {
  const args = ['--firmware', '--sample', sample];
  if (options.rate !== '') args.push('--rate', options.rate);
  if (options.channels !== 'keep') args.push('--channels', options.channels);
  if (sample === 'ima-adpcm' && options.blockAlign !== '') args.push('--block-align', options.blockAlign);
  if (!options.dither) args.push('--no-dither');
  const header = SCRATCH + 'compare.h';
  const wav = SCRATCH + 'compare.wav';
  const run = await engine.runCli([...args, '-o', header, '--preview', wav, '--', name], onProgress);
  const [text] = await engine.read([header]);
  if (run.status !== 0 || !text) {
    await engine.remove([header, wav]);
    return {sample, error: run.stderr.trim()};
  }
  const length = Number(/_LENGTH (\d+)u/.exec(new TextDecoder().decode(text))[1]);
  const rate = numberOrKeep(options.rate) || sound.facts.rate;
  const channels = numberOrKeep(options.channels) || sound.facts.channels;
  const snr = await engine.snr(name, rate, channels, wav);
  await engine.remove([header, wav]);
  return {sample, length, snr};
}

async function compare() {
  const options = showCommand();
  const name = chosenName();
  const sound = sounds.get(name);
  const body = byId('compare-rows');
  body.replaceChildren();
  const refused = tooLargeFor([name], options, COMPARED_SAMPLES);
  if (refused) {
    setMessage('conversion-error', refused);
    return;
  }
  const channels = options.channels === 'keep' ? sound.facts.channels : Number(options.channels);
  byId('compare-caption').textContent = name + ' at ' + (options.rate || sound.facts.rate) + ' Hz, ' +
      (channels === 1 ? '1 channel' : channels + ' channels');
  try {
    await withProgress('Comparing formats', async onProgress => {
      for (const [index, sample] of COMPARED_SAMPLES.entries()) {
        const row = await compareRow(options, name, sound, sample,
                                     fraction => onProgress((index + fraction) / COMPARED_SAMPLES.length));
        const cells = [sample];
        if (row.error) {
          cells.push(row.error);
        } else {
          const perSecond = row.length / sound.facts.seconds;
          cells.push(row.length.toLocaleString('en-US'),
                     row.snr === Infinity ? 'exact' : row.snr.toFixed(1) + ' dB',
                     ...BOARD_BUDGETS.map(budget => formatSeconds(budget.bytes / perSecond)));
        }
        const tr = document.createElement('tr');
        for (const [column, text] of cells.entries()) {
          const cell = document.createElement(column === 0 ? 'th' : 'td');
          if (column === 0) cell.scope = 'row';
          if (row.error && column === 1) cell.colSpan = 2 + BOARD_BUDGETS.length;
          cell.textContent = text;
          tr.append(cell);
        }
        body.append(tr);
      }
    });
  } catch (error) {
    setMessage('conversion-error', error instanceof EngineCrash ? crashMessage(name, error) : error.message);
  }
}

// ---- Set-up ----------------------------------------------------------------

function showBudgets() {
  const list = byId('budgets');
  for (const budget of BOARD_BUDGETS) {
    const item = document.createElement('li');
    const size = budget.bytes >= 1e6 ? (budget.bytes / 1e6).toFixed(1) + ' MB' : (budget.bytes / 1000).toFixed(1) + ' KB';
    item.textContent = budget.board + ': about ' + size + ' for sounds (' +
                       budget.why + ').';
    list.append(item);
  }
  byId('limits').textContent = limitsText();
}

function wire() {
  byId('files').addEventListener('change', event => openFiles([...event.target.files]));
  const zone = byId('drop-zone');
  document.addEventListener('dragover', event => {
    event.preventDefault();
    zone.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => zone.classList.remove('dragging'));
  document.addEventListener('drop', event => {
    event.preventDefault();
    zone.classList.remove('dragging');
    openFiles([...event.dataTransfer.files]);
  });
  byId('options').addEventListener('input', () => scheduleUpdate());
  byId('options').addEventListener('change', () => scheduleUpdate());
  byId('options').addEventListener('submit', event => event.preventDefault());
  byId('copy').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(byId('command').textContent);
      byId('copy-status').textContent = 'Copied.';
    } catch (error) {
      // No clipboard (a file:// page may not have one): select the text instead.
      getSelection().selectAllChildren(byId('command'));
      byId('copy-status').textContent = 'Selected: press Ctrl+C to copy.';
    }
  });
  byId('play-original').addEventListener('click', async () => {
    await settle();
    playButton('play-original', sounds.get(chosenName()).original);
  });
  byId('play-preview').addEventListener('click', async () => {
    await settle();
    playButton('play-preview', previews.chip);
  });
  byId('play-avr').addEventListener('click', async () => {
    await settle();
    playButton('play-avr', previews.avr);
  });
  byId('download-header').addEventListener('click', async () => {
    await settle();
    downloadHeader();
  });
  byId('download-preview').addEventListener('click', async () => {
    await settle();
    if (previews.chip) {
      download(stem(chosenName()) + '-chip.wav', previews.chip, 'audio/wav');
    }
  });
  byId('download-avr').addEventListener('click', async () => {
    await settle();
    if (previews.avr) {
      download(stem(chosenName()) + '-avr.wav', previews.avr, 'audio/wav');
    }
  });
  byId('compare').addEventListener('click', async () => {
    await settle();
    compare();
  });
}

showBudgets();
wire();
showCommand();
setPlayable({});
engine.ready.then(version => {
  byId('version').textContent = 'quendrel-cli ' + version;
  byId('status').textContent = 'Ready: open a sound.';
}, error => {
  byId('status').textContent = 'The converter could not be started: ' + error.message;
});

'use strict';
// The engine's side of the page: this text follows the engine's own in the
// Worker's blob, so QuendrelEngine is defined here. The page asks, this runs
// the CLI compiled to WebAssembly on the files it was given, in /work, and
// answers; a conversion's progress goes back as it comes. An abort of the
// module (out of memory) is answered as `crashed`: the page then ends this
// Worker and starts a fresh one.
let engine = null;
const WORK = '/work';

function answer(id, result, transfer) {
  postMessage(Object.assign({id}, result), transfer || []);
}

function readOrNull(path) {
  try {
    return engine.FS.readFile(path);
  } catch (error) {
    return null;
  }
}

const OPERATIONS = {
  async start() {
    engine = await QuendrelEngine({print() {}, printErr() {}});
    engine.FS.mkdir(WORK);
    engine.FS.chdir(WORK);
    // The page's own outputs (the previews it draws, the Compare runs), apart from the user's files.
    engine.FS.mkdir('.page');
    return {version: engine.version};
  },
  put({name, bytes}) {
    engine.FS.writeFile(name, new Uint8Array(bytes));
    return {};
  },
  facts({name}) {
    return {facts: engine.facts(name)};
  },
  run({id, args}) {
    let shown = -1;
    const result = engine.runCli(args, fraction => {
      // A message a percent is plenty for a progress bar.
      const percent = Math.floor(fraction * 100);
      if (percent !== shown) {
        shown = percent;
        postMessage({id, progress: fraction});
      }
    });
    return {status: result.status, stdout: result.stdout, stderr: result.stderr};
  },
  read({paths}) {
    const files = paths.map(readOrNull);
    return {files, transfer: files.filter(Boolean).map(file => file.buffer)};
  },
  remove({paths}) {
    for (const path of paths) {
      try {
        engine.FS.unlink(path);
      } catch (error) {
        // Not made (the run failed before it): nothing to remove.
      }
    }
    return {};
  },
  snr({original, rate, channels, preview}) {
    return {snr: engine.snr(original, rate, channels, preview)};
  },
};

onmessage = async event => {
  const request = event.data;
  try {
    const result = await OPERATIONS[request.op](request);
    const transfer = result.transfer;
    delete result.transfer;
    answer(request.id, result, transfer);
  } catch (error) {
    answer(request.id, {crashed: String(error && error.message || error)});
  }
};

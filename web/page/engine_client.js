'use strict';
// The page's side of the engine: one Worker made from a blob: URL of the
// engine's text (inlined in the page, so it works from file:// with no
// request), asked by promises. When the module aborts (out of memory), the
// Worker is ended and a fresh one started with the files put back, and the
// caller gets an EngineCrash to say so.
class EngineCrash extends Error {}

class EngineClient {
  constructor(engineText, workerText) {
    this.url = URL.createObjectURL(new Blob([engineText, '\n', workerText], {type: 'text/javascript'}));
    this.files = new Map();  // name -> ArrayBuffer, to put back into a fresh module
    this.pending = new Map();
    this.nextId = 1;
    this.ready = this.startWorker();
  }

  startWorker() {
    this.worker = new Worker(this.url);
    this.worker.onmessage = event => this.received(event.data);
    this.worker.onerror = event => {
      event.preventDefault();
      this.failAll(new EngineCrash(event.message || 'the engine stopped'));
    };
    return this.call('start').then(async answer => {
      this.version = answer.version;
      for (const [name, bytes] of this.files) {
        await this.call('put', {name, bytes: bytes.slice(0)});
      }
      return answer.version;
    });
  }

  received(message) {
    const waiting = this.pending.get(message.id);
    if (!waiting) {
      return;
    }
    if ('progress' in message) {
      if (waiting.onProgress) {
        waiting.onProgress(message.progress);
      }
      return;
    }
    this.pending.delete(message.id);
    if (message.crashed !== undefined) {
      waiting.reject(new EngineCrash(message.crashed));
    } else {
      waiting.resolve(message);
    }
  }

  failAll(error) {
    const waiting = [...this.pending.values()];
    this.pending.clear();
    for (const entry of waiting) {
      entry.reject(error);
    }
  }

  call(op, fields = {}, onProgress = null, transfer = []) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, {resolve, reject, onProgress});
      this.worker.postMessage(Object.assign({id, op}, fields), transfer);
    });
  }

  // Runs `op` once the engine is up; after an abort, starts a fresh module
  // (its files put back) before the EngineCrash goes on to the caller.
  async ask(op, fields, onProgress, transfer) {
    await this.ready;
    try {
      return await this.call(op, fields, onProgress, transfer);
    } catch (error) {
      if (error instanceof EngineCrash) {
        this.worker.terminate();
        this.failAll(error);
        this.ready = this.startWorker();
        await this.ready;
      }
      throw error;
    }
  }

  async put(name, bytes) {
    this.files.set(name, bytes);
    await this.ask('put', {name, bytes: bytes.slice(0)});
  }

  async forget(name) {
    this.files.delete(name);
    await this.ask('remove', {paths: [name]});
  }

  async facts(name) {
    return (await this.ask('facts', {name})).facts;
  }

  async runCli(args, onProgress) {
    return this.ask('run', {args}, onProgress);
  }

  async read(paths) {
    return (await this.ask('read', {paths})).files;
  }

  async remove(paths) {
    await this.ask('remove', {paths});
  }

  async snr(original, rate, channels, preview) {
    return (await this.ask('snr', {original, rate, channels, preview})).snr;
  }
}

// qoa-format (npm) as a command, the reference the QOA decoder is held to.
//
//   node qoa_format.mjs encode IN.raw CHANNELS RATE OUT.qoa   (16-bit LE interleaved in)
//   node qoa_format.mjs decode IN.qoa OUT.raw                 (16-bit LE interleaved out)
//
// NODE_PATH names the node_modules folder that holds qoa-format.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const modules = process.env.QOA_FORMAT_MODULES;
const { encode, decode } = await import(pathToFileURL(join(modules, "qoa-format", "index.js")).href);
const [, , command, ...args] = process.argv;

if (command === "encode") {
  const [input, channelsText, rateText, output] = args;
  const channels = Number(channelsText);
  const raw = readFileSync(input);
  const frames = raw.length / 2 / channels;
  const channelData = [];
  for (let c = 0; c < channels; c++) {
    const data = new Float32Array(frames);
    for (let i = 0; i < frames; i++) data[i] = raw.readInt16LE((i * channels + c) * 2) / 32768;
    channelData.push(data);
  }
  writeFileSync(output, encode({ sampleRate: Number(rateText), channelData }));
} else if (command === "decode") {
  const [input, output] = args;
  const audio = decode(new Uint8Array(readFileSync(input)));
  const channels = audio.channelData.length;
  const frames = audio.samples;
  const raw = Buffer.alloc(frames * channels * 2);
  for (let c = 0; c < channels; c++) {
    const data = audio.channelData[c];
    for (let i = 0; i < frames; i++) {
      // It divides negative samples by 32768 and the others by 32767.
      const f = data[i];
      const sample = f < 0 ? Math.round(f * 32768) : Math.round(f * 32767);
      raw.writeInt16LE(sample, (i * channels + c) * 2);
    }
  }
  writeFileSync(output, raw);
} else {
  console.error("usage: qoa_format.mjs encode|decode ...");
  process.exit(64);
}

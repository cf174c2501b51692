// The npm package qoa-format as a command, for the tests:
//   node qoa_tool.mjs decode IN.qoa OUT.raw        16-bit little-endian, interleaved
//   node qoa_tool.mjs encode IN.raw CHANNELS RATE OUT.qoa
// qoa-format works in floats: it gives a negative sample as n / 32768 and a
// positive one as n / 32767, and is given them the same way here.
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

const require = createRequire(pathToFileURL(process.env.QOA_FORMAT_PREFIX + "/"));
const { encode, decode } = await import(pathToFileURL(require.resolve("qoa-format")));

const [command, ...rest] = process.argv.slice(2);
if (command === "decode") {
  const audio = decode(readFileSync(rest[0]));
  const out = new Int16Array(audio.samples * audio.channels);
  for (let c = 0; c < audio.channels; ++c) {
    const data = audio.channelData[c];
    for (let i = 0; i < audio.samples; ++i) {
      const v = data[i];
      out[i * audio.channels + c] = Math.round(v < 0 ? v * 32768 : v * 32767);
    }
  }
  writeFileSync(rest[1], Buffer.from(out.buffer));
  process.stdout.write(JSON.stringify({ channels: audio.channels, sampleRate: audio.sampleRate, samples: audio.samples }));
} else if (command === "encode") {
  const raw = readFileSync(rest[0]);
  const samples = new Int16Array(raw.buffer, raw.byteOffset, raw.length / 2);
  const channels = Number(rest[1]);
  const frames = samples.length / channels;
  const channelData = [];
  for (let c = 0; c < channels; ++c) {
    const data = new Float32Array(frames);
    for (let i = 0; i < frames; ++i) {
      const v = samples[i * channels + c];
      data[i] = v < 0 ? v / 32768 : v / 32767;
    }
    channelData.push(data);
  }
  writeFileSync(rest[3], encode({ channelData, sampleRate: Number(rest[2]) }));
} else {
  process.stderr.write("usage: qoa_tool.mjs decode IN OUT | encode IN CHANNELS RATE OUT\n");
  process.exit(2);
}

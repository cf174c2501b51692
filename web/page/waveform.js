'use strict';
// The previews' WAVs, which the CLI writes as canonical PCM (16-bit signed,
// or 8-bit unsigned for the AVR's), read for drawing: every sample as -1..1,
// the channels mixed.
function previewSamples(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let offset = 12;
  let channels = 1;
  let bits = 16;
  while (offset + 8 <= view.byteLength) {
    const id = String.fromCharCode(...bytes.subarray(offset, offset + 4));
    const size = view.getUint32(offset + 4, true);
    const body = offset + 8;
    if (id === 'fmt ') {
      channels = view.getUint16(body + 2, true);
      bits = view.getUint16(body + 14, true);
    } else if (id === 'data') {
      const width = bits / 8;
      const frames = Math.floor(Math.min(size, view.byteLength - body) / (width * channels));
      const mixed = new Float32Array(frames);
      for (let frame = 0; frame < frames; frame++) {
        let sum = 0;
        for (let channel = 0; channel < channels; channel++) {
          const at = body + (frame * channels + channel) * width;
          sum += bits === 8 ? (view.getUint8(at) - 128) / 128 : view.getInt16(at, true) / 32768;
        }
        mixed[frame] = sum / channels;
      }
      return mixed;
    }
    offset = body + size + (size & 1);
  }
  return new Float32Array(0);
}

// Draws the samples as a waveform filling the canvas: each column the least
// and greatest sample of its share, so a long sound keeps its peaks.
function drawWaveform(canvas, samples, colour) {
  const scale = window.devicePixelRatio || 1;
  const width = Math.round(canvas.clientWidth * scale) || canvas.width;
  const height = Math.round(canvas.clientHeight * scale) || canvas.height;
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  context.clearRect(0, 0, width, height);
  const middle = height / 2;
  context.fillStyle = '#d5dae1';
  context.fillRect(0, Math.floor(middle), width, 1);
  if (samples.length === 0) {
    return;
  }
  context.fillStyle = colour;
  for (let x = 0; x < width; x++) {
    const from = Math.floor(x * samples.length / width);
    const to = Math.max(from + 1, Math.floor((x + 1) * samples.length / width));
    let low = 1;
    let high = -1;
    for (let i = from; i < to && i < samples.length; i++) {
      low = Math.min(low, samples[i]);
      high = Math.max(high, samples[i]);
    }
    const top = middle - high * middle;
    const bottom = middle - low * middle;
    context.fillRect(x, top, 1, Math.max(1, bottom - top));
  }
}

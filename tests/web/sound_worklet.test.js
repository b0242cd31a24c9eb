// The page's sound worklet outside the browser: its source runs in a bare context
// that stands in for the AudioWorklet's global scope (the audio clock, the processor
// base class and its message port), and frames are handed to it, in messages or
// through the shared queue of a cross-origin isolated page, and played out.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const Source = fs.readFileSync(path.join(__dirname, '../../web/page/sound_worklet.js'), 'utf8');
const RingSize = 1 << 16;
const Block = 128;

const Transports = ['messages', 'a shared queue'];

// A shared queue as the page makes it: `slots` chunks of up to `slotFrames` frames.
function makeQueue(slots, slotFrames) {
  const shared = (Type, count) => new Type(new SharedArrayBuffer(count * Type.BYTES_PER_ELEMENT));
  return {
    counts: shared(Int32Array, 2),
    starts: shared(Float64Array, slots),
    lengths: shared(Int32Array, slots),
    samples: shared(Int16Array, slots * slotFrames * 2),
    slotFrames,
  };
}

// A fresh processor at audio frame `now`, with what it reports to the page; frames
// reach it by `transport`.
function startWorklet(now, transport = 'messages') {
  const scope = {
    currentFrame: now,
    reports: [],
    registerProcessor(name, processor) {
      scope.registered = processor;
    },
  };
  scope.AudioWorkletProcessor = class {
    constructor() {
      this.port = { postMessage: (message) => scope.reports.push(message) };
    }
  };
  scope.Atomics = Atomics;
  vm.runInNewContext(Source, scope);
  const processor = new scope.registered();
  const queue = transport === 'messages' ? null : makeQueue(4, 64);
  if (queue) processor.port.onmessage({ data: { queue } });
  return {
    scope,
    queue,
    // Interleaved stereo frames from audio frame `at` on, as the page sends them (one
    // chunk); through the queue they are taken at the next block.
    send(at, frames) {
      const samples = Int16Array.from(frames.flat());
      if (!queue) {
        processor.port.onmessage({ data: { at, samples } });
        return;
      }
      const written = Atomics.load(queue.counts, 0), slot = written & 3;
      queue.samples.set(samples, slot * queue.slotFrames * 2);
      queue.starts[slot] = at;
      queue.lengths[slot] = frames.length;
      Atomics.store(queue.counts, 0, written + 1);
      processor.drain();
    },
    // The next block, as the audio thread asks for it: its left and right channels.
    play() {
      const left = new Float32Array(Block), right = new Float32Array(Block);
      processor.process([], [[left, right]]);
      scope.currentFrame += Block;
      return { left, right };
    },
    processor,
  };
}

for (const transport of Transports) test(`each frame is played at the audio frame it was sent for, and only once (${transport})`, () => {
  const worklet = startWorklet(1024, transport);
  worklet.send(1024 + Block + 3, [[16384, -16384], [-32768, 8192]]);
  const first = worklet.play();
  assert.ok(first.left.every((sample) => sample === 0), 'the block before them is silent');
  const second = worklet.play();
  assert.deepEqual([second.left[3], second.right[3], second.left[4], second.right[4]], [0.5, -0.5, -1, 0.25]);
  assert.equal(second.left.filter((sample) => sample !== 0).length, 2);
  // A ring later the same slots are silent again.
  for (let block = 1; block < RingSize / Block; block++) worklet.play();
  assert.ok(worklet.play().left.every((sample) => sample === 0));
});

for (const transport of Transports) test(`frames too late or too far ahead are dropped, the rest kept (${transport})`, () => {
  const cases = [
    { name: 'partly late', now: 4096, at: 4096 - 10, count: 30, dropped: 10, firstKept: 4096 },
    { name: 'all late', now: 4096, at: 1000, count: 20, dropped: 20, firstKept: null },
    { name: 'partly past the ring', now: 4096, at: 4096 + RingSize - 5, count: 12, dropped: 7, firstKept: 4096 + RingSize - 5 },
    { name: 'all in time', now: 0, at: 0, count: 50, dropped: 0, firstKept: 0 },
  ];
  for (const c of cases) {
    const worklet = startWorklet(c.now, transport);
    const frames = Array.from({ length: c.count }, (_, i) => [1000 + i, 1000 + i]);
    worklet.send(c.at, frames);
    assert.equal(worklet.processor.dropped, c.dropped, c.name);
    assert.equal(worklet.processor.loud, c.count - c.dropped, c.name);
    if (c.firstKept !== null) {
      // The first kept frame is the one sent for that audio frame.
      const slot = c.firstKept & (RingSize - 1);
      assert.equal(worklet.processor.left[slot], (1000 + c.firstKept - c.at) / 32768, c.name);
    }
  }
});

test('the levels count frames that are not silent and keep the loudest', () => {
  const worklet = startWorklet(0);
  worklet.send(0, [[0, 0], [0, 300], [-32768, 5], [0, 0]]);
  worklet.send(10, [[100, -200]]);
  assert.equal(worklet.processor.loud, 3);
  assert.equal(worklet.processor.peak, 1);
  // The page hears of them every so many frames played.
  while (worklet.scope.reports.length === 0) worklet.play();
  const report = worklet.scope.reports[0];
  assert.deepEqual({ loud: report.loud, peak: report.peak, dropped: report.dropped }, { loud: 3, peak: 1, dropped: 0 });
  assert.ok(report.played >= 12000);
});

test('the shared queue frees each slot once its chunk is taken, and wraps around', () => {
  const worklet = startWorklet(0, 'a shared queue');
  // Three times round the queue's four slots, a chunk at a time.
  for (let chunk = 0; chunk < 12; chunk++) worklet.send(chunk * 10, [[chunk + 1, 0], [chunk + 1, 0]]);
  assert.equal(Atomics.load(worklet.queue.counts, 1), 12, 'every chunk read');
  assert.equal(worklet.processor.loud, 24);
  const { left } = worklet.play();
  assert.deepEqual([left[0], left[1], left[2], left[110], left[111]].map((v) => v * 32768), [1, 1, 0, 12, 12]);
});

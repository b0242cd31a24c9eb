// The page's sound worklet outside the browser: its source runs in a bare context
// that stands in for the AudioWorklet's global scope (the audio clock, the processor
// base class and its message port), and frames are handed to it and played out.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const Source = fs.readFileSync(path.join(__dirname, '../../web/page/sound_worklet.js'), 'utf8');
const RingSize = 1 << 16;
const Block = 128;

// A fresh processor at audio frame `now`, with what it reports to the page.
function startWorklet(now) {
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
  vm.runInNewContext(Source, scope);
  const processor = new scope.registered();
  return {
    scope,
    // Interleaved stereo frames from audio frame `at` on, as the page sends them.
    send(at, frames) {
      processor.port.onmessage({ data: { at, samples: Int16Array.from(frames.flat()) } });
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

test('each frame is played at the audio frame it was sent for, and only once', () => {
  const worklet = startWorklet(1024);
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

test('frames too late or too far ahead are dropped, the rest kept', () => {
  const cases = [
    { name: 'partly late', now: 4096, at: 4096 - 10, count: 30, dropped: 10, firstKept: 4096 },
    { name: 'all late', now: 4096, at: 1000, count: 20, dropped: 20, firstKept: null },
    { name: 'partly past the ring', now: 4096, at: 4096 + RingSize - 5, count: 12, dropped: 7, firstKept: 4096 + RingSize - 5 },
    { name: 'all in time', now: 0, at: 0, count: 50, dropped: 0, firstKept: 0 },
  ];
  for (const c of cases) {
    const worklet = startWorklet(c.now);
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

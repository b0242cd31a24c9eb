// The page's sound outside the browser: the worklet's source runs in a bare context
// that stands in for the AudioWorklet's global scope (the audio clock, the processor
// base class and its ports), and frames are handed to it as the program's worker
// hands them, in messages or through the shared queue of a cross-origin isolated
// page, and played out. Then the worker's own source joins it, in a context that
// stands in for a worker, and runs to the audio clock through patterns of late ticks:
// what the listener loses, and how the lead answers.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const PageDir = path.join(__dirname, '../../web/page');
const WorkletSource = fs.readFileSync(path.join(PageDir, 'sound_worklet.js'), 'utf8');
const WorkerSource = fs.readFileSync(path.join(PageDir, 'intro_worker.js'), 'utf8');
const RingSize = 1 << 16;
const Block = 128;
const SampleRate = 49716;
const StatsEvery = 12000;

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

// A fresh worklet at audio frame `now`, with what it reports to the page and to the
// worker; frames reach it by `transport`.
function startWorklet(now, transport = 'messages') {
  const scope = {
    currentFrame: now,
    reports: [], // to the page
    clockReports: [], // to the worker
    registerProcessor(name, processor) {
      scope.registered = processor;
    },
  };
  scope.AudioWorkletProcessor = class {
    constructor() {
      this.port = { postMessage: (message) => scope.reports.push({ ...message }) };
    }
  };
  scope.Atomics = Atomics;
  scope.globalThis = scope;
  vm.runInNewContext(WorkletSource, scope);
  const processor = new scope.registered();
  const queue = transport === 'messages' ? null : makeQueue(4, 64);
  // The worklet's end of the worker's channel.
  const workerPort = { postMessage: (message) => scope.clockReports.push(message), onmessage: null };
  processor.port.onmessage({ data: { queue, port: workerPort } });
  const worklet = {
    scope,
    queue,
    // A message from the worker.
    tell(message) {
      workerPort.onmessage({ data: message });
    },
    // Interleaved stereo frames from audio frame `at` on, as the worker sends them (one
    // chunk); through the queue they are taken at the next block.
    send(at, frames) {
      const samples = Int16Array.from(frames.flat());
      if (!queue) {
        worklet.tell({ at, samples });
        return;
      }
      const written = Atomics.load(queue.counts, 0), slot = written & 3;
      queue.samples.set(samples, slot * queue.slotFrames * 2);
      queue.starts[slot] = at;
      queue.lengths[slot] = frames.length;
      Atomics.store(queue.counts, 0, written + 1);
    },
    // The next block, as the audio thread asks for it: its left and right channels.
    play() {
      const left = new Float32Array(Block), right = new Float32Array(Block);
      processor.process([], [[left, right]]);
      scope.currentFrame += Block;
      return { left, right };
    },
    // Plays on until the page has had a report, and gives the latest.
    stats() {
      const before = scope.reports.length;
      for (let played = 0; played < StatsEvery && scope.reports.length === before; played += Block) worklet.play();
      return scope.reports[scope.reports.length - 1];
    },
  };
  return worklet;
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
    // Taken where the worklet stands: the queue is read at the next block.
    const worklet = startWorklet(c.now - (transport === 'messages' ? 0 : Block), transport);
    if (transport !== 'messages') worklet.play();
    const frames = Array.from({ length: c.count }, (_, i) => [1000 + i, 1000 + i]);
    worklet.send(c.at, frames);
    if (transport !== 'messages') worklet.tell({ at: 0, mark: 'end' });
    let kept = null;
    // The first kept frame is heard at its audio frame, as the one sent for it.
    while (c.firstKept !== null && kept === null) {
      const start = worklet.scope.currentFrame, { left } = worklet.play();
      if (c.firstKept >= start && c.firstKept < start + Block) kept = left[c.firstKept - start];
    }
    const stats = worklet.stats();
    assert.equal(stats.dropped, c.dropped, c.name);
    assert.equal(stats.loud, c.count - c.dropped, c.name);
    if (c.firstKept !== null) assert.equal(kept, (1000 + c.firstKept - c.at) / 32768, c.name);
  }
});

test('the levels count frames that are not silent and keep the loudest', () => {
  const worklet = startWorklet(0);
  worklet.send(0, [[0, 0], [0, 300], [-32768, 5], [0, 0]]);
  worklet.send(10, [[100, -200]]);
  // The page hears of them every so many frames played.
  const report = worklet.stats();
  assert.deepEqual({ loud: report.loud, peak: report.peak, dropped: report.dropped }, { loud: 3, peak: 1, dropped: 0 });
  assert.ok(report.played >= StatsEvery);
});

test('the shared queue frees each slot once its chunk is taken, and wraps around', () => {
  const worklet = startWorklet(0, 'a shared queue');
  // Three times round the queue's four slots, a chunk at a time, each taken at a block.
  const blocks = [];
  for (let chunk = 0; chunk < 12; chunk++) {
    worklet.send(Block * (chunk + 1), [[chunk + 1, 0], [chunk + 1, 0]]);
    blocks.push(worklet.play());
  }
  assert.equal(Atomics.load(worklet.queue.counts, 1), 12, 'every chunk read');
  blocks.push(worklet.play());
  assert.deepEqual(blocks.slice(1).map(({ left }) => [left[0], left[1], left[2]].map((v) => v * 32768)),
    Array.from({ length: 12 }, (_, chunk) => [chunk + 1, chunk + 1, 0]));
});

test('the frames of a run\'s sound played silent because they had not come are counted, and only those', () => {
  const chunk = (count) => Array.from({ length: count }, () => [500, 500]);
  const cases = [
    { name: 'all in time', sound: [[0, 1000]], end: 1000, underruns: 0 },
    { name: 'a gap in the middle', sound: [[0, 1000], [1500, 500]], end: 2000, underruns: 500 },
    { name: 'nothing after the first chunk until the end', sound: [[0, 300]], end: 1300, underruns: 1000 },
    // Sent after its audio frame had been played: silence, and the frames dropped.
    { name: 'a chunk come late', sound: [[0, 256], [256, 256, 'late']], end: 512, underruns: 256, dropped: 256 },
    { name: 'no run: nothing is owed', sound: [], begin: false, underruns: 0 },
    { name: 'silence after the run\'s end is owed nothing', sound: [[0, 640]], end: 640, underruns: 0 },
  ];
  for (const c of cases) {
    const worklet = startWorklet(0);
    if (c.begin !== false) worklet.tell({ at: 0, mark: 'begin' });
    for (const [at, count, late] of c.sound) {
      if (late) while (worklet.scope.currentFrame < at + count) worklet.play();
      worklet.send(at, chunk(count));
    }
    if (c.end !== undefined) worklet.tell({ at: c.end, mark: 'end' });
    const stats = worklet.stats();
    assert.equal(stats.underruns, c.underruns, c.name);
    assert.equal(stats.dropped, c.dropped || 0, c.name);
  }
});

test('the worklet tells the worker the audio clock as it plays', () => {
  const worklet = startWorklet(5000);
  for (let block = 0; block < 20; block++) worklet.play();
  const frames = worklet.scope.clockReports.map((report) => report.frame);
  assert.ok(frames.length >= 2, `reports: ${frames}`);
  assert.ok(frames.every((frame, i) => frame > 5000 && frame <= 5000 + 20 * Block && (i === 0 || frame > frames[i - 1])));
});

// The worker's source in a context that stands in for a worker, with a clock of its
// own, joined to a fresh worklet by a channel; the program is a stand-in that makes a
// steady tone up to the time the worker asks for at each tick.
function startWorker(worklet) {
  const scope = { now: 0, messages: [] };
  Object.assign(scope, {
    globalThis: scope,
    self: scope,
    importScripts() {},
    performance: { now: () => scope.now },
    postMessage: (message) => scope.messages.push(message),
    startIntro(program) {
      scope.program = program;
      return Promise.resolve();
    },
    ImageData: class {
      constructor(width, height) {
        Object.assign(this, { width, height, data: new Uint8ClampedArray(width * height * 4) });
      }
    },
    setTimeout() {},
    Math, Infinity, Atomics, Uint8ClampedArray, Int16Array,
  });
  vm.runInNewContext(WorkerSource, scope);
  const canvas = { width: 0, height: 0, getContext: () => ({ putImageData() {} }) };
  scope.onmessage({ data: { args: [], canvas, panel: canvas } });
  // The worker's end of the channel: its sound goes to the worklet, the clock comes back.
  const port = {
    postMessage(message) {
      if (message.samples) scope.lastAt = message.at;
      worklet.tell(message);
    },
    onmessage: null,
  };
  worklet.scope.clockReports = { push: (message) => port.onmessage && port.onmessage({ data: message }) };
  scope.onmessage({ data: { start: { clock: 'audio', port, audioFrame: worklet.scope.currentFrame } } });
  return scope;
}

// Runs the page for `seconds` of the audio clock with the worker's ticks 1/60 s apart
// but for `stalls` ([second, length]: from then, no tick for that long), the program
// making its sound at each tick up to the time asked for; gives the frames played
// silent, and the lead at the end: how far ahead of the audio clock the worker asks
// the program to run.
function runTicks(seconds, stalls) {
  const worklet = startWorklet(0);
  const worker = startWorker(worklet);
  const page = worker.program.page;
  const audioSeconds = () => worklet.scope.currentFrame / SampleRate;
  const pending = stalls.map((stall) => [...stall]);
  let virtual = 0, next = 0, lastFirst = 0;
  while (audioSeconds() < seconds) {
    worklet.play();
    worker.now = audioSeconds() * 1000;
    if (audioSeconds() < next) continue;
    next = audioSeconds() + 1 / 60;
    if (pending.length && audioSeconds() >= pending[0][0]) next += pending.shift()[1];
    const target = page.clockTarget(virtual * 1e9) / 1e9;
    const first = Math.round(virtual * SampleRate), end = Math.round(target * SampleRate);
    if (end > first) page.sendSound(new Int16Array(2 * (end - first)).fill(1000), lastFirst = first);
    virtual = Math.max(virtual, target);
  }
  // Where virtual time 0 is heard, from where the last sound went.
  const heard = audioSeconds() - (worker.lastAt - lastFirst) / SampleRate;
  const lead = page.clockTarget(virtual * 1e9) / 1e9 - heard;
  page.ended(0);
  return { lost: worklet.stats().underruns, lead };
}

test('the lead: a stall shorter than it loses no sound, a longer one grows it, and it shrinks back in calm', () => {
  // (The lead starts at 0.5 s, grows by half, and by any shortfall, when a tick comes
  // later than half of it, and shrinks by 20 ms a second after 5 calm seconds, to no
  // less than 0.1 s.)
  const cases = [
    { name: 'ticks on time', stalls: [], seconds: null, lead: [0.19, 0.21] },
    { name: 'a stall of 0.2 s', stalls: [[3, 0.2]], seconds: null, lead: [0.19, 0.21] },
    { name: 'a stall of 0.4 s', stalls: [[3, 0.4]], seconds: null, lead: [0.5, 0.54] },
    { name: 'a stall of 0.7 s, longer than the lead', stalls: [[3, 0.7]], seconds: [0.2, 0.3], lead: [0.72, 0.77] },
    { name: 'the same stall twice', stalls: [[3, 0.7], [6, 0.7]], seconds: [0.2, 0.3], lead: [0.8, 0.86] },
    // The run goes on from where it was rather than racing to catch up.
    { name: 'a stall of 1.5 s (a suspended device)', stalls: [[3, 1.5]], seconds: [1.45, 1.6], lead: [0.75, 0.85] },
  ];
  const results = cases.map((c) => runTicks(20, c.stalls));
  cases.forEach((c, i) => {
    const { lost, lead } = results[i], seconds = lost / SampleRate;
    if (c.seconds) assert.ok(seconds >= c.seconds[0] && seconds <= c.seconds[1], `${c.name}: ${seconds.toFixed(3)} s lost`);
    else assert.equal(lost, 0, `${c.name}: frames lost`);
    assert.ok(lead >= c.lead[0] && lead <= c.lead[1], `${c.name}: lead ${lead.toFixed(3)} s at the end`);
  });
  // The second stall of 0.7 s found the lead grown: it lost nothing more.
  assert.equal(results[4].lost, results[3].lost);
});

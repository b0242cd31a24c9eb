// The intro's sound on the audio thread: a ring buffer of the frames the program has
// rendered, each stored at the audio frame where it is to be heard, so that the sound
// stays on the audio clock whatever the program's delays. A frame that comes too late
// is dropped; a frame that has not come is silence, and within a run's sound it is
// counted as lost. The frames come from the program's worker in messages or, where
// the page is cross-origin isolated, through a queue in memory shared with it, read at
// every block; the worker hears the audio clock from here.
'use strict';

// This part of page.js runs only in the AudioWorklet's scope.
(function () {
  if (!globalThis.registerProcessor) return;
  const RingSize = 1 << 16; // frames, 1.3 s at 49,716 Hz
  const StatsEvery = 12000; // frames between two reports to the page
  const ClockEvery = 1024; // frames between two reports of the audio clock to the worker

  // One sound for the page: its state is this scope's.
  const left = new Float32Array(RingSize), right = new Float32Array(RingSize);
  const filled = new Uint8Array(RingSize); // which slots hold a frame to play
  const stats = {
    played: 0, // frames put out since the start
    loud: 0, // frames taken to be played that are not silent
    peak: 0, // the largest level of those, 0 to 1
    dropped: 0, // frames that came too late or too early
    underruns: 0, // frames of a run's sound played as silence: they had not come
  };
  let soundFrom = Infinity, soundTo = Infinity; // the audio frames where a run's sound begins and ends
  let sinceReport = 0, sinceClock = 0;
  let queue = null; // { counts, starts, lengths, samples, slotFrames } from the worker
  let worker = null; // the worker's port

  // Takes the chunks the worker has put in the shared queue since the last block;
  // each slot is free again once its frames are in the ring.
  function drain() {
    const { counts, starts, lengths, samples, slotFrames } = queue;
    for (let read = Atomics.load(counts, 1); read !== Atomics.load(counts, 0); ) {
      const slot = read & (starts.length - 1), first = slot * slotFrames * 2;
      take({ at: starts[slot], samples: samples.subarray(first, first + 2 * lengths[slot]) });
      read = (read + 1) | 0;
      Atomics.store(counts, 1, read);
    }
  }

  // Stores interleaved 16-bit stereo samples from audio frame `at` on, or notes where
  // a run's sound begins or ends (`mark`). The levels are counted here, once a frame,
  // for frames that will be played. (currentFrame is read once: each read is a call
  // into the browser.)
  function take({ at, samples, mark }) {
    if (mark === 'begin') soundFrom = at;
    if (mark) {
      soundTo = mark === 'end' ? at : Infinity;
      return;
    }
    const count = samples.length >> 1;
    const now = currentFrame;
    const first = Math.min(count, Math.max(0, now - at));
    const end = Math.max(first, Math.min(count, now + RingSize - at));
    stats.dropped += count - (end - first);
    let loud = 0, loudest = 0;
    for (let i = first; i < end; i++) {
      const slot = (at + i) & (RingSize - 1);
      const l = samples[2 * i], r = samples[2 * i + 1];
      left[slot] = l / 32768;
      right[slot] = r / 32768;
      filled[slot] = 1;
      const level = Math.max(l < 0 ? -l : l, r < 0 ? -r : r);
      if (level > 0) loud++;
      if (level > loudest) loudest = level;
    }
    stats.loud += loud;
    stats.peak = Math.max(stats.peak, loudest / 32768);
  }

  registerProcessor('intro-sound', class extends AudioWorkletProcessor {
    constructor() {
      super();
      this.port.onmessage = (event) => {
        queue = event.data.queue || null;
        worker = event.data.port;
        worker.onmessage = (message) => take(message.data);
      };
    }

    // A block is copied out whole: the audio clock moves in blocks of 128 frames, and
    // the ring holds a whole number of blocks.
    process(inputs, outputs) {
      if (queue) drain();
      const [out, outRight] = outputs[0], length = out.length;
      const now = currentFrame, first = now & (RingSize - 1), end = first + length;
      out.set(left.subarray(first, end));
      if (outRight) outRight.set(right.subarray(first, end));
      for (let i = Math.max(now, soundFrom) - now; i < Math.min(length, soundTo - now); i++)
        if (!filled[first + i]) stats.underruns++;
      // Played once: the slots wait silent for the frames a ring later.
      left.fill(0, first, end);
      right.fill(0, first, end);
      filled.fill(0, first, end);
      stats.played += length;
      sinceReport += length;
      sinceClock += length;
      if (worker && sinceClock >= ClockEvery) {
        sinceClock = 0;
        worker.postMessage({ frame: now + length });
      }
      if (sinceReport >= StatsEvery) {
        sinceReport = 0;
        this.port.postMessage(stats);
      }
      return true;
    }
  });
})();

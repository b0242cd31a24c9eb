// The intro's sound on the audio thread: a ring buffer of the frames the program has
// rendered, each stored at the audio frame where it is to be heard, so that the sound
// stays on the audio clock whatever the main thread's delays. A frame that comes too
// late is dropped; a frame that has not come is silence. The frames come in messages
// or, where the page is cross-origin isolated, through a queue in memory shared with
// it, read at every block.
'use strict';

const RingSize = 1 << 16; // frames, 1.3 s at 49,716 Hz
const StatsEvery = 12000; // frames between two reports to the page

class IntroSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.left = new Float32Array(RingSize);
    this.right = new Float32Array(RingSize);
    this.played = 0; // frames put out since the start
    this.loud = 0; // frames taken to be played that are not silent
    this.peak = 0; // the largest level of those, 0 to 1
    this.dropped = 0; // frames that came too late or too early
    this.sinceReport = 0;
    this.queue = null; // { counts, starts, lengths, samples, slotFrames } from the page
    this.port.onmessage = (event) => {
      if (event.data.queue) this.queue = event.data.queue;
      else this.take(event.data);
    };
  }

  // Takes the chunks the page has put in the shared queue since the last block; each
  // slot is free again once its frames are in the ring.
  drain() {
    const { counts, starts, lengths, samples, slotFrames } = this.queue;
    for (let read = Atomics.load(counts, 1); read !== Atomics.load(counts, 0); ) {
      const slot = read & (starts.length - 1), first = slot * slotFrames * 2;
      this.take({ at: starts[slot], samples: samples.subarray(first, first + 2 * lengths[slot]) });
      read = (read + 1) | 0;
      Atomics.store(counts, 1, read);
    }
  }

  // Stores interleaved 16-bit stereo samples from audio frame `at` on. The levels
  // are counted here, once a frame, for frames that will be played. (currentFrame is
  // read once: each read is a call into the browser.)
  take({ at, samples }) {
    const count = samples.length >> 1;
    const now = currentFrame;
    const first = Math.min(count, Math.max(0, now - at));
    const end = Math.max(first, Math.min(count, now + RingSize - at));
    this.dropped += count - (end - first);
    const left = this.left, right = this.right;
    let loud = 0, loudest = 0;
    for (let i = first; i < end; i++) {
      const slot = (at + i) & (RingSize - 1);
      const l = samples[2 * i], r = samples[2 * i + 1];
      left[slot] = l / 32768;
      right[slot] = r / 32768;
      const level = Math.max(l < 0 ? -l : l, r < 0 ? -r : r);
      if (level > 0) loud++;
      if (level > loudest) loudest = level;
    }
    this.loud += loud;
    this.peak = Math.max(this.peak, loudest / 32768);
  }

  // A block is copied out whole: the audio clock moves in blocks of 128 frames, and
  // the ring holds a whole number of blocks.
  process(inputs, outputs) {
    if (this.queue) this.drain();
    const [left, right] = outputs[0];
    const first = currentFrame & (RingSize - 1), end = first + left.length;
    left.set(this.left.subarray(first, end));
    if (right) right.set(this.right.subarray(first, end));
    // Played once: the slots wait silent for the frames a ring later.
    this.left.fill(0, first, end);
    this.right.fill(0, first, end);
    this.played += left.length;
    this.sinceReport += left.length;
    if (this.sinceReport >= StatsEvery) {
      this.sinceReport = 0;
      this.port.postMessage({ played: this.played, loud: this.loud, peak: this.peak, dropped: this.dropped });
    }
    return true;
  }
}

registerProcessor('intro-sound', IntroSound);

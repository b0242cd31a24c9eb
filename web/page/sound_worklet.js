// The intro's sound on the audio thread: a ring buffer of the frames the program has
// rendered, each stored at the audio frame where it is to be heard, so that the sound
// stays on the audio clock whatever the main thread's delays. A frame that comes too
// late is dropped; a frame that has not come is silence.
'use strict';

const RingSize = 1 << 16; // frames, 1.3 s at 49,716 Hz
const StatsEvery = 12000; // frames between two reports to the page

class IntroSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.left = new Float32Array(RingSize);
    this.right = new Float32Array(RingSize);
    this.played = 0; // frames put out since the start
    this.loud = 0; // of those, frames that were not silent
    this.peak = 0; // the largest level put out, 0 to 1
    this.dropped = 0; // frames that came too late or too early
    this.sinceReport = 0;
    this.port.onmessage = (event) => this.take(event.data);
  }

  // Stores interleaved 16-bit stereo samples from audio frame `at` on.
  take({ at, samples }) {
    const count = samples.length >> 1;
    for (let i = 0; i < count; i++) {
      const frame = at + i;
      if (frame < currentFrame || frame >= currentFrame + RingSize) {
        this.dropped++;
        continue;
      }
      const slot = frame & (RingSize - 1);
      this.left[slot] = samples[2 * i] / 32768;
      this.right[slot] = samples[2 * i + 1] / 32768;
    }
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    for (let i = 0; i < left.length; i++) {
      const slot = (currentFrame + i) & (RingSize - 1);
      const l = this.left[slot], r = this.right[slot];
      left[i] = l;
      if (right) right[i] = r;
      // Played once: the slot waits silent for the frame a ring later.
      this.left[slot] = 0;
      this.right[slot] = 0;
      const level = Math.max(Math.abs(l), Math.abs(r));
      if (level > 0) this.loud++;
      if (level > this.peak) this.peak = level;
    }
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

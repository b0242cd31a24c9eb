// Silence, one block after another, for the floor page.
'use strict';
registerProcessor('silence', class extends AudioWorkletProcessor {
  process(inputs, outputs) {
    for (const channel of outputs[0]) channel.fill(0);
    return true;
  }
});

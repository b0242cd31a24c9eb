// The program (emscripten's glue and intro.wasm) in a worker of its own, away from the
// page's main thread: it runs the virtual PC a lead ahead of the audio clock, hands
// its sound straight to the AudioWorklet, and keeps each picture until the audio clock
// reaches its time, then puts it on the canvas the page gave it. The lead grows when
// a tick comes late, so that the sound is made before it is due whatever the thread's
// stalls, and shrinks back in calm; the picture does not depend on it.
'use strict';

// This part of page.js runs only in the program's worker.
(function () {
  if (!globalThis.importScripts) return;
  // The OPL2's own rate: the AudioContext runs at it.
  const SampleRate = 49716;
  // Seconds the virtual PC runs ahead of the audio clock: at the start, at least and at
  // most (the worklet's ring holds 1.3 s).
  const LeadStart = 0.5, LeadLeast = 0.1, LeadMost = 1;
  // Calm seconds before the lead shrinks, and its shrinking, in seconds a second.
  const CalmSeconds = 5, ShrinkRate = 0.02;
  // Further behind than this, the program could not run for a while (a suspended
  // device): the run goes on from where it is instead of racing to catch up.
  const MaxLag = 0.5;
  // Virtual seconds run per tick with ?fast, and at most otherwise.
  const FastStep = 0.5, StepMost = 0.1;
  // The worklet reports its audio frame every few blocks: between reports the clock
  // runs on the worker's own, for at most this long.
  const ReportSlack = 0.1;

  // The next lead, given the sound made ahead of the audio clock when a tick came
  // (`margin`, seconds), the seconds since the last tick and those since the lead last
  // grew. A tick later than half the lead grows it by half, and by the shortfall if
  // any; a margin the program is still catching up does not.
  function nextLead(lead, margin, elapsed, calm) {
    if (elapsed > lead / 2) return Math.min(LeadMost, lead * 1.5 - Math.min(0, margin));
    if (calm > CalmSeconds) return Math.max(LeadLeast, lead - ShrinkRate * elapsed);
    return lead;
  }

  let clock = 'none'; // 'audio', 'wall' without sound, 'fast'
  let origin = 0; // clock seconds at virtual time 0
  let lead = LeadStart;
  let grownAt = 0; // clock seconds when the lead last grew
  let tickAt = 0;
  let reportedFrame = 0, reportedAt = 0; // the worklet's last audio frame, and this clock then
  let port = null; // to the worklet
  let soundQueue = null; // the shared sound queue, where the page is cross-origin isolated
  const keys = [];
  let againAsked = false;
  let wakeOnStart = null;
  let running = false; // the program has started
  let sent = 0; // sound frames sent
  let runFrames = 0; // those of this run
  const notes = []; // pictures and happenings in virtual time, waiting for their time
  let screen = null; // the page's canvas, which this worker draws on
  let context = null;
  let shown = null; // the picture as shown, an ImageData
  let shownText = null; // the text memory as last sent to the page
  let program = null; // emscripten's Module object
  // The inspector's panel: its canvas, as shown, and what the page tells of it, as
  // the program asks: [open, pictures shown, pictures passed over, what the pointer is
  // over, x, y].
  let panelContext = null, panelShown = null;
  const PanelWidth = 320, PanelHeight = 400, PanelRowBytes = PanelWidth * 4;
  const panelFacts = [0, 0, 0, 0, 0, 0];

  function clockSeconds() {
    if (clock !== 'audio') return performance.now() / 1000;
    const since = Math.min(ReportSlack * 1000, performance.now() - reportedAt);
    return reportedFrame / SampleRate + since / 1000;
  }

  // Puts the pictures whose time has come on the canvas, and tells the page what
  // happened by then.
  function showDue() {
    const now = clock === 'fast' ? Infinity : clockSeconds() - origin;
    let first = Infinity, end = 0, time = null, pictures = 0;
    while (notes.length && notes[0].time <= now) {
      const note = notes.shift();
      if (note.message) {
        postMessage(note.message);
        continue;
      }
      if (note.panel) {
        panelShown.data.set(note.panel, note.first * PanelRowBytes);
        panelContext.putImageData(panelShown, 0, 0, 0, note.first, PanelWidth, note.panel.length / PanelRowBytes);
        continue;
      }
      pictures++;
      if (!shown || shown.width !== note.width || shown.height !== note.height) {
        shown = new ImageData(note.width, note.height);
        first = 0;
        end = note.height;
      }
      if (note.rows) {
        shown.data.set(note.rows, note.first * note.width * 4);
        first = Math.min(first, note.first);
        end = Math.max(end, note.first + note.rows.length / (note.width * 4));
      }
      time = note.time;
    }
    if (time === null) return;
    // Of the pictures due at once, only the last reaches the display.
    panelFacts[1]++;
    panelFacts[2] += pictures - 1;
    if (screen.width !== shown.width || screen.height !== shown.height) {
      screen.width = shown.width;
      screen.height = shown.height;
    }
    if (end > first) context.putImageData(shown, 0, 0, 0, first, shown.width, end - first);
    postMessage({ shown: { time, width: shown.width, height: shown.height }, sent });
  }

  // The text memory, when it has changed, for the page's console.
  function sendText() {
    const start = program._WebTextMemory();
    const text = program.HEAPU8.subarray(start, start + 4000);
    if (shownText && text.every((byte, i) => byte === shownText[i])) return;
    shownText = text.slice();
    postMessage({ text: shownText.slice() });
  }

  // A happening the page hears of when the picture of its time is shown.
  function noteAt(message) {
    const last = notes[notes.length - 1];
    notes.push({ time: last ? last.time : 0, message });
  }

  // Sound frames from audio frame `at` on, through the shared queue when there is room.
  const QueueSlots = 16;
  function queueSound(queue, at, frames) {
    const count = frames.length >> 1, pieces = Math.ceil(count / queue.slotFrames);
    let written = Atomics.load(queue.counts, 0);
    if (((written - Atomics.load(queue.counts, 1)) | 0) + pieces > QueueSlots) return false;
    for (let first = 0; first < count; first += queue.slotFrames) {
      const slot = written & (QueueSlots - 1), length = Math.min(queue.slotFrames, count - first);
      queue.samples.set(frames.subarray(2 * first, 2 * (first + length)), slot * queue.slotFrames * 2);
      queue.starts[slot] = at + first;
      queue.lengths[slot] = length;
      written = (written + 1) | 0;
      Atomics.store(queue.counts, 0, written);
    }
    return true;
  }

  function originFrame() {
    return Math.round(origin * SampleRate);
  }

  // The worklet counts as lost the frames of a run's sound it plays silent: it hears
  // where a run's sound begins and where it ends.
  function markSound(mark, frame) {
    if (port) port.postMessage({ at: originFrame() + frame, mark });
  }

  // What the program calls, through bridge.js.
  const Page = {
    waitFrame(wake) {
      sendText();
      if (clock === 'none') {
        wakeOnStart = wake;
        showDue();
        return;
      }
      // Each tick comes with the display's frame, where a worker has animation frames.
      const tick = () => {
        showDue();
        // The frame drawn goes to the display when this task ends: the program runs in the next.
        setTimeout(wake, 0);
      };
      if (self.requestAnimationFrame) requestAnimationFrame(tick);
      else setTimeout(tick, 16);
    },
    clockTarget(nowNs) {
      const now = nowNs / 1e9;
      if (clock === 'fast') return (now + FastStep) * 1e9;
      const at = clockSeconds();
      const margin = origin + now - at;
      if (margin < -MaxLag) origin = at - now + lead;
      const next = nextLead(lead, margin, at - tickAt, at - grownAt);
      if (next > lead) grownAt = at;
      lead = next;
      tickAt = at;
      // Behind, the program catches up a step at a time, so that the pictures keep coming.
      return (now + Math.max(0, Math.min(StepMost, at - origin + lead - now))) * 1e9;
    },
    takeKey() {
      return keys.shift();
    },
    knownKeys(codes) {
      postMessage({ knownKeys: codes.split(' ') });
    },
    showPicture(buffer, rgba, width, height, firstRow, rowCount, timeNs) {
      const rows = rowCount > 0
        ? new Uint8ClampedArray(buffer.slice(rgba + firstRow * width * 4, rgba + (firstRow + rowCount) * width * 4)) : null;
      notes.push({ time: timeNs / 1e9, width, height, first: firstRow, rows });
    },
    sendSound(frames, firstFrame) {
      if (clock !== 'audio') return;
      if (firstFrame === 0) markSound('begin', 0);
      const at = originFrame() + firstFrame;
      sent += frames.length / 2;
      runFrames = firstFrame + frames.length / 2;
      if (soundQueue && queueSound(soundQueue, at, frames)) return;
      const samples = frames.slice();
      port.postMessage({ at, samples }, [samples.buffer]);
    },
    showPanel(buffer, rgba, firstRow, rowCount, timeNs) {
      const start = rgba + firstRow * PanelRowBytes;
      notes.push({ time: timeNs / 1e9, first: firstRow,
        panel: new Uint8ClampedArray(buffer.slice(start, start + rowCount * PanelRowBytes)) });
    },
    panelFacts() {
      return panelFacts;
    },
    showWaiting(waiting) {
      noteAt({ waiting });
    },
    runStarts() {
      running = true;
    },
    held(timeNs) {
      markSound('end', runFrames);
      noteAt({ held: timeNs / 1e9 });
    },
    ended(code) {
      markSound('end', runFrames);
      noteAt({ ended: code });
    },
    runAgain() {
      const asked = againAsked;
      againAsked = false;
      if (asked) {
        notes.length = 0;
        panelFacts[1] = panelFacts[2] = 0;
        origin = clockSeconds() + lead;
        runFrames = 0;
      }
      return asked;
    },
    showError(message) {
      postMessage({ error: message });
    },
    secondsSinceMidnight() {
      const now = new Date();
      return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds();
    },
  };

  function start(given) {
    clock = given.clock;
    port = given.port || null;
    soundQueue = given.queue || null;
    if (port) {
      port.onmessage = (event) => {
        reportedFrame = event.data.frame;
        reportedAt = performance.now();
      };
    }
    reportedFrame = given.audioFrame || 0;
    reportedAt = performance.now();
    origin = clockSeconds() + (clock === 'fast' ? 0 : lead);
    grownAt = tickAt = clockSeconds();
    if (wakeOnStart) {
      const wake = wakeOnStart;
      wakeOnStart = null;
      wake();
    }
  }

  self.onmessage = ({ data }) => {
    if (data.args) {
      screen = data.canvas;
      panelContext = data.panel.getContext('2d', { alpha: false });
      panelShown = new ImageData(PanelWidth, PanelHeight);
      // The picture is opaque: the compositor need not blend it with the page under it.
      context = screen.getContext('2d', { alpha: false });
      program = {
        page: Page,
        arguments: data.args,
        onAbort: () => postMessage({ broken: running ? 'stopped' : 'load' }),
      };
      // (Its failure is told by onAbort.)
      startIntro(program).catch(() => {});
    } else if (data.start) {
      start(data.start);
    } else if (data.key !== undefined) {
      keys.push(data.key);
    } else if (data.inspect) {
      const { open, on, x, y } = data.inspect;
      panelFacts.splice(0, 1, open);
      panelFacts.splice(3, 3, on, x, y);
    } else if (data.again) {
      keys.length = 0;
      againAsked = true;
    }
  };
})();

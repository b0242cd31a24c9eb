// The page around the program, which runs in a worker of its own (intro_worker.js):
// it starts the run on a click or a tap, gives the program the canvas, the keyboard
// (or taps on a touch screen) and the AudioWorklet, runs it again on request, shows
// the inspector's panel beside the picture ("Look inside"), and lets anyone look in
// through window.intro. Its own thread only shows what the worker
// tells it, so that its stalls cost neither the sound nor the picture.
'use strict';

// This part runs only on the page itself: the worker and the worklet load the same file.
(function () {
  if (!globalThis.document) return;
  // The OPL2's own rate: the AudioContext runs at it, so no resampling is needed.
  const SampleRate = 49716;

  // Key events as the program takes them, and the modifiers held with them.
  const KeyMake = 0, KeyBreak = 1, KeyCtrlBreak = 2, ShiftHeld = 4, CtrlHeld = 8;
  // A tap on the picture is the space bar, held this long.
  const TapHold = 100;

  // Code page 437, the VGA's characters, in Unicode.
  const CodePage437 =
    ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼' +
    ' !"#$%&\'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂' +
    'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
    'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

  const canvas = document.getElementById('screen');
  const frame = document.getElementById('frame');
  const overlay = document.getElementById('start');
  const status = document.getElementById('status');
  const breakButton = document.getElementById('break');
  const againButton = document.getElementById('again');
  const panel = document.getElementById('panel');
  const inspectButton = document.getElementById('inspect');
  const params = new URLSearchParams(location.search);
  // Read once: the program asks at every frame.
  const fast = params.has('fast');

  const state = {
    started: false,
    clock: 'none', // 'audio' once the AudioContext runs, 'wall' without sound
    time: 0, // virtual seconds of the picture on the canvas
    width: 0,
    height: 0,
    held: null, // virtual seconds at which ?hold stopped the run
    exitCode: null,
    error: null,
    waiting: false, // the intro waits for a keystroke with nothing typed
    touch: false, // the page has been touched: taps are keys, Break is shown
    runs: 0, // runs started
  };
  const sound = { played: 0, loud: 0, peak: 0, dropped: 0, underruns: 0, sent: 0 };
  let audio = null; // { context, node, queue }
  let worker = null;
  let text = new Uint8Array(4000); // the text memory, as the worker last sent it
  let hint = '';
  // The KeyboardEvent.code of each key the PC has, as the program tells them: those
  // keys are the intro's while it runs, the others stay the browser's.
  let pcKeys = new Set();

  function say(text) {
    status.textContent = text;
  }

  // What the status line says while the intro runs, for keys or for taps.
  function runningHint(touch = state.touch) {
    return touch
      ? 'A tap on the picture is a key press; Break breaks the intro as Ctrl+Break does on DOS.'
      : 'Any key ends the graphics stage; Ctrl+C breaks the intro as Ctrl+Break does on DOS.';
  }

  function setHint(text) {
    hint = text;
    if (!state.waiting && !state.error) say(text);
  }

  // Where the page is cross-origin isolated (served with the COOP and COEP headers),
  // the sound goes from the worker to the worklet through a queue in shared memory,
  // which the worklet reads at every block, rather than a message a chunk: a message
  // wakes the audio thread. Elsewhere messages carry it, on a channel of their own.
  const QueueSlots = 16, SlotFrames = 2048;
  function shareSound() {
    if (!window.crossOriginIsolated) return null;
    const shared = (Type, count) => new Type(new SharedArrayBuffer(count * Type.BYTES_PER_ELEMENT));
    return {
      counts: shared(Int32Array, 2), // chunks written by the worker, read by the worklet
      starts: shared(Float64Array, QueueSlots), // each chunk's first audio frame
      lengths: shared(Int32Array, QueueSlots), // and its frames
      samples: shared(Int16Array, QueueSlots * SlotFrames * 2),
      slotFrames: SlotFrames,
    };
  }

  // Starts the sound on the click that starts the run; without it the run is silent
  // and keeps to the wall clock.
  async function startSound() {
    if (fast) return 'The run goes as fast as it can, without sound.';
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass || !window.AudioWorkletNode) return 'This browser has no AudioWorklet: the intro runs silent.';
    try {
      const context = new AudioContextClass({ sampleRate: SampleRate, latencyHint: 'interactive' });
      await context.audioWorklet.addModule('page.js');
      const node = new AudioWorkletNode(context, 'intro-sound', { numberOfInputs: 0, outputChannelCount: [2] });
      node.port.onmessage = (event) => Object.assign(sound, event.data);
      node.connect(context.destination);
      await context.resume();
      if (context.state !== 'running') return 'The browser keeps the sound off: the intro runs silent.';
      audio = { context, node, queue: shareSound() };
      return null;
    } catch (error) {
      return `No sound (${error.message}): the intro runs silent.`;
    }
  }

  function beginRun() {
    state.exitCode = null;
    state.runs++;
    document.body.classList.add('playing');
    againButton.hidden = true;
    breakButton.hidden = !state.touch;
    setHint(runningHint());
  }

  async function start() {
    if (state.started) return;
    overlay.hidden = true;
    const problem = await startSound();
    state.clock = audio ? 'audio' : 'wall';
    state.started = true;
    beginRun();
    if (problem) setHint(problem);
    canvas.focus();
    if (!audio) {
      worker.postMessage({ start: { clock: fast ? 'fast' : 'wall' } });
      return;
    }
    // The worker and the worklet talk on a channel of their own: the sound one way,
    // the audio clock the other.
    const channel = new MessageChannel();
    audio.node.port.postMessage({ queue: audio.queue, port: channel.port1 }, [channel.port1]);
    const audioFrame = audio.context.currentTime * SampleRate;
    worker.postMessage({ start: { clock: 'audio', port: channel.port2, queue: audio.queue, audioFrame } }, [channel.port2]);
  }

  function playing() {
    return state.started && state.exitCode === null && state.held === null;
  }

  // The program finds the key's scan code, and what it types, in the PC keys' table.
  function pushKey(event, code = '') {
    worker.postMessage({ key: { event, code } });
  }

  function keyEvent(event, down) {
    if (!playing()) return;
    if (down && event.ctrlKey && event.code === 'KeyC') {
      pushKey(KeyCtrlBreak); // Ctrl+C stands in for Ctrl+Break
      event.preventDefault();
      return;
    }
    if (!pcKeys.has(event.code) || event.metaKey || (event.altKey && event.code === 'Enter')) return;
    pushKey((down ? KeyMake : KeyBreak) | (event.shiftKey ? ShiftHeld : 0) | (event.ctrlKey ? CtrlHeld : 0), event.code);
    event.preventDefault();
  }

  // The first touch turns the page into a touch page: taps are keys, Break is shown.
  function noteTouch(event) {
    if (event.pointerType === 'mouse' || state.touch) return;
    state.touch = true;
    document.body.classList.add('touch');
    if (playing()) {
      breakButton.hidden = false;
      setHint(runningHint());
    }
  }

  function tap(event) {
    if (event.pointerType === 'mouse' || !playing()) return;
    event.preventDefault();
    pushKey(KeyMake, 'Space');
    setTimeout(() => pushKey(KeyBreak, 'Space'), TapHold);
  }

  // "Look inside": the inspector's panel, drawn by the program beside the picture. The
  // program hears whether it is open and what the pointer is over: the panel (1) or
  // the picture (2), at which of its dots.
  const inspect = { open: 0, on: 0, x: 0, y: 0 };
  function tellInspect(changes) {
    Object.assign(inspect, changes);
    worker.postMessage({ inspect });
  }

  function toggleInspect() {
    panel.hidden = !panel.hidden;
    document.body.classList.toggle('inspecting', !panel.hidden);
    inspectButton.setAttribute('aria-pressed', !panel.hidden);
    tellInspect({ open: panel.hidden ? 0 : 1 });
  }

  // The dot under the pointer, on an element `width` x `height` dots large.
  function pointAt(on, width, height) {
    return (event) => {
      if (!inspect.open) return;
      const box = event.target;
      tellInspect({ on, x: Math.floor((event.offsetX * width()) / box.clientWidth),
        y: Math.floor((event.offsetY * height()) / box.clientHeight) });
    };
  }

  function toggleFullscreen() {
    if (document.fullscreenElement || document.webkitFullscreenElement) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      return;
    }
    if (frame.classList.contains('filled')) {
      frame.classList.remove('filled');
      return;
    }
    const request = frame.requestFullscreen || frame.webkitRequestFullscreen;
    // Without the fullscreen API (a phone's browser may have none), the picture
    // fills the window instead.
    if (!request) {
      frame.classList.add('filled');
      return;
    }
    Promise.resolve(request.call(frame)).then(() => {
      if (state.touch && screen.orientation && screen.orientation.lock)
        screen.orientation.lock('landscape').catch(() => {});
    }).catch(() => frame.classList.add('filled'));
  }

  function showError(message) {
    state.error = message;
    say(message);
    overlay.hidden = true;
  }

  // A problem that stops the page: one sentence in the frame, and a button to reload.
  function showNotice(message, reload) {
    state.error = message;
    const notice = document.getElementById('notice');
    notice.querySelector('p').textContent = message;
    notice.querySelector('button').hidden = !reload;
    notice.hidden = false;
    overlay.hidden = true;
  }
  const Broken = {
    load: 'The program (intro.wasm) is missing or damaged: reload the page, or put the page\'s folder on the server again.',
    stopped: 'The program stopped unexpectedly: reload the page.',
  };

  // What the worker tells: the picture it has shown, the text memory, and what
  // happened in the run.
  function hear({ data }) {
    if (data.shown) {
      Object.assign(state, data.shown);
      sound.sent = data.sent;
    }
    if (data.text) text = data.text;
    if (data.knownKeys) pcKeys = new Set(data.knownKeys);
    if (data.waiting !== undefined) {
      state.waiting = data.waiting;
      if (data.waiting)
        say(state.touch ? 'The intro waits for a key: tap the picture.'
          : 'The intro waits for a key: press one (Shift, Ctrl or Alt alone is no keystroke).');
      else say(hint);
    }
    if (data.held !== undefined) state.held = data.held;
    if (data.ended !== undefined) {
      const code = data.ended;
      state.exitCode = code;
      state.waiting = false;
      document.body.classList.remove('playing');
      breakButton.hidden = true;
      againButton.hidden = false;
      setHint(code === 0 ? 'The intro has ended, as on DOS.' : `The intro was broken off (exit code ${code}).`);
    }
    if (data.error) showError(data.error);
    if (data.broken) showNotice(Broken[data.broken], true);
  }

  // For a person at the console, and for the browser test.
  window.intro = {
    state: () => Object.assign({}, state),
    // shared: the sound goes to the worklet through shared memory, not messages.
    sound: () => Object.assign({ shared: Boolean(audio && audio.queue) }, sound),
    // The text screen's 25 rows, in Unicode.
    text() {
      const rows = [];
      for (let row = 0; row < 25; row++) {
        let line = '';
        for (let column = 0; column < 80; column++) line += CodePage437[text[(row * 80 + column) * 2]];
        rows.push(line);
      }
      return rows;
    },
  };

  // Opened from a file, the page cannot start its worker nor fetch the program.
  if (location.protocol === 'file:') {
    showNotice('Opened as a file, this page cannot run: serve its folder with tools/serve-web (from the source tree) or any static web server, and open that address.', false);
    return;
  }
  if (window.matchMedia && matchMedia('(hover: none) and (pointer: coarse)').matches) {
    overlay.textContent = 'Tap to start';
    say(runningHint(true));
  }
  overlay.addEventListener('click', start);
  window.addEventListener('pointerdown', noteTouch, true);
  canvas.addEventListener('pointerdown', tap);
  window.addEventListener('keydown', (event) => keyEvent(event, true));
  window.addEventListener('keyup', (event) => keyEvent(event, false));
  breakButton.addEventListener('click', () => {
    if (playing()) pushKey(KeyCtrlBreak);
  });
  againButton.addEventListener('click', () => {
    if (state.exitCode === null) return;
    worker.postMessage({ again: true });
    beginRun();
    canvas.focus();
  });
  document.querySelector('#notice button').addEventListener('click', () => location.reload());
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  inspectButton.addEventListener('click', toggleInspect);
  // A finger points where it touches, and what it touched stays pointed at when it lifts.
  for (const [element, on, width, height] of [[panel, 1, () => 320, () => 400], [canvas, 2, () => state.width, () => state.height]]) {
    for (const type of ['pointermove', 'pointerdown']) element.addEventListener(type, pointAt(on, width, height));
    element.addEventListener('pointerleave', (event) => {
      if (event.pointerType === 'mouse') tellInspect({ on: 0 });
    });
  }

  worker = new Worker('page.js');
  worker.onmessage = hear;
  worker.onerror = (event) => {
    event.preventDefault();
    showNotice(Broken.load, true);
  };
  // The program reads the address by the command line's rules, and names what it refuses.
  const args = [...params].flat();
  // The worker draws on the canvas itself (every browser with an AudioWorklet can
  // hand a canvas to a worker but Safari before 16.4).
  const offscreen = canvas.transferControlToOffscreen(), panelOffscreen = panel.transferControlToOffscreen();
  worker.postMessage({ args, canvas: offscreen, panel: panelOffscreen }, [offscreen, panelOffscreen]);
})();

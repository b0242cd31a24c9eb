// The page around the program (intro.js and intro.wasm): it starts the run on a
// click or a tap, gives the program the canvas, the keyboard (or taps on a touch
// screen), the audio clock and the AudioWorklet, runs it again on request, and lets
// anyone look in through window.intro.
'use strict';

(function () {
  // The OPL2's own rate: the AudioContext runs at it, so no resampling is needed.
  const SampleRate = 49716;
  // Seconds from rendering a sound to hearing it: room for a late animation frame.
  const SoundLead = 0.08;
  // Further behind than this, the page was away (a hidden tab): the run waits for
  // it instead of racing to catch up.
  const MaxLag = 0.25;
  // Virtual seconds run per animation frame with ?fast.
  const FastStep = 0.5;

  // Set-1 scan codes of the PC keyboard, by KeyboardEvent.code.
  const ScanCodes = {
    Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06,
    Digit6: 0x07, Digit7: 0x08, Digit8: 0x09, Digit9: 0x0a, Digit0: 0x0b, Minus: 0x0c,
    Equal: 0x0d, Backspace: 0x0e, Tab: 0x0f, KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13,
    KeyT: 0x14, KeyY: 0x15, KeyU: 0x16, KeyI: 0x17, KeyO: 0x18, KeyP: 0x19, BracketLeft: 0x1a,
    BracketRight: 0x1b, Enter: 0x1c, NumpadEnter: 0x1c, ControlLeft: 0x1d, ControlRight: 0x1d,
    KeyA: 0x1e, KeyS: 0x1f, KeyD: 0x20, KeyF: 0x21, KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24,
    KeyK: 0x25, KeyL: 0x26, Semicolon: 0x27, Quote: 0x28, Backquote: 0x29, ShiftLeft: 0x2a,
    Backslash: 0x2b, KeyZ: 0x2c, KeyX: 0x2d, KeyC: 0x2e, KeyV: 0x2f, KeyB: 0x30, KeyN: 0x31,
    KeyM: 0x32, Comma: 0x33, Period: 0x34, Slash: 0x35, ShiftRight: 0x36, NumpadMultiply: 0x37,
    AltLeft: 0x38, AltRight: 0x38, Space: 0x39, CapsLock: 0x3a, F1: 0x3b, F2: 0x3c, F3: 0x3d,
    F4: 0x3e, F5: 0x3f, F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44, Home: 0x47,
    ArrowUp: 0x48, PageUp: 0x49, ArrowLeft: 0x4b, ArrowRight: 0x4d, End: 0x4f, ArrowDown: 0x50,
    PageDown: 0x51, Insert: 0x52, Delete: 0x53,
  };
  const KeyMake = 0, KeyBreak = 1, KeyCtrlBreak = 2;
  const ControlAscii = { Enter: 13, NumpadEnter: 13, Escape: 27, Backspace: 8, Tab: 9 };
  // A tap on the picture is the space bar, held this long.
  const Space = (0x39 << 8) | 32, TapHold = 100;

  // Code page 437, the VGA's characters, in Unicode.
  const CodePage437 =
    ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼' +
    ' !"#$%&\'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂' +
    'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
    'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

  const canvas = document.getElementById('screen');
  // The picture is opaque: the compositor need not blend it with the page under it.
  const context = canvas.getContext('2d', { alpha: false });
  const frame = document.getElementById('frame');
  const overlay = document.getElementById('start');
  const status = document.getElementById('status');
  const breakButton = document.getElementById('break');
  const againButton = document.getElementById('again');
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
  const sound = { played: 0, loud: 0, peak: 0, dropped: 0, sent: 0 };
  const keys = [];
  let audio = null; // { context, node, queue }
  let origin = 0; // clock seconds at virtual time 0
  let wakeOnStart = null;
  let picture = null; // the program's picture as an ImageData, made anew when its size or memory changes
  let againAsked = false;
  let hint = '';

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

  // The address's options, checked here in the page's own words: seed=N, key=SECONDS[:KEY]
  // (repeatable), no-opl and, for the page itself, hold=SECONDS and fast. The program
  // gets them checked, as --seed N, --key NANOSECONDS:KEY and --no-opl.
  const KeyNames = /^(space|enter|escape|shift|ctrl-break|[a-z])$/;
  const TimeRule = 'a time is decimal seconds from 0 to 3,600, such as 12 or 0.5';
  function readTime(name, text) {
    if (!/^(\d+(\.\d*)?|\.\d+)$/.test(text) || Number(text) > 3600)
      throw new Error(`The address gives ${name}=${text}: ${TimeRule}.`);
    return Math.floor(Number(text) * 1e9 + 0.5);
  }
  function programArguments() {
    const args = [];
    for (const [name, value] of params) {
      if (name === 'seed') {
        if (!/^\d+$/.test(value) || Number(value) > 4294967295)
          throw new Error(`The address gives seed=${value}: a seed is a whole number from 0 to 4,294,967,295.`);
        args.push('--seed', String(Number(value)));
      } else if (name === 'key') {
        const [time, key = 'space', ...rest] = value.split(':');
        const ns = readTime('key', time);
        if (rest.length || !KeyNames.test(key))
          throw new Error(`The address gives key=${value}: a key is space, enter, escape, shift, ctrl-break or a letter a-z, as in key=5:enter.`);
        args.push('--key', `${ns}:${key}`);
      } else if (name === 'hold') {
        readTime('hold', value);
      } else if (name === 'no-opl' || name === 'fast') {
        if (value !== '') throw new Error(`The address gives ${name}=${value}: ${name} takes no value.`);
        if (name === 'no-opl') args.push('--no-opl');
      } else {
        throw new Error(`The address gives ${name}=${value}: this page takes seed, key, no-opl, hold and fast.`);
      }
    }
    return args;
  }

  function clockSeconds() {
    return state.clock === 'audio' ? audio.context.currentTime : performance.now() / 1000;
  }

  // Where the page is cross-origin isolated (served with the COOP and COEP headers),
  // the sound reaches the worklet through a queue in shared memory, which it reads at
  // every block: a message would wake the audio thread and cost this thread about as
  // much as putting a frame's changes on the canvas. Elsewhere messages carry it.
  const QueueSlots = 16, SlotFrames = 2048;
  function shareSound(node) {
    if (!window.crossOriginIsolated) return null;
    const shared = (Type, count) => new Type(new SharedArrayBuffer(count * Type.BYTES_PER_ELEMENT));
    const queue = {
      counts: shared(Int32Array, 2), // chunks written by the page, read by the worklet
      starts: shared(Float64Array, QueueSlots), // each chunk's first audio frame
      lengths: shared(Int32Array, QueueSlots), // and its frames
      samples: shared(Int16Array, QueueSlots * SlotFrames * 2),
      slotFrames: SlotFrames,
    };
    node.port.postMessage({ queue });
    return queue;
  }

  // Puts interleaved stereo `frames`, from audio frame `at` on, in the queue, in
  // pieces of a slot each; false, and nothing put, when there is not room for all.
  function queueSound(queue, at, frames) {
    const count = frames.length >> 1, pieces = Math.ceil(count / SlotFrames);
    let written = Atomics.load(queue.counts, 0);
    if (((written - Atomics.load(queue.counts, 1)) | 0) + pieces > QueueSlots) return false;
    for (let first = 0; first < count; first += SlotFrames) {
      const slot = written & (QueueSlots - 1), length = Math.min(SlotFrames, count - first);
      queue.samples.set(frames.subarray(2 * first, 2 * (first + length)), slot * SlotFrames * 2);
      queue.starts[slot] = at + first;
      queue.lengths[slot] = length;
      written = (written + 1) | 0;
      Atomics.store(queue.counts, 0, written);
    }
    return true;
  }

  // Starts the sound on the click that starts the run; without it the run is silent
  // and keeps to the wall clock.
  async function startSound() {
    if (fast) return 'The run goes as fast as it can, without sound.';
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass || !window.AudioWorkletNode) return 'This browser has no AudioWorklet: the intro runs silent.';
    try {
      const context = new AudioContextClass({ sampleRate: SampleRate, latencyHint: 'interactive' });
      await context.audioWorklet.addModule('sound_worklet.js');
      const node = new AudioWorkletNode(context, 'intro-sound', { numberOfInputs: 0, outputChannelCount: [2] });
      node.port.onmessage = (event) => Object.assign(sound, event.data);
      node.connect(context.destination);
      await context.resume();
      if (context.state !== 'running') return 'The browser keeps the sound off: the intro runs silent.';
      audio = { context, node, queue: shareSound(node) };
      return null;
    } catch (error) {
      return `No sound (${error.message}): the intro runs silent.`;
    }
  }

  function beginRun() {
    origin = clockSeconds();
    keys.length = 0;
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
    if (wakeOnStart) {
      const wake = wakeOnStart;
      wakeOnStart = null;
      wake();
    }
  }

  function playing() {
    return state.started && state.exitCode === null && state.held === null;
  }

  function keyEvent(event, down) {
    if (!playing()) return;
    if (down && event.ctrlKey && event.code === 'KeyC') {
      keys.push(KeyCtrlBreak << 16); // Ctrl+C stands in for Ctrl+Break
      event.preventDefault();
      return;
    }
    const scan = ScanCodes[event.code];
    if (scan === undefined || event.metaKey || (event.altKey && event.code === 'Enter')) return;
    let ascii = 0;
    if (event.code in ControlAscii) ascii = ControlAscii[event.code];
    else if (event.key.length === 1 && event.key.charCodeAt(0) < 128) ascii = event.key.charCodeAt(0);
    if (event.ctrlKey && /^[a-z]$/i.test(event.key)) ascii = event.key.toLowerCase().charCodeAt(0) - 96;
    keys.push(((down ? KeyMake : KeyBreak) << 16) | (scan << 8) | ascii);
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
    keys.push((KeyMake << 16) | Space);
    setTimeout(() => keys.push((KeyBreak << 16) | Space), TapHold);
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

  // What the program calls, through bridge.js.
  const Page = {
    waitFrame(wake) {
      if (!state.started) wakeOnStart = wake;
      else requestAnimationFrame(() => wake());
    },
    clockTarget(nowNs) {
      const now = nowNs / 1e9;
      if (fast) return (now + FastStep) * 1e9;
      const clock = clockSeconds();
      if (clock - origin - now > MaxLag) origin = clock - now;
      return (clock - origin) * 1e9;
    },
    takeKey() {
      return keys.length ? keys.shift() : -1;
    },
    // Rows firstRow.. of the picture at `rgba` in the program's memory; the rest of
    // the canvas is as last shown.
    showPicture(buffer, rgba, width, height, firstRow, rowCount, timeNs) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      if (!picture || picture.data.buffer !== buffer || picture.data.byteOffset !== rgba || picture.width !== width
        || picture.height !== height)
        picture = new ImageData(new Uint8ClampedArray(buffer, rgba, width * height * 4), width, height);
      if (rowCount > 0) context.putImageData(picture, 0, 0, 0, firstRow, width, rowCount);
      state.width = width;
      state.height = height;
      state.time = timeNs / 1e9;
    },
    sendSound(frames, firstFrame) {
      if (!audio) return;
      const at = firstFrame + Math.round((origin + SoundLead) * SampleRate);
      sound.sent += frames.length / 2;
      if (audio.queue && queueSound(audio.queue, at, frames)) return;
      const samples = frames.slice();
      audio.node.port.postMessage({ at, samples }, [samples.buffer]);
    },
    showWaiting(waiting) {
      state.waiting = waiting;
      if (waiting)
        say(state.touch ? 'The intro waits for a key: tap the picture.'
          : 'The intro waits for a key: press one (Shift, Ctrl or Alt alone is no keystroke).');
      else say(hint);
    },
    holdTime() {
      return params.has('hold') ? readTime('hold', params.get('hold')) : -1;
    },
    held(timeNs) {
      state.held = timeNs / 1e9;
    },
    ended(code) {
      state.exitCode = code;
      state.waiting = false;
      document.body.classList.remove('playing');
      breakButton.hidden = true;
      againButton.hidden = false;
      setHint(code === 0 ? 'The intro has ended, as on DOS.' : `The intro was broken off (exit code ${code}).`);
    },
    runAgain() {
      const asked = againAsked;
      againAsked = false;
      return asked;
    },
    showError(message) {
      state.error = message;
      say(message);
      overlay.hidden = true;
    },
    ticksSinceMidnight() {
      const now = new Date();
      const seconds = now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds();
      return Math.floor((seconds * 1193182) / 65536);
    },
  };

  // For a person at the console, and for the browser test.
  window.intro = {
    state: () => Object.assign({}, state),
    // shared: the sound goes to the worklet through shared memory, not messages.
    sound: () => Object.assign({ shared: Boolean(audio && audio.queue) }, sound),
    // The text screen's 25 rows, in Unicode.
    text() {
      const start = Module._WebTextMemory();
      const memory = Module.HEAPU8.subarray(start, start + 4000);
      const rows = [];
      for (let row = 0; row < 25; row++) {
        let line = '';
        for (let column = 0; column < 80; column++) line += CodePage437[memory[(row * 80 + column) * 2]];
        rows.push(line);
      }
      return rows;
    },
  };

  let args;
  try {
    args = programArguments();
  } catch (error) {
    Page.showError(error.message);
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
    if (playing()) keys.push(KeyCtrlBreak << 16);
  });
  againButton.addEventListener('click', () => {
    if (state.exitCode === null) return;
    againAsked = true;
    beginRun();
    canvas.focus();
  });
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);

  window.Module = {
    page: Page,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => Page.showError(`The program stopped: ${what}`),
  };
  const program = document.createElement('script');
  program.src = 'intro.js';
  program.onerror = () => Page.showError('The program (intro.js) could not be loaded.');
  document.body.appendChild(program);
})();

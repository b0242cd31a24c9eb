// The web page on a slow device: headless Chromium with its CPU slowed by DevTools'
// own throttle (Emulation.setCPUThrottlingRate: 4 for a mid-tier phone, 6 for a
// low-end one) plays the intro's page, served cross-origin isolated and plainly, and
// the floor page (floor.html) under the same throttle. Every thread where a page runs
// script is slowed: the page's main thread by DevTools, and each worker it has or
// starts (attached with Target.setAutoAttach, flatten) by the bench itself, since
// Chromium's throttle takes only pages: on the worker's own session it wraps the
// worker's callbacks (timers, animation frames, messages) so that each one, having
// run for a time t, keeps the thread busy for (rate - 1) t more, as a CPU that many
// times slower would. The audio thread is not slowed, as DevTools does not slow it.
//   node bench/web/throttle.js BUILD_DIR [RATE...]
// prints, for each rate (1, 4 and 6 unless given): web_dropped_sound_frames_Nx (the
// sound frames the worklet played as silence because they had not come, over the
// first run's first 20 s, the rest of that run and 10 s of a second run after "Run
// again"), the same served plainly (web_plain_dropped_sound_frames_Nx), and
// web_frames_vs_floor_Nx, the page's animation frames in 20 s over the floor's
// (each counted with requestAnimationFrame on the page's main thread) and, where the
// page's program draws from a worker, web_pictures_vs_floor_Nx, the pictures that
// worker put on the canvas over the floor's frames.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { serve, withBrowser } = require('./browser');

const Seconds = 20;
const AgainSeconds = 10;

const [buildDir, ...rateArguments] = process.argv.slice(2);
if (!buildDir) {
  console.error('Give the build folder: node bench/web/throttle.js BUILD_DIR [RATE...]');
  process.exit(2);
}
const Rates = rateArguments.length ? rateArguments.map(Number) : [1, 4, 6];
const { ws: WebSocket } = require(path.resolve(buildDir, 'tests/web/node_modules/playwright-core/lib/utilsBundle'));

// A DevTools connection to the whole browser, beside playwright's own, on the port
// Chromium writes into its profile.
async function connect(profile) {
  let port = null;
  for (let tries = 0; tries < 100 && !port; tries++) {
    try {
      port = fs.readFileSync(path.join(profile, 'DevToolsActivePort'), 'utf8').split('\n');
    } catch (error) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  if (!port) throw new Error('Chromium wrote no DevToolsActivePort');
  const socket = new WebSocket(`ws://127.0.0.1:${port[0]}${port[1]}`, { perMessageDeflate: false });
  await new Promise((resolve, reject) => {
    socket.once('open', resolve);
    socket.once('error', reject);
  });
  let lastId = 0;
  const waiting = new Map(), listeners = [];
  socket.on('message', (data) => {
    const message = JSON.parse(data.toString());
    if (message.id && waiting.has(message.id)) {
      const { resolve, reject } = waiting.get(message.id);
      waiting.delete(message.id);
      if (message.error) reject(new Error(`${message.error.message}`));
      else resolve(message.result);
    } else if (message.method) {
      for (const listener of listeners) listener(message);
    }
  });
  return {
    send(method, params = {}, sessionId) {
      const id = ++lastId;
      socket.send(JSON.stringify({ id, method, params, sessionId }));
      return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
    },
    on(listener) {
      listeners.push(listener);
    },
    close() {
      socket.close();
    },
  };
}

// Run in a worker: stretches each of its callbacks `rate` times.
function stretchCallbacks(rate) {
  const stretch = (callback) => function (...args) {
    const start = performance.now();
    try {
      return callback.apply(this, args);
    } finally {
      const until = performance.now() + (performance.now() - start) * (rate - 1);
      while (performance.now() < until);
    }
  };
  for (const name of ['setTimeout', 'requestAnimationFrame']) {
    const original = self[name];
    if (original) self[name] = (callback, ...rest) => original.call(self, stretch(callback), ...rest);
  }
  if (self.onmessage) self.onmessage = stretch(self.onmessage);
  const setPortHandler = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage').set;
  Object.defineProperty(MessagePort.prototype, 'onmessage', {
    set(handler) {
      setPortHandler.call(this, stretch(handler));
    },
  });
}

// Run in a worker: counts the pictures it tells the page it has shown.
function countPictures() {
  const post = self.postMessage;
  self.benchPictures = 0;
  self.postMessage = function (message, ...rest) {
    if (message && message.shown) self.benchPictures++;
    return post.call(self, message, ...rest);
  };
}

// Slows the page at `url` by `rate`, and every worker it has or starts; returns the
// kinds of target slowed so far (a list that grows as workers start) and the workers'
// sessions.
async function throttle(cdp, url, rate) {
  const slowed = [], workers = [];
  const { targetInfos } = await cdp.send('Target.getTargets');
  const target = targetInfos.find((info) => info.type === 'page' && info.url === url);
  if (!target) throw new Error(`no page at ${url}`);
  const { sessionId } = await cdp.send('Target.attachToTarget', { targetId: target.targetId, flatten: true });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate }, sessionId);
  slowed.push('page');
  cdp.on(async (message) => {
    if (message.method !== 'Target.attachedToTarget' || message.sessionId !== sessionId) return;
    const child = message.params;
    if (child.targetInfo.type === 'worker') {
      workers.push(child.sessionId);
      await cdp.send('Runtime.evaluate', { expression: `(${countPictures})()` }, child.sessionId);
    }
    if (child.targetInfo.type === 'worker' && rate > 1) {
      const { exceptionDetails } = await cdp.send('Runtime.evaluate',
        { expression: `(${stretchCallbacks})(${rate})` }, child.sessionId);
      slowed.push(exceptionDetails ? `worker (not slowed: ${exceptionDetails.text})` : 'worker');
    }
    if (child.waitingForDebugger) await cdp.send('Runtime.runIfWaitingForDebugger', {}, child.sessionId);
  });
  await cdp.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true }, sessionId);
  return { slowed, workers };
}

const sleep = (seconds) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));

// Animation frames counted on the page's main thread from now on.
const countFrames = () => {
  window.benchFrames = 0;
  const count = () => {
    window.benchFrames++;
    requestAnimationFrame(count);
  };
  requestAnimationFrame(count);
};

// One page under the throttle: its frames in the `Seconds` after the start and, for
// the intro's page, the sound frames played as silence over the whole visit.
function visit(url, rate, isIntro) {
  return withBrowser(buildDir, async (page, profile) => {
    const cdp = await connect(profile);
    try {
      await page.goto(url);
      const { slowed, workers } = await throttle(cdp, url, rate);
      // The pictures a worker has shown so far, where the page has one.
      const pictures = async (expression) => {
        if (!workers.length) return null;
        const { result } = await cdp.send('Runtime.evaluate', { expression, returnByValue: true }, workers[0]);
        return result.value;
      };
      await page.click('#start');
      const started = isIntro ? () => intro.state().clock === 'audio' : () => window.floorState.started;
      await page.waitForFunction(started, null, { timeout: 60000 });
      await page.evaluate(countFrames);
      await pictures('self.benchPictures = 0');
      await sleep(Seconds);
      const frames = await page.evaluate(() => window.benchFrames);
      const shown = await pictures('self.benchPictures');
      if (!isIntro) return { frames, slowed };
      const silent = () => page.evaluate(() => {
        const sound = intro.sound();
        return sound.underruns === undefined ? sound.dropped : sound.underruns;
      });
      const atStart = await silent();
      // The rest of the run, and then a second one.
      await page.keyboard.press('Space');
      await page.waitForFunction(() => intro.state().exitCode !== null, null, { timeout: 120000, polling: 250 });
      await page.click('#again');
      await sleep(AgainSeconds);
      return { frames, shown, slowed, atStart, silent: await silent() };
    } finally {
      cdp.close();
    }
  }, ['--remote-debugging-port=0']);
}

(async () => {
  const server = await serve(buildDir);
  const base = `http://127.0.0.1:${server.address().port}/`;
  try {
    for (const rate of Rates) {
      const floor = await visit(`${base}floor/floor.html`, rate, false);
      const page = await visit(`${base}index.html?seed=1`, rate, true);
      const plain = await visit(`${base}plain/index.html?seed=1`, rate, true);
      console.log(`web_dropped_sound_frames_${rate}x: ${page.silent} frames (${page.atStart} in the first ${Seconds} s; slowed: ${page.slowed.join(', ')})`);
      console.log(`web_plain_dropped_sound_frames_${rate}x: ${plain.silent} frames (${plain.atStart} in the first ${Seconds} s)`);
      console.log(`web_frames_vs_floor_${rate}x: ${(page.frames / floor.frames).toFixed(3)} x (${page.frames} / ${floor.frames} frames in ${Seconds} s; plain ${plain.frames})`);
      if (page.shown !== null)
        console.log(`web_pictures_vs_floor_${rate}x: ${(page.shown / floor.frames).toFixed(3)} x (${page.shown} pictures the worker put on the canvas in ${Seconds} s; plain ${plain.shown})`);
    }
  } finally {
    server.close();
  }
})().catch((error) => {
  console.error(`bench: the web page could not be measured under a throttle: ${error.message}`);
  process.exit(1);
});

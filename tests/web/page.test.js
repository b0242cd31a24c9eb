// The web page in a real browser: Debian's chromium, driven by playwright-core,
// loads build/web/ from a server on 127.0.0.1 and is checked on its canvas, its
// sound, its keys and taps, its layout on laptops and phones, and against the
// headless build's screenshots. The program runs in the page's worker, which draws
// on the canvas itself: the canvas is read back from screenshots.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

const Chromium = '/usr/bin/chromium';
const WebDir = process.env.WEB_DIR;
const IntroBinary = process.env.INTRO_BINARY;
const IntroCom = process.env.INTRO_COM;
const ScratchDir = process.env.SCRATCH_DIR || fs.mkdtempSync(path.join(os.tmpdir(), 'web-test-'));
const SampleRate = 49716;

// The logo's box on the 320x200 screen.
const LogoBox = { left: 61, top: 40, right: 242, bottom: 124 };
const CreditsText = 'Coded By Tandorak GFX By JEM OF [GLoW]';
const Prompt = 'C:\\DEMOS\\PEACH>';

const missing = !fs.existsSync(Chromium) ? `no ${Chromium} (Debian package chromium)`
  : !WebDir || !fs.existsSync(path.join(WebDir, 'intro.wasm')) ? 'no web page built (WEB_DIR)'
  : null;

const Types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
  '.svg': 'image/svg+xml',
};

// The headers that make a page cross-origin isolated, which lets it share memory
// with its AudioWorklet.
const Isolated = { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' };

// A static server of the page's folder, as anyone would put it up, with `headers`.
function serve(root, headers = {}) {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://localhost').pathname.replace(/\/$/, '/index.html');
    const file = path.join(root, path.normalize(name));
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'content-type': Types[path.extname(file)] || 'application/octet-stream', ...headers });
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The headless build's screenshot at `seconds`, with the same seed and key script.
function hostShot(name, seconds, options) {
  const file = path.join(ScratchDir, `${name}.png`);
  execFileSync(IntroBinary, ['--headless', ...options, '--shot', `${seconds}:${file}`]);
  return fs.readFileSync(file).toString('base64');
}

describe('the web page', { skip: missing || false }, () => {
  let server, isolatedServer, browser, context, base;

  before(async () => {
    fs.mkdirSync(ScratchDir, { recursive: true });
    const { chromium } = require('playwright-core');
    server = await serve(WebDir);
    base = `http://127.0.0.1:${server.address().port}/`;
    isolatedServer = await serve(WebDir, Isolated);
    browser = await chromium.launch({
      executablePath: Chromium,
      headless: true,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    context = await browser.newContext();
  });

  after(async () => {
    if (browser) await browser.close();
    if (server) server.close();
    if (isolatedServer) isolatedServer.close();
  });

  // Opens the page in `where` (a browser context); the page's errors and every
  // failed request are kept on it.
  async function open(query = '', where = context, from = base) {
    const page = await where.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('response', (response) => {
      if (response.status() >= 400) errors.push(`${response.status()} ${response.url()}`);
    });
    await page.goto(from + 'index.html' + query);
    page.errors = errors;
    return page;
  }

  const state = (page) => page.evaluate(() => intro.state());
  // How far the sound heard is from the picture shown, at its least over a few readings:
  // the page holds each as a copy sent by message, and a busy machine delays one or the
  // other for a moment, while a picture out of step with its sound stays so.
  const soundPictureGap = async (page) => {
    let least = Infinity;
    for (let reading = 0; reading < 10 && least >= 0.5; reading++) {
      const [sound, now] = await page.evaluate(() => [intro.sound(), intro.state()]);
      least = Math.min(least, Math.abs(sound.played / SampleRate - now.time));
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    return least;
  };
  const screenshot = async (page) => (await page.locator('#screen').screenshot()).toString('base64');
  const waitFor = (page, predicate, arg, timeout = 30000) =>
    page.waitForFunction(predicate, arg, { timeout, polling: 100 });

  // Counts the pixels of `reference` (a PNG, base64) that `check` selects and that the
  // picture `source` (a PNG screenshot of the canvas scaled on the page) shows
  // otherwise, each at its centre. Pixels are compared as a 2D canvas reads them back.
  // Of the reference, only the columns from `region.left` for `region.width` are
  // compared (all of them by default), and no row in `region.skip` ([first, end)).
  function comparePicture(page, reference, source, check, region = {}) {
    return page.evaluate(async ({ reference, source, check, box, region }) => {
      async function pixelsOf(base64) {
        const blob = await (await fetch('data:image/png;base64,' + base64)).blob();
        const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        return context.getImageData(0, 0, bitmap.width, bitmap.height);
      }
      const expected = await pixelsOf(reference);
      const shown = await pixelsOf(source);
      const result = { compared: 0, different: 0, first: null, size: [shown.width, shown.height] };
      const left = region.left || 0, width = region.width || expected.width, skip = region.skip || [0, 0];
      for (let y = 0; y < expected.height; y++) {
        if (y >= skip[0] && y < skip[1]) continue;
        for (let x = left; x < left + width; x++) {
          const i = (y * expected.width + x) * 4;
          const [r, g, b] = expected.data.subarray(i, i + 3);
          if (check === 'logo') {
            // Logo colours: not black and not the ribbons' greys.
            const inBox = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
            if (!inBox || (r === g && g === b)) continue;
          }
          // The pixel's centre on the shown picture, which may be scaled.
          const sx = Math.floor(((x - left + 0.5) * shown.width) / width);
          const sy = Math.floor(((y + 0.5) * shown.height) / expected.height);
          const j = (sy * shown.width + sx) * 4;
          result.compared++;
          if (shown.data[j] !== r || shown.data[j + 1] !== g || shown.data[j + 2] !== b) {
            result.different++;
            if (!result.first)
              result.first = { x, y, expected: [r, g, b], shown: Array.from(shown.data.subarray(j, j + 3)) };
          }
        }
      }
      return result;
    }, { reference, source, check, box: LogoBox, region });
  }

  // The colour of pixel (x, y) of a PNG (base64), as [r, g, b].
  function pixelAt(page, png, x, y) {
    return page.evaluate(async ({ png, x, y }) => {
      const blob = await (await fetch('data:image/png;base64,' + png)).blob();
      const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return Array.from(context.getImageData(x, y, 1, 1).data.subarray(0, 3));
    }, { png, x, y });
  }

  // Puts `selector`'s canvas at its own size in the window's corner, over the rest:
  // its screenshot is then its pixels.
  function unscale(page, selector, width, height) {
    return page.evaluate(({ selector, width, height }) => {
      const element = document.querySelector(selector);
      document.body.appendChild(element);
      Object.assign(element.style, { position: 'fixed', left: 0, top: 0, zIndex: 10, width: `${width}px`,
        height: `${height}px`, maxWidth: 'none', maxHeight: 'none', aspectRatio: 'auto', margin: 0 });
    }, { selector, width, height });
  }

  // Screenshots of `selector` until two in a row are alike: the display has the latest.
  async function settledShot(page, selector) {
    let shot = await page.locator(selector).screenshot(), previous = null;
    for (let tries = 0; tries < 50 && !shot.equals(previous || Buffer.alloc(0)); tries++) {
      previous = shot;
      await page.waitForTimeout(100);
      shot = await page.locator(selector).screenshot();
    }
    return shot.toString('base64');
  }

  test('starts on a click, shows the logo, and a key leads to the credits with the music playing', async () => {
    const page = await open();
    await waitFor(page, () => intro.state().width === 640);
    await page.waitForTimeout(500);
    let now = await state(page);
    assert.equal(now.started, false);
    assert.equal(now.time, 0, 'nothing runs before the click');
    assert.equal(await page.locator('#start').textContent(), 'Click to start');

    await page.click('#start');
    await waitFor(page, () => intro.state().width === 320 && intro.state().time >= 3);
    now = await state(page);
    assert.equal(now.clock, 'audio', 'the virtual clock follows the audio clock');
    // The program runs in the page's one worker, not on the page's own thread.
    assert.equal(page.workers().length, 1);
    assert.equal(await page.evaluate(() => typeof Module), 'undefined');

    // The canvas as the page shows it, scaled to 4:3 with square-edged pixels.
    const screen = page.locator('#screen');
    const box = await screen.boundingBox();
    assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `4:3, got ${box.width}x${box.height}`);
    const shot = await screenshot(page);
    const logo = await comparePicture(page, hostShot('logo-colours', 4, ['--seed', '1']), shot, 'logo');
    assert.ok(logo.compared > 5000, `logo pixels compared: ${logo.compared}`);
    assert.equal(logo.different, 0, `logo pixel differs: ${JSON.stringify(logo.first)}`);

    // Sound while the music plays, heard where the picture is.
    await waitFor(page, () => intro.sound().played > 2 * 49716);
    const sound = await page.evaluate(() => intro.sound());
    assert.equal(sound.shared, false, 'on a page that is not cross-origin isolated, messages carry the sound');
    assert.ok(sound.peak > 0.02, `peak level ${sound.peak}`);
    assert.ok(sound.loud > SampleRate, `non-silent frames ${sound.loud}`);
    const gap = await soundPictureGap(page);
    assert.ok(gap < 0.5, `sound and picture ${gap} s apart`);

    await page.keyboard.press('Space');
    await waitFor(page, () => intro.state().width === 640, null, 15000);
    // Typed while the credits are typed: the prompt after the intro echoes it, each
    // key's character from the PC keys' table, Shift held or not.
    await page.keyboard.press('Shift+KeyD');
    await page.keyboard.type('ir /w');
    await waitFor(page, (text) => intro.text()[0].includes(text), CreditsText, 30000);
    await waitFor(page, () => intro.state().exitCode !== null, null, 10000);
    assert.equal((await state(page)).exitCode, 0);
    assert.match(await page.locator('#status').textContent(), /ended/);
    // Back at DOS: the prompt on the row under the credits, as in the window.
    const rows = await page.evaluate(() => intro.text());
    const prompt = rows.findIndex((row) => row.startsWith(Prompt));
    const credits = rows.findIndex((row) => row.includes(CreditsText));
    assert.ok(credits >= 0 && prompt > credits, `the prompt under the credits:\n${rows.join('\n')}`);
    assert.equal(rows[prompt].trimEnd(), Prompt + 'Dir /w');
    // The line-drawing characters around the credits, in Unicode.
    assert.ok(rows[credits].includes(`─═ ${CreditsText} ═─`), rows[credits]);
    // The line is on the canvas too: lit pixels in the top text row.
    const lit = await page.evaluate(async (shot) => {
      const blob = await (await fetch('data:image/png;base64,' + shot)).blob();
      const bitmap = await createImageBitmap(blob);
      const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const data = context.getImageData(0, 0, bitmap.width, Math.floor(bitmap.height / 25)).data;
      let count = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 0) count++;
      return count;
    }, await screenshot(page));
    assert.ok(lit > 500, `lit pixels in the top row: ${lit}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('served cross-origin isolated, the sound reaches the worklet through shared memory', async () => {
    const page = await open('?seed=1', context, `http://127.0.0.1:${isolatedServer.address().port}/`);
    assert.equal(await page.evaluate(() => crossOriginIsolated), true);
    await page.click('#start');
    await waitFor(page, () => intro.sound().played > 3 * 49716);
    const sound = await page.evaluate(() => intro.sound());
    assert.equal(sound.shared, true);
    assert.ok(sound.loud > 2 * SampleRate, `non-silent frames ${sound.loud}`);
    // Drops depend on how busy the machine is (bench/run counts them); a transport that
    // lost the sound would drop more than it played.
    assert.ok(sound.dropped < sound.loud, `dropped frames ${sound.dropped}, loud ${sound.loud}`);
    const gap = await soundPictureGap(page);
    assert.ok(gap < 0.5, `sound and picture ${gap} s apart`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Ctrl+C breaks the intro as Ctrl+Break does', async () => {
    const page = await open();
    await page.click('#start');
    await waitFor(page, () => intro.state().width === 320 && intro.state().time >= 2);
    await page.keyboard.press('Control+C');
    await waitFor(page, () => intro.state().exitCode !== null, null, 15000);
    assert.equal((await state(page)).exitCode, 255);
    assert.ok((await page.evaluate(() => intro.text())).some((row) => row.startsWith('^C')), 'a ^C on the screen');
    await page.close();
  });

  // The canvas against the headless build's shot at the same virtual time, seed and key.
  for (const { name, seconds, width } of [
    { name: 'logo', seconds: 6.5, width: 320 },
    { name: 'text', seconds: 14.5, width: 640 },
  ]) {
    test(`the canvas equals the headless shot, pixel for pixel (${name})`, async () => {
      const options = ['--seed', '1', '--key', '9'];
      const reference = hostShot(name, seconds, options);
      const page = await open(`?seed=1&key=9&hold=${seconds}&fast`);
      await page.click('#start');
      await waitFor(page, () => intro.state().held !== null);
      const now = await state(page);
      assert.equal(now.time, seconds);
      assert.equal(now.width, width);
      assert.equal(now.height, width === 320 ? 200 : 400);
      // Shown at its own size, in the window's corner, the canvas's screenshot is its
      // pixels, once the display has the held picture.
      await unscale(page, '#screen', now.width, now.height);
      const shot = await settledShot(page, '#screen');
      const result = await comparePicture(page, reference, shot, 'all');
      assert.equal(result.compared, width * now.height);
      assert.equal(result.different, 0, `first difference: ${JSON.stringify(result.first)}`);
      await page.close();
    });
  }

  // The inspector's panel in the page's own program against the headless build's
  // --inspect shot, at the same virtual time, seed and key: the same pixels, but for the
  // line of frames shown and missed, which the page counts as it shows them. The
  // panel's DAC cell 201 (the scroller's pulse) and the swatch of the entry pointed at.
  const PanelFramesRows = [8, 16];
  const DacCellCentre = (i) => [8 + 12 * (i % 16) + 5, 32 + 10 * Math.floor(i / 16) + 4];
  const SwatchCentre = [208 + 48, 80 + 20];

  test('Look inside shows the headless --inspect shot\'s panel, pixel for pixel, and the colour pointed at', async () => {
    const seconds = 6.5;
    const reference = hostShot('inspect', seconds, ['--seed', '1', '--key', '9', '--inspect']);
    const page = await open(`?seed=1&key=9&hold=${seconds}&fast`);
    await waitFor(page, () => intro.state().width === 640);
    const closed = await page.locator('#screen').boundingBox();
    await page.click('#start');
    await page.click('#inspect');
    assert.equal(await page.locator('#inspect').getAttribute('aria-pressed'), 'true');
    await waitFor(page, () => intro.state().held !== null);
    // Beside the picture, as tall as it and half as wide.
    const picture = await page.locator('#screen').boundingBox(), beside = await page.locator('#panel').boundingBox();
    assert.ok(Math.abs(beside.height - picture.height) < 1 && Math.abs(beside.width - picture.width / 2) < 1 &&
      beside.x >= picture.x + picture.width && Math.abs(beside.y - picture.y) < 1, `${JSON.stringify(picture)} ${JSON.stringify(beside)}`);

    await unscale(page, '#panel', 320, 400);
    await page.mouse.move(picture.x + picture.width - 1, picture.y + picture.height + 20); // on neither
    let panel = await settledShot(page, '#panel');
    const result = await comparePicture(page, reference, panel, 'all', { left: 640, width: 320, skip: PanelFramesRows });
    assert.equal(result.compared, 320 * (400 - 8));
    assert.equal(result.different, 0, `first difference: ${JSON.stringify(result.first)}`);

    // The swatch shows the colour of the entry pointed at: a cell of the panel's grid,
    // or a pixel of the picture (one of the logo's, clear of the panel in the corner).
    const swatchShows = async (colour, what) => {
      for (let tries = 0; tries < 50; tries++) {
        panel = await settledShot(page, '#panel');
        if (JSON.stringify(await pixelAt(page, panel, ...SwatchCentre)) === JSON.stringify(colour)) return;
      }
      assert.deepEqual(await pixelAt(page, panel, ...SwatchCentre), colour, what);
    };
    const [cx, cy] = DacCellCentre(201);
    await page.mouse.move(cx + 0.5, cy + 0.5);
    await swatchShows(await pixelAt(page, reference, 640 + cx, cy), 'DAC entry 201');
    const [lx, ly] = await page.evaluate(async ({ png, box }) => {
      const blob = await (await fetch('data:image/png;base64,' + png)).blob();
      const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      context.drawImage(bitmap, 0, 0);
      // A logo colour (not the ribbons' greys), the same on either side.
      const at = (x, y) => Array.from(context.getImageData(2 * x, 2 * y, 1, 1).data.subarray(0, 3)).join();
      for (let y = box.top; y <= box.bottom; y++)
        for (let x = 160; x < box.right; x++) {
          const [r, g, b] = at(x, y).split(',');
          if ((r !== g || g !== b) && at(x - 1, y) === at(x, y) && at(x + 1, y) === at(x, y)) return [x, y];
        }
      return null;
    }, { png: reference, box: LogoBox });
    const logoColour = await pixelAt(page, reference, 2 * lx, 2 * ly);
    const moved = await page.locator('#screen').boundingBox(); // the panel has left its side
    await page.mouse.move(moved.x + ((lx + 0.5) * moved.width) / 320, moved.y + ((ly + 0.5) * moved.height) / 200);
    await swatchShows(logoColour, `the picture's pixel (${lx}, ${ly})`);

    // Closed again, the picture is where and as large as it was.
    await page.click('#inspect');
    assert.equal(await page.locator('#panel').isHidden(), true);
    assert.deepEqual(await page.locator('#screen').boundingBox(), closed);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // What the native program's command line says of `--NAME VALUE`, without a run: --help
  // answers once the whole command line is read, unless a value was refused first.
  function commandLineVerdict(name, value) {
    try {
      execFileSync(IntroBinary, [`--${name}`, value, '--help'], { stdio: 'pipe' });
      return null;
    } catch (error) {
      assert.equal(error.status, 2, `--${name} '${value}'`);
      return error.stderr.toString().trim();
    }
  }

  // The page once its program has read the address: its refusal, or null.
  async function addressVerdict(query) {
    const page = await open(query);
    await waitFor(page, () => intro.state().error !== null || intro.state().width === 640);
    const verdict = { error: (await state(page)).error, status: await page.locator('#status').textContent(),
      startHidden: await page.locator('#start').isHidden() };
    await page.close();
    return verdict;
  }

  test('the address\'s seeds, times and keys follow the command line\'s rules, refused in the program\'s words', async () => {
    for (const [name, value] of [
      ['seed', '7'], ['seed', '4294967295'], ['seed', '4294967296'], ['seed', 'x'], ['seed', '-1'], ['seed', '+1'],
      ['seed', ''],
      ['key', '0'], ['key', '3600:a'], ['key', '12.25:enter'], ['key', '7:shift'], ['key', '.5'], ['key', '5.'],
      ['key', '0x10'], ['key', '1e5'], ['key', '3600.5'], ['key', ''], ['key', '5:tab'], ['key', '5:'],
    ]) {
      const said = commandLineVerdict(name, value);
      const query = `?${name}=${encodeURIComponent(value)}`;
      const page = await addressVerdict(query);
      assert.equal(page.error !== null, said !== null, `${query}: the page ${page.error ? 'refuses' : 'takes'} it, the command line ${said ? 'refuses' : 'takes'} it`);
      if (!said) continue;
      // The same sentence after the program's name, the option as the address writes it:
      // --key '5:tab' is key=5:tab.
      const head = `--${name} '${value}': `;
      assert.ok(said.includes(head), said);
      const rule = said.slice(said.indexOf(head) + head.length).replaceAll(`--${name} `, `${name}=`);
      assert.equal(page.status, `The address gives ${name}=${value}: ${rule}`, query);
      assert.equal(page.startHidden, true, `${query}: nothing runs`);
    }
  });

  test('the page\'s own address values: hold, fast and no-opl, each single value once, and no other', async () => {
    for (const [query, message] of [
      ['?hold=6.5&fast&no-opl', null],
      ['?hold=.5', 'The address gives hold=.5: the time must be decimal seconds from 0 to 3600, for example hold=5.'],
      ['?fast=1', 'The address gives fast=1: fast takes no value.'],
      ['?no-opl=yes', 'The address gives no-opl=yes: no-opl takes no value.'],
      ['?speed=2', 'The address gives speed=2: this page takes seed, key, no-opl, hold and fast.'],
      // Once, as --seed is on the command line; key repeats.
      ['?seed=1&seed=2', 'The address gives seed=2: seed is given twice: give it once.'],
      ['?hold=5&hold=6', 'The address gives hold=6: hold is given twice: give it once.'],
      ['?key=5&key=6:enter', null],
    ]) {
      const page = await addressVerdict(query);
      assert.equal(page.error, message, query);
      if (message) assert.equal(page.status, message, query);
    }
  });

  test('Shift alone ends the graphics stage, and the page says that the intro waits for a key', async () => {
    const page = await open('?fast');
    await page.click('#start');
    await waitFor(page, () => intro.state().width === 320 && intro.state().time >= 3);
    assert.equal((await state(page)).waiting, false);
    await page.keyboard.press('Shift');
    await waitFor(page, () => intro.state().waiting, null, 15000);
    assert.equal((await state(page)).width, 640, 'back in text mode');
    assert.match(await page.locator('#status').textContent(), /waits for a key: press one \(Shift, Ctrl or Alt alone/);
    await page.waitForTimeout(1000);
    assert.equal((await state(page)).waiting, true, 'still waiting: Shift is no keystroke');
    await page.keyboard.press('Space');
    await waitFor(page, () => !intro.state().waiting, null, 10000);
    assert.doesNotMatch(await page.locator('#status').textContent(), /waits/);
    await waitFor(page, (text) => intro.text()[0].includes(text), CreditsText, 30000);
    await page.close();
  });

  // What the page says in its frame when it cannot run: one plain sentence, and the
  // Reload button where reloading can help; the start button gone, and no toolchain text.
  async function notice(page) {
    await waitFor(page, () => !document.getElementById('notice').hidden, null, 15000);
    return {
      text: await page.locator('#notice p').textContent(),
      reload: await page.locator('#notice button').isVisible(),
      start: await page.locator('#start').isVisible(),
      body: await page.locator('body').textContent(),
    };
  }

  test('opened from a file, the page says in its frame that it must be served, and how', async () => {
    const page = await open('', context, `file://${path.resolve(WebDir)}/`);
    const shown = await notice(page);
    assert.match(shown.text, /must be served|cannot run/);
    assert.match(shown.text, /tools\/serve-web/);
    assert.match(shown.text, /any static web server/);
    assert.deepEqual([shown.reload, shown.start], [false, false]);
    assert.doesNotMatch(shown.body, /No sound|worklet/i);
    await page.close();
  });

  test('with intro.wasm cut short or missing, the page says so in one sentence and offers a reload', async () => {
    for (const [name, spoil] of [
      ['cut short', (file) => fs.truncateSync(file, Math.floor(fs.statSync(file).size / 2))],
      ['missing', (file) => fs.rmSync(file)],
    ]) {
      const copy = path.join(ScratchDir, `page-wasm-${name.replace(' ', '-')}`);
      fs.rmSync(copy, { recursive: true, force: true });
      fs.cpSync(WebDir, copy, { recursive: true });
      spoil(path.join(copy, 'intro.wasm'));
      const server = await serve(copy);
      try {
        const page = await open('', context, `http://127.0.0.1:${server.address().port}/`);
        const shown = await notice(page);
        assert.equal(shown.text, 'The program (intro.wasm) is missing or damaged: reload the page, or put the page\'s folder on the server again.', name);
        assert.deepEqual([shown.reload, shown.start], [true, false], name);
        assert.doesNotMatch(shown.body, /RuntimeError|Aborted|ASSERTIONS|wasm streaming/, name);
        await page.close();
      } finally {
        server.close();
      }
    }
  });

  test('the link downloads INTRO.COM, byte for byte the DOS build', async () => {
    const page = await open();
    const link = page.locator('#download');
    assert.ok(await link.isVisible());
    // The DOSBox command keeps the picture at 4:3.
    assert.match(await page.locator('.dos').textContent(), /dosbox -conf 43\.conf INTRO\.COM, 43\.conf holding the\s+lines \[render\] and aspect=true/);
    const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
    assert.equal(download.suggestedFilename(), 'INTRO.COM');
    const saved = path.join(ScratchDir, 'downloaded.com');
    await download.saveAs(saved);
    assert.ok(fs.readFileSync(saved).equals(fs.readFileSync(IntroCom)), 'the download is build/INTRO.COM');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The first screen of a laptop and of a phone either way up. On each, before the
  // start, the title, the picture and its controls are on screen; while the intro
  // plays, the whole picture is. A tap (phone) or a key (laptop) ends the graphics
  // stage, the credits and the prompt follow, and "Run again" starts it afresh.
  for (const viewport of [
    { width: 1366, height: 768 },
    { width: 1280, height: 800 },
    { width: 1920, height: 1080 },
    { width: 390, height: 844, phone: true },
    { width: 844, height: 390, phone: true },
  ]) {
    const name = `${viewport.width}x${viewport.height}${viewport.phone ? ' (touch)' : ''}`;
    test(`on ${name}: all on screen, the graphics stage ended by a ${viewport.phone ? 'tap' : 'key'}, run again`, async () => {
      const where = await browser.newContext({
        viewport: { width: viewport.width, height: viewport.height },
        hasTouch: !!viewport.phone,
        isMobile: !!viewport.phone,
      });
      const page = await open('?fast', where);
      await waitFor(page, () => intro.state().width === 640);
      const onScreen = async (selector) => {
        const box = await page.locator(selector).boundingBox();
        assert.ok(box && box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width + 0.5 &&
          box.y + box.height <= viewport.height + 0.5, `${selector} on screen at ${name}: ${JSON.stringify(box)}`);
        return box;
      };
      for (const selector of ['h1', '#screen', '#start', '#status', '#fullscreen']) await onScreen(selector);
      assert.equal(await page.locator('#break').isVisible(), false, 'no Break before a touch');

      if (viewport.phone) await page.tap('#start');
      else await page.click('#start');
      await waitFor(page, () => intro.state().width === 320 && intro.state().time >= 3);
      const picture = await onScreen('#screen');
      assert.ok(Math.abs(picture.width / picture.height - 4 / 3) < 0.01, `4:3, got ${picture.width}x${picture.height}`);
      if (viewport.phone && viewport.width > viewport.height)
        assert.ok(picture.height >= viewport.height - 1, `the picture takes the screen: ${picture.height}`);
      assert.equal(await page.locator('#break').isVisible(), !!viewport.phone, 'Break only on a touched page');
      if (viewport.phone) {
        await onScreen('#break');
        // Fullscreen shows the picture alone, whole and as large as the screen allows.
        await page.tap('#fullscreen');
        await waitFor(page, () => document.fullscreenElement !== null || document.getElementById('frame').classList.contains('filled'));
        const full = await onScreen('#screen');
        assert.ok(Math.max(full.width / viewport.width, full.height / viewport.height) > 0.99, `fullscreen picture: ${JSON.stringify(full)}`);
        await page.evaluate(() => document.fullscreenElement ? document.exitFullscreen() : document.getElementById('frame').classList.remove('filled'));
        await page.tap('#screen');
      } else {
        await page.keyboard.press('Enter');
      }
      await waitFor(page, () => intro.state().width === 640, null, 15000);
      await waitFor(page, (text) => intro.text()[0].includes(text), CreditsText, 30000);
      await waitFor(page, () => intro.state().exitCode !== null, null, 15000);
      assert.equal((await state(page)).exitCode, 0);
      const rows = await page.evaluate(() => intro.text());
      assert.ok(rows.some((row) => row.startsWith(Prompt)), `the prompt:\n${rows.join('\n')}`);

      const again = await onScreen('#again');
      assert.ok(again.width > 0);
      if (viewport.phone) await page.tap('#again');
      else await page.click('#again');
      await waitFor(page, () => intro.state().runs === 2 && intro.state().exitCode === null);
      assert.equal(await page.locator('#again').isVisible(), false);
      await waitFor(page, () => intro.state().width === 320 && intro.state().time >= 3, null, 15000);
      assert.deepEqual(page.errors, []);
      await where.close();
    });
  }

  // On a phone the panel goes under the picture held upright, as wide as the page,
  // and beside it on its side; the whole picture stays on screen.
  for (const viewport of [{ width: 390, height: 844 }, { width: 844, height: 390 }]) {
    test(`Look inside on a ${viewport.width}x${viewport.height} phone`, async () => {
      const where = await browser.newContext({ viewport, hasTouch: true, isMobile: true });
      const page = await open('?fast', where);
      await page.tap('#start');
      await waitFor(page, () => intro.state().width === 320);
      await page.tap('#inspect');
      const picture = await page.locator('#screen').boundingBox(), panel = await page.locator('#panel').boundingBox();
      assert.ok(picture.x >= 0 && picture.y >= 0 && picture.x + picture.width <= viewport.width + 0.5 &&
        picture.y + picture.height <= viewport.height + 0.5, `the picture on screen: ${JSON.stringify(picture)}`);
      const boxes = `${JSON.stringify(picture)} ${JSON.stringify(panel)}`;
      if (viewport.width < viewport.height) {
        assert.ok(panel.y >= picture.y + picture.height && Math.abs(panel.width - picture.width) < 1, `under: ${boxes}`);
      } else {
        assert.ok(panel.x >= picture.x + picture.width && panel.x + panel.width <= viewport.width &&
          Math.abs(panel.height - picture.height) < 1, `beside: ${boxes}`);
      }
      assert.ok(Math.abs(panel.height / panel.width - 1.5) < 0.01, `the panel at 2:3: ${JSON.stringify(panel)}`);
      assert.deepEqual(page.errors, []);
      await where.close();
    });
  }

  test('Break on a touch screen breaks the intro as Ctrl+Break does', async () => {
    const where = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    const page = await open('', where);
    await page.tap('#start');
    await waitFor(page, () => intro.state().width === 320 && intro.state().time >= 2);
    await page.tap('#break');
    await waitFor(page, () => intro.state().exitCode !== null, null, 15000);
    assert.equal((await state(page)).exitCode, 255);
    await where.close();
  });
});

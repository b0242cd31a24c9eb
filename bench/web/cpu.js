// The web page's CPU figures: headless Chromium (--disable-gpu) plays the intro's
// page and the floor page beside it (floor.html: a changing canvas and silence
// through an AudioWorklet) for the same seconds after the start click each, taking
// turns four times, and the CPU time of all Chromium's processes, summed from /proc, is
// compared. The page is measured served cross-origin isolated (as tools/serve-web
// serves it) and, for web_plain_vs_floor_cpu_ratio, served plainly.
//   node bench/web/cpu.js BUILD_DIR [WINDOW_CPU_SECONDS]
// prints the page's size (web_wasm_bytes, web_page_gzip_bytes: every file the page
// loads, gzipped), web_page_cpu_seconds, web_floor_cpu_seconds, web_vs_floor_cpu_ratio,
// web_plain_vs_floor_cpu_ratio, the page with the inspector's panel open
// (web_inspect_cpu_seconds, web_inspect_vs_page_cpu_ratio) and, given the native
// window's CPU seconds for as long (bench/run's host_window_cpu_seconds),
// web_vs_window_cpu_ratio.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { serve, withBrowser } = require('./browser');

const Seconds = 20;
const Turns = 4;
// What the page loads, all of it.
const PageFiles = ['index.html', 'style.css', 'favicon.svg', 'page.js', 'intro.wasm'];

const [buildDir, windowArgument] = process.argv.slice(2);
if (!buildDir) {
  console.error('Give the build folder: node bench/web/cpu.js BUILD_DIR [WINDOW_CPU_SECONDS]');
  process.exit(2);
}

// User and system CPU seconds so far of every process under `root`, by process id.
function treeTimes(root) {
  const ticks = 100; // USER_HZ on Linux
  const parents = new Map(), times = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      times.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / ticks);
    } catch (error) {
      // the process ended while being read
    }
  }
  const inTree = (pid) => {
    for (let at = pid; at > 1; at = parents.get(at)) if (at === root) return true;
    return false;
  };
  const result = new Map();
  for (const [pid, seconds] of times) if (inTree(pid)) result.set(pid, seconds);
  return result;
}

// The browser's own process: the one whose command line names this profile and no
// process type (Debian's /usr/bin/chromium starts /usr/lib/chromium/chromium).
function browserPid(profile) {
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const command = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0');
      if (command.includes(`--user-data-dir=${profile}`) && !command.some((arg) => arg.startsWith('--type=')))
        return Number(entry);
    } catch (error) {
      // gone
    }
  }
  return null;
}

// CPU seconds of a fresh Chromium over `Seconds` after the start click on `url`; with
// `inspect`, "Look inside" is clicked first.
function measure(url, started, inspect) {
  return withBrowser(buildDir, async (page, profile) => {
    await page.goto(url);
    await page.click('#start');
    if (inspect) await page.click('#inspect');
    await page.waitForFunction(started, null, { timeout: 30000 });
    const root = browserPid(profile);
    if (!root) throw new Error('the browser process was not found');
    const before = treeTimes(root);
    await new Promise((resolve) => setTimeout(resolve, Seconds * 1000));
    const after = treeTimes(root);
    let total = 0;
    for (const [pid, seconds] of after) total += seconds - (before.get(pid) || 0);
    return total;
  });
}

(async () => {
  const server = await serve(buildDir);
  const base = `http://127.0.0.1:${server.address().port}/`;
  try {
    const web = path.join(buildDir, 'web');
    // (An older page may lack some of them.)
    const gzipped = PageFiles.filter((file) => fs.existsSync(path.join(web, file))).reduce((sum, file) =>
      sum + zlib.gzipSync(fs.readFileSync(path.join(web, file)), { level: 9 }).length, 0);
    console.log(`web_wasm_bytes: ${fs.statSync(path.join(web, 'intro.wasm')).size} bytes`);
    console.log(`web_page_gzip_bytes: ${gzipped} bytes`);
    // The machine's load drifts, and one run of 20 s can be 15% off the next: the
    // pages take turns four times, in one order and then the other (so that a steady
    // drift weighs on all alike), and each figure is the mean of its runs.
    const started = () => intro.state().clock === 'audio';
    const runs = [
      { url: 'floor/floor.html', started: () => window.floorState.started, seconds: 0 },
      { url: 'index.html?seed=1', started, seconds: 0 },
      { url: 'plain/index.html?seed=1', started, seconds: 0 },
      { url: 'index.html?seed=1', started, seconds: 0, inspect: true },
    ];
    for (let turn = 0; turn < Turns; turn++) {
      for (const run of turn % 2 ? [...runs].reverse() : runs)
        run.seconds += await measure(base + run.url, run.started, run.inspect) / Turns;
    }
    const [floor, page, plain, inspect] = runs.map((run) => run.seconds);
    const print = (name, value, unit, decimals) => console.log(`${name}: ${value.toFixed(decimals)} ${unit}`);
    print('web_page_cpu_seconds', page, 's', 3);
    print('web_floor_cpu_seconds', floor, 's', 3);
    print('web_vs_floor_cpu_ratio', page / floor, 'x', 3);
    print('web_plain_vs_floor_cpu_ratio', plain / floor, 'x', 3);
    print('web_inspect_cpu_seconds', inspect, 's', 3);
    print('web_inspect_vs_page_cpu_ratio', inspect / page, 'x', 3);
    if (windowArgument) print('web_vs_window_cpu_ratio', page / Number(windowArgument), 'x', 3);
  } finally {
    server.close();
  }
})().catch((error) => {
  console.error(`bench: the web page's CPU could not be measured: ${error.message}`);
  process.exit(1);
});

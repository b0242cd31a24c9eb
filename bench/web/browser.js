// What the web page's benchmarks share: the page's folder served isolated and plainly
// beside the floor page, and a fresh headless Chromium on a profile of its own.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

const Chromium = '/usr/bin/chromium';
const Viewport = { width: 1366, height: 768 };
const Types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
  '.svg': 'image/svg+xml',
};
const Isolated = { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' };

// The page's folder at / served cross-origin isolated, as tools/serve-web serves it
// (its sound goes to the worklet through shared memory), and at /plain/ as a plain
// static server serves it (messages carry its sound); the floor at /floor/.
function serve(buildDir) {
  const web = path.join(buildDir, 'web');
  const roots = { '/floor/': __dirname, '/plain/': web, '/': web };
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://localhost').pathname;
    const prefix = Object.keys(roots).find((root) => name.startsWith(root));
    const file = path.join(roots[prefix], path.normalize(name.slice(prefix.length)));
    const headers = prefix === '/plain/' ? {} : Isolated;
    fs.readFile(file, (error, data) => {
      response.writeHead(error ? 404 : 200, { 'content-type': Types[path.extname(file)] || 'application/octet-stream', ...headers });
      response.end(error ? undefined : data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function playwright(buildDir) {
  return require(path.resolve(buildDir, 'tests/web/node_modules/playwright-core'));
}

// A fresh Chromium on a profile of its own, which `use` gets with the profile's
// folder; closed and its profile removed afterwards. `extraArgs` go on its command line.
async function withBrowser(buildDir, use, extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'web-bench-'));
  const context = await playwright(buildDir).chromium.launchPersistentContext(profile, {
    executablePath: Chromium,
    headless: true,
    viewport: Viewport,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync', ...extraArgs],
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    return await use(page, profile);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

module.exports = { Chromium, serve, playwright, withBrowser };

// Fails the build when the whole page, every file it loads gzipped at level 9 (as
// bench/web/cpu.js weighs it), is larger than BUDGET bytes, and says by how much.
//   node check_page_size.js WEB_DIR BUDGET
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const PageFiles = ['index.html', 'style.css', 'favicon.svg', 'page.js', 'intro.wasm'];

const [dir, budgetText] = process.argv.slice(2);
const budget = Number(budgetText);
if (!dir || !(budget > 0)) {
  console.error('Give the page folder and its budget in bytes: node check_page_size.js WEB_DIR BUDGET');
  process.exit(2);
}
const missing = PageFiles.filter((file) => !fs.existsSync(path.join(dir, file)));
if (missing.length) {
  console.error(`${dir} lacks ${missing.join(', ')}: the page is not built.`);
  process.exit(1);
}
const size = PageFiles.reduce((sum, file) =>
  sum + zlib.gzipSync(fs.readFileSync(path.join(dir, file)), { level: 9 }).length, 0);
if (size > budget) {
  console.error(`The page in ${dir} is ${size} bytes gzipped, ${size - budget} over its budget of ${budget}: the page must stay small.`);
  process.exit(1);
}
console.log(`The page in ${dir}: ${size} bytes gzipped of ${budget}`);

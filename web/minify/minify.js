// Makes one file of the page small for the build's web folder: its scripts through
// terser, its style sheet through csso. The readable sources stay in web/page/ (and
// emscripten's glue is made small where the build writes it).
//   NODE_PATH=FOLDER_WITH_TERSER_AND_CSSO node minify.js SOURCE OUTPUT
'use strict';

const fs = require('node:fs');
const path = require('node:path');

// Each script's top-level names are its own (the page's scripts are classic scripts
// and the worklet has a scope of its own), but for Module: the object through which
// page.js and emscripten's glue meet.
const ScriptOptions = {
  ecma: 2020,
  toplevel: true,
  compress: { passes: 2 },
  mangle: { reserved: ['Module'] },
  format: { comments: false },
};

async function minify(source, text) {
  switch (path.extname(source)) {
    case '.js': return (await require('terser').minify(text, ScriptOptions)).code;
    // Without restructuring: it would merge a rule's fallback declarations into the
    // last one (image-rendering: pixelated before crisp-edges, for browsers without it).
    case '.css': return require('csso').minify(text, { restructure: false }).css;
    default: throw new Error(`${source}: only .js and .css files are made small here.`);
  }
}

async function main() {
  const [source, output] = process.argv.slice(2);
  if (!source || !output) {
    console.error('Give the file and where its small form goes: node minify.js SOURCE OUTPUT');
    process.exit(2);
  }
  const small = await minify(source, fs.readFileSync(source, 'utf8'));
  fs.writeFileSync(output, small);
}

main().catch((error) => {
  console.error(`minify: ${error.message}`);
  process.exit(1);
});

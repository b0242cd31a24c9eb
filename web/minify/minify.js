// Makes one file of the page small for the build's web folder: its scripts through
// terser, its style sheet through csso. The readable sources stay in web/page/ (and
// emscripten's glue is made small where the build writes it).
//   NODE_PATH=FOLDER_WITH_TERSER_AND_CSSO node minify.js SOURCE... OUTPUT
'use strict';

const fs = require('node:fs');
const path = require('node:path');

// Each script's top-level names are its own: the page's scripts and emscripten's glue
// are one file, which no other script shares names with.
const ScriptOptions = {
  ecma: 2020,
  toplevel: true,
  compress: { passes: 2 },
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

// Several scripts make one file, in their order: the page's own scripts share one,
// which each context (the page, its worker, its worklet) loads.
async function main() {
  const files = process.argv.slice(2), output = files.pop();
  if (!files.length || !output) {
    console.error('Give the files and where their small form goes: node minify.js SOURCE... OUTPUT');
    process.exit(2);
  }
  const text = files.map((file) => fs.readFileSync(file, 'utf8')).join('\n');
  fs.writeFileSync(output, await minify(files[0], text));
}

main().catch((error) => {
  console.error(`minify: ${error.message}`);
  process.exit(1);
});

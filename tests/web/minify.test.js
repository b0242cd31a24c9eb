// The page's style sheet as the build makes it small: every rule keeps each of its
// declarations, fallbacks included (a property given twice in one rule, the second
// for browsers that know it and the first for those that do not).
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const Source = path.join(__dirname, '../../web/page/style.css');
const Built = path.join(process.env.WEB_DIR || '', 'style.css');

// How many times each rule declares each property: "selector|property" -> count.
function declarations(css) {
  const counts = new Map();
  const text = css.replace(/\/\*[\s\S]*?\*\//g, '');
  for (const [, selector, body] of text.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    const rule = selector.replace(/\s+/g, '');
    for (const declaration of body.split(';')) {
      const colon = declaration.indexOf(':');
      if (colon < 0) continue;
      const key = `${rule}|${declaration.slice(0, colon).trim()}`;
      counts.set(key, (counts.get(key) || 0) + 1);
    }
  }
  return counts;
}

test('the built style sheet keeps every fallback declaration of the source', { skip: !fs.existsSync(Built) && 'no web page built (WEB_DIR)' }, () => {
  const built = declarations(fs.readFileSync(Built, 'utf8'));
  const fallbacks = [...declarations(fs.readFileSync(Source, 'utf8'))].filter(([, count]) => count > 1);
  assert.ok(fallbacks.some(([key]) => key === '#screen|image-rendering'), 'the source gives image-rendering twice');
  for (const [key, count] of fallbacks) assert.equal(built.get(key) || 0, count, key);
});

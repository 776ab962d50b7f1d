// Makes zoltari.html: the whole page in one file, for a double click from the disk (file://):
// the script inline, the wasm in it as base64, the favicon as a data URL. What a file cannot
// use (the manifest, the service worker) is left out.
//   node single_file.js SITE_DIR OUT.html
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const [site, out] = process.argv.slice(2);
const read = (name) => fs.readFileSync(path.join(site, name));

// Each piece must be found exactly once, or the page would be made wrong without a word.
function replaceOnce(text, from, to) {
  const at = text.indexOf(from);
  if (at < 0 || text.indexOf(from, at + 1) >= 0) throw new Error(`single_file.js: ${JSON.stringify(from)} is not in the page once`);
  return text.slice(0, at) + to + text.slice(at + from.length);
}

// No "</script" may end the inline script early.
const inline = (script) => script.replace(/<\/script/gi, '<\\/script');

let page = read('index.html').toString('utf8');
page = replaceOnce(page, '<link rel="icon" href="icon-32.png" type="image/png">',
  `<link rel="icon" href="data:image/png;base64,${read('icon-32.png').toString('base64')}" type="image/png">`);
page = replaceOnce(page, '<link rel="apple-touch-icon" href="icon-192.png">\n', '');
page = replaceOnce(page, '<link rel="manifest" href="manifest.webmanifest">\n', '');
page = page.replace(/<script>\n  \/\/ Installs the page for offline play;[\s\S]*?<\/script>\n/, '');
if (page.includes('serviceWorker')) throw new Error('single_file.js: the service worker is still in the page');
const wasm = read('zoltari.wasm').toString('base64');
page = replaceOnce(page, '<script src="replay.js"></script>', `<script>${inline(read('replay.js').toString('utf8'))}</script>`);
// The Module that replay.js began, given the wasm too.
page = replaceOnce(page, '<script src="zoltari.js"></script>',
  `<script>var Module = window.Module || {}; Module.wasmBinary = Uint8Array.from(atob('${wasm}'), (c) => c.charCodeAt(0));</script>\n` +
  `<script>${inline(read('zoltari.js').toString('utf8'))}</script>`);
fs.writeFileSync(`${out}.new`, page);
fs.renameSync(`${out}.new`, out);

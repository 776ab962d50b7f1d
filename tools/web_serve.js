// The built page served on 127.0.0.1 and a headless chromium to load it: what the browser tests,
// the web benchmark and the docs' screenshots share.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { chromium } = require('playwright-core');

const Types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };

// The chromium on PATH (or $CHROMIUM), as users' browsers may live elsewhere than Debian's.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  return '/usr/bin/chromium';
}

// Serves the files of `dir` (nothing outside it) on a free port; resolves to the server and its
// address, ending in '/'.
async function serveDir(dir) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://x').pathname.replace(/^\/$/, '/index.html');
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file)) { res.writeHead(404).end(); return; }
    res.writeHead(200, { 'Content-Type': Types[path.extname(file)] || 'application/octet-stream' });
    res.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, base: `http://127.0.0.1:${server.address().port}/` };
}

// Headless chromium with nothing that reaches the network; playwright-core gives every launch a
// fresh profile of its own. Without a sandbox only as root, where chromium refuses to start.
function chromiumArgs() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return args;
}

function launchChromium() {
  return chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs() });
}

// The same with a profile in `dir` that outlives the context, as a user's does: not incognito,
// so the page can be installed.
function launchProfile(dir, options = {}) {
  return chromium.launchPersistentContext(dir, { executablePath: chromiumPath(), args: chromiumArgs(), ...options });
}

module.exports = { serveDir, launchChromium, launchProfile };

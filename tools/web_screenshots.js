// The docs' pictures of the web page, from headless chromium: doc/web-title.png and
// doc/web-menu.png, the canvas alone at 960 x 720 (4:3). Run by tools/web-screenshots.sh.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { chromium } = require('playwright-core');

const site = path.resolve(process.env.ZOLTARI_WEB_SITE || 'build-web/site');
const out = path.resolve(process.env.ZOLTARI_DOC_DIR || 'doc');

(async () => {
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://x').pathname.replace(/^\/$/, '/index.html');
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file)) { res.writeHead(404).end(); return; }
    const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(fs.readFileSync(file));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args });
  try {
    const page = await browser.newPage({ viewport: { width: 960, height: 780 } });
    await page.goto(`http://127.0.0.1:${server.address().port}/?seed=5`);
    await page.waitForFunction(() => window.Module && Module.webFrames > 0);
    const canvas = page.locator('#screen');
    await canvas.screenshot({ path: path.join(out, 'web-title.png') });
    await page.keyboard.press('Space');
    await page.waitForTimeout(300);
    await page.keyboard.press('KeyA'); // the menu's answer to a key it does not know, on row 24
    await page.waitForTimeout(300);
    await canvas.screenshot({ path: path.join(out, 'web-menu.png') });
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });

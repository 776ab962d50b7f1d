// The docs' pictures of the web page, from headless chromium: doc/web-title.png and
// doc/web-menu.png, the canvas alone at 960 x 720 (4:3). Run by tools/web-screenshots.sh.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { serveDir, launchChromium } = require('../tools/web_serve.js');

const site = path.resolve(process.env.ZOLTARI_WEB_SITE || 'build-web/site');
const out = path.resolve(process.env.ZOLTARI_DOC_DIR || 'doc');

(async () => {
  const { server, base } = await serveDir(site);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 960, height: 780 } });
    await page.goto(`${base}?seed=5`);
    await page.waitForFunction(() => window.Module && Module.webFrames > 0);
    const canvas = page.locator('#screen');
    await canvas.screenshot({ path: path.join(out, 'web-title.png') });
    const row24 = () => String.fromCharCode(...Module.webTest.cells().slice(24 * 80).map((c) => c & 0xFF));
    const title = await page.evaluate(() => Module.webTest.cells().join());
    await page.keyboard.press('Space');
    await page.waitForFunction((t) => Module.webTest.cells().join() !== t, title);
    await page.keyboard.press('KeyA'); // the menu's answer to a key it does not know, on row 24
    await page.waitForFunction(`(${row24})().includes('Tuntematon avain')`);
    await canvas.screenshot({ path: path.join(out, 'web-menu.png') });
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });

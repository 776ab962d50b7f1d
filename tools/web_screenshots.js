// The docs' pictures of the web page, from headless chromium: doc/web-title.png and
// doc/web-menu.png, the screen alone at 960 x 720 (4:3), and the whole page on a phone (390 x 844
// CSS px at 3 device pixels each): doc/web-phone-portrait.png and doc/web-phone-landscape.png at
// the main menu, doc/web-phone-after.png after a game. Run by tools/web-screenshots.sh.
'use strict';
const path = require('node:path');
const { serveDir, launchChromium } = require('../tools/web_serve.js');

const site = path.resolve(process.env.ZOLTARI_WEB_SITE || 'build-web/site');
const out = path.resolve(process.env.ZOLTARI_DOC_DIR || 'doc');

const row24 = () => String.fromCharCode(...Module.webTest.cells().slice(24 * 80).map((c) => c & 0xFF));

async function toMenu(page) {
  const title = await page.evaluate(() => Module.webTest.cells().join());
  await page.keyboard.press('Space');
  await page.waitForFunction((t) => Module.webTest.cells().join() !== t, title);
}

async function phone(browser, base) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.goto(`${base}?seed=5`);
  await page.waitForFunction(() => window.Module && Module.webFrames > 0);
  await toMenu(page);
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(out, 'web-phone-portrait.png') });
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(out, 'web-phone-landscape.png') });
  await page.setViewportSize({ width: 390, height: 844 });
  // Quitting from the menu, keys through the story, to the final screen and the table.
  for (const code of ['Escape', 'Space', 'Space', 'Space']) {
    await page.tap(`#touchkeys [data-code=${code}]`);
    await page.waitForTimeout(200);
    if (await page.evaluate(() => Module.webOver === true)) break;
  }
  await page.waitForFunction(() => Module.webOver === true, null, { timeout: 30000 });
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(out, 'web-phone-after.png') });
  await context.close();
}

(async () => {
  const { server, base } = await serveDir(site);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 960, height: 780 } });
    await page.goto(`${base}?seed=5`);
    await page.waitForFunction(() => window.Module && Module.webFrames > 0);
    const screen = page.locator('#view');
    await screen.screenshot({ path: path.join(out, 'web-title.png') });
    await toMenu(page);
    await page.keyboard.press('KeyA'); // the menu's answer to a key it does not know, on row 24
    await page.waitForFunction(`(${row24})().includes('Tuntematon avain')`);
    await screen.screenshot({ path: path.join(out, 'web-menu.png') });
    await phone(browser, base);
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });

// A hidden page: the game clock stands still and nothing is drawn.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const {
  site, Space, expected, open, started, showsCells,
} = require('./browser_rig.js');

const served = site();

test('the game clock stands still while the page is hidden', async () => {
  const context = await served.browser.newContext();
  const page = await open(served, context);
  await started(page);
  await page.keyboard.press('Space');
  await showsCells(page, expected([[Space, 1]]).cells);
  // Headless chromium never hides a page: the page is told as a browser tells it.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const hiddenAt = await page.evaluate(() => Module.webTest.ticks());
  const framesHidden = await page.evaluate(() => Module.webFrames);
  await page.waitForTimeout(1500);
  assert.equal(await page.evaluate(() => Module.webTest.ticks()), hiddenAt, 'ticks went on while hidden');
  assert.equal(await page.evaluate(() => Module.webFrames), framesHidden, 'frames were drawn while hidden');
  await setHidden(false);
  await page.waitForTimeout(1100);
  const ran = (await page.evaluate(() => Module.webTest.ticks())) - hiddenAt;
  assert.ok(ran >= 17 && ran <= 24, `${ran} ticks in 1.1 s after showing again`); // 18.2 a second
  assert.deepEqual(page.errors, []);
  await context.close();
});

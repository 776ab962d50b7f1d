// The idle page draws only what changes: the cursor's blink.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const {
  site, Space, expected, open, started, showsCells,
} = require('./browser_rig.js');

const served = site();

test('nothing is drawn while nothing changes: the cursor blink alone on the main menu', async () => {
  const context = await served.browser.newContext();
  const page = await open(served, context);
  await started(page);
  await page.keyboard.press('Space');
  await showsCells(page, expected([[Space, 1]]).cells);
  const before = await page.evaluate(() => Module.webFrames);
  await page.waitForTimeout(2000);
  const frames = (await page.evaluate(() => Module.webFrames)) - before;
  // The cursor toggles 70.086 / 8 times a second: about 17 frames in 2 s; a frame loop gives 120.
  assert.ok(frames >= 8 && frames <= 22, `${frames} frames in 2 s`);
  await context.close();
});

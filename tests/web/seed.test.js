// A ?seed= that is not a whole number.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const {
  site, open,
} = require('./browser_rig.js');

const served = site();

test('a seed that is not a whole number is refused, not replaced', async () => {
  const context = await served.browser.newContext();
  const page = await open(served, context, '?seed=12x');
  await page.waitForFunction(() => document.getElementById('message').textContent !== '', null, { timeout: 10000 });
  assert.match(await page.textContent('#message'), /not a whole number/);
  assert.equal(await page.evaluate(() => Module.webFrames), 0);
  await context.close();
});

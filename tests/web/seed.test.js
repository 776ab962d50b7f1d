// A ?seed= that is not a whole number that fits: refused, with the text shown as it came.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const {
  site, open,
} = require('./browser_rig.js');

const served = site();

test('a seed that is not a whole number is refused, not replaced', async () => {
  // [query, the seed as the message shows it]
  const cases = [
    ['12x', '12x'],
    ['5%00', '5\\x00'], // a NUL must not end the number early
    ['%005', '\\x005'],
    ['5%0A', '5\\x0a'],
    ['', ''],
    ['-1', '-1'],
    ['+5', ' 5'],
    ['18446744073709551616', '18446744073709551616'],
  ];
  const context = await served.browser.newContext();
  for (const [query, shown] of cases) {
    const page = await open(served, context, `?seed=${query}`);
    await page.waitForFunction(() => document.getElementById('message').textContent !== '', null, { timeout: 10000 });
    assert.equal(await page.textContent('#message'),
                 `?seed=${shown} ei ole kokonaisluku väliltä 0–18446744073709551615`, query);
    assert.equal(await page.evaluate(() => Module.webFrames), 0, query);
    await page.close();
  }
  await context.close();
});

// A whole game in the page, from keys given for ticks to its ending, its record kept in the
// browser's storage and listed; then a game played again.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const {
  site, expected, open, cellsOf, screenText, showsCells, canvasDiff, WholeGame, playToEnd,
} = require('./browser_rig.js');

const served = site();

test('a whole game to its ending: the scripted game\'s final screen, the record kept and listed', async () => {
  const keys = WholeGame;
  const context = await served.browser.newContext();
  const page = await open(served, context);
  const final = await playToEnd(page, keys);
  const want = expected(keys, null);
  assert.equal(screenText(final), screenText(want.cells));
  assert.deepEqual(final, want.cells);
  assert.deepEqual(await canvasDiff(page, want), []);

  const kept = (await page.evaluate(() => localStorage.getItem('zoltari.scores'))).trim().split('\n');
  assert.equal(kept.length, 1);
  const fields = kept[0].split('\t');
  assert.equal(fields[0], '2');
  assert.equal(fields[2], 'web');
  assert.equal(fields[7], 'lamer');
  const money = screenText(want.cells).match(/Rahhaa\.+: (\d+) markkaa/)[1];
  assert.equal(fields[4], money);
  assert.equal(await page.isVisible('#after'), true);
  const table = await page.textContent('#scores');
  assert.match(table, /1 peli tallessa/);
  assert.match(table, new RegExp(`\\b${money}\\b.*lameri`)); // the file's "lamer", in Finnish

  // Playing again starts over; the record stays.
  await page.click('#again');
  await page.waitForFunction(() => window.Module && Module.webFrames > 0, null, { timeout: 10000 });
  await showsCells(page, expected([]).cells);
  assert.equal((await page.evaluate(() => localStorage.getItem('zoltari.scores'))).trim().split('\n').length, 1);
  assert.deepEqual(page.errors, []);
  await context.close();
});

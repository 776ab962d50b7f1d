// The page's on-screen keys, tapped on a touch screen.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const {
  site, Space, Key1, Esc, expected, open, started, cellsOf, screenText, showsCells,
} = require('./browser_rig.js');

const served = site();

test('the on-screen keys play by touch', async () => {
  const context = await served.browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 800, height: 900 } });
  const page = await open(served, context);
  await started(page);
  assert.equal(await page.isVisible('#touchkeys'), true);
  await page.tap('#touchkeys [data-code=Space]');
  await showsCells(page, expected([[Space, 1]]).cells);
  await page.tap('#touchkeys [data-code=Digit1]');
  await showsCells(page, expected([[Space, 1], [Key1, 2]]).cells);
  // What follows Esc depends on the tick the game takes it at. That is the tick at which the page
  // hands the key over (not one read before the tap, which a loaded machine delivers ticks
  // later), or, on a loaded machine, up to some ticks before: the game's waits drop the ticks
  // they overshoot, so its own time may fall behind the page's clock, never ahead.
  await page.evaluate(() => {
    const key = Module._web_key;
    Module._web_key = (...args) => { window.keyTick = Module._web_ticks(); return key(...args); };
  });
  await page.tap('#touchkeys [data-code=Escape]');
  await page.waitForFunction(() => window.keyTick !== undefined);
  const tick = await page.evaluate(() => window.keyTick);
  await page.waitForFunction((t) => Module.webTest.ticks() >= t + 40, tick); // the menu after it stands still
  const shown = await cellsOf(page);
  const escAt = (t) => expected([[Space, 1], [Key1, 2], [Esc, t]], t + 40).cells;
  const taken = Array.from({ length: 21 }, (_, i) => tick - i).find((t) => escAt(t).every((c, i) => c === shown[i]));
  if (taken === undefined) assert.equal(screenText(shown), screenText(escAt(tick)), `Esc handed over at tick ${tick}`);
  assert.notEqual(taken, undefined, `the screen after Esc at tick ${tick} is no scripted screen of Esc up to 20 ticks before`);
  assert.deepEqual(page.errors, []);
  await context.close();
});

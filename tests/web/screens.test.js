// The title, the main menu and the shop in the page: the scripted platform's cells, and the canvas
// drawn as the shared VGA drawing draws them.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const {
  site, Space, Key1, expected, open, started, showsCells, canvasDiff, solidCellsMatchPalette,
} = require('./browser_rig.js');

const served = site();

test('the title, the main menu and the shop: the scripted cells, drawn as the VGA draws them', async () => {
  const context = await served.browser.newContext({ viewport: { width: 1000, height: 800 } });
  const page = await open(served, context);
  const screens = [
    { keys: [], press: null },
    { keys: [[Space, 1]], press: 'Space' },
    { keys: [[Space, 1], [Key1, 2]], press: 'Digit1' },
  ];
  await started(page);
  for (const { keys, press } of screens) {
    if (press) await page.keyboard.press(press);
    const want = expected(keys);
    await showsCells(page, want.cells);
    assert.deepEqual(await canvasDiff(page, want), [], `cells drawn differently after ${press}`);
    await solidCellsMatchPalette(page, want.cells);
  }
  // Crisp dots in the tube's 4:3.
  const box = await page.evaluate(() => {
    const s = document.getElementById('screen'), r = s.getBoundingClientRect();
    return { w: r.width, h: r.height, rendering: getComputedStyle(s).imageRendering };
  });
  assert.ok(Math.abs(box.w / box.h - 4 / 3) < 0.01, `aspect ${box.w} x ${box.h}`);
  assert.equal(box.rendering, 'pixelated');
  assert.deepEqual(page.errors, []);
  await context.close();
});

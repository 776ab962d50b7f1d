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
  const context = await served.browser.newContext({ viewport: { width: 1000, height: 800 }, deviceScaleFactor: 2 });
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
  // The tube's 4:3, sharp bilinear: the dots grown by the largest whole factors that fit the
  // view's device pixels (here 2 x 3), each dot exactly so many pixels, then the browser's
  // linear filter for the rest.
  const view = await page.evaluate(() => {
    const v = document.getElementById('view'), r = v.getBoundingClientRect();
    const dots = document.getElementById('screen').getContext('2d').getImageData(0, 0, 720, 400).data;
    const got = v.getContext('2d').getImageData(0, 0, v.width, v.height).data;
    const fx = v.width / 720, fy = v.height / 400;
    let wrong = 0;
    for (let y = 0; y < v.height; ++y)
      for (let x = 0; x < v.width; ++x) {
        const i = (y * v.width + x) * 4, j = (Math.floor(y / fy) * 720 + Math.floor(x / fx)) * 4;
        if (got[i] !== dots[j] || got[i + 1] !== dots[j + 1] || got[i + 2] !== dots[j + 2]) ++wrong;
      }
    return { w: r.width, h: r.height, fx, fy, wrong, rendering: getComputedStyle(v).imageRendering };
  });
  assert.ok(Math.abs(view.w / view.h - 4 / 3) < 0.01, `aspect ${view.w} x ${view.h}`);
  assert.deepEqual([view.fx, view.fy], [Math.floor(view.w * 2 / 720), Math.floor(view.h * 2 / 400)]);
  assert.deepEqual([view.fx, view.fy], [2, 3]);
  assert.equal(view.wrong, 0, 'view pixels that are not their dot');
  assert.equal(view.rendering, 'auto');
  assert.deepEqual(page.errors, []);
  await context.close();
});

// What the browser tests share: the site (or the contract's page) served here on 127.0.0.1,
// headless chromium, the scripted platform's screens to compare with (zoltari_web_expect), and
// the comparisons. Each *.test.js file is one ctest entry, so that they run side by side.
'use strict';
const { before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serveDir, launchChromium } = require('../../tools/web_serve.js');

const Expect = path.resolve(process.env.ZOLTARI_WEB_EXPECT || 'build/zoltari_web_expect');
const Palette = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF];
const Cols = 80, Rows = 25;
const Seed = 5;
// KeyCodes as the BIOS words (character high, scan code low).
const Space = 0x2039, Key1 = 0x3102, Esc = 0x1B01;

// Serves `dir` and starts chromium before the file's tests, and stops both after them. The
// returned object's browser and base (the server's address) are set once the tests run.
function serve(dir) {
  const served = { browser: null, base: null };
  let server;
  before(async () => {
    ({ server, base: served.base } = await serveDir(dir));
    served.browser = await launchChromium();
  });
  after(async () => {
    await served.browser?.close();
    server?.close();
  });
  return served;
}

const site = () => serve(process.env.ZOLTARI_WEB_SITE || 'build-web/site');

// The scripted game's screen at tick `until` (null: its end) for these keys ([KeyCode, tick]
// pairs): cells and RGBA pixels. The default is well before the main loop's first pressure step.
function expected(keys, until = 150, language = 'fi') {
  const rgba = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zoltari-web-')), 'screen.rgba');
  const args = [String(Seed), ...keys.map(([k, t]) => `${k.toString(16)}@${t}`), '--rgba', rgba];
  if (until !== null) args.push('--until', String(until));
  args.push('--lang', language);
  const cells = execFileSync(Expect, args, { encoding: 'utf8' }).trim().split(/\s+/).map((h) => parseInt(h, 16));
  assert.equal(cells.length, Cols * Rows);
  return { cells, rgba: fs.readFileSync(rgba) };
}

async function open(served, context, query = `?seed=${Seed}`) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(served.base + query);
  return page;
}

async function started(page) {
  await page.waitForFunction(() => window.Module && Module.webFrames > 0, null, { timeout: 10000 });
}

const cellsOf = (page) => page.evaluate(() => Module.webTest.cells());

function text(cells, row) {
  return cells.slice(row * Cols, (row + 1) * Cols).map((c) => String.fromCharCode(c & 0xFF)).join('');
}

function screenText(cells) {
  return Array.from({ length: Rows }, (_, r) => text(cells, r)).join('\n');
}

// Waits until the page shows `want`; on a timeout fails with both screens as text.
async function showsCells(page, want, timeout = 15000) {
  try {
    await page.waitForFunction((w) => Module.webTest.cells().every((c, i) => c === w[i]), want, { timeout, polling: 50 });
  } catch (e) {
    assert.equal(screenText(await cellsOf(page)), screenText(want), 'the page never showed the expected cells');
    assert.deepEqual(await cellsOf(page), want);
  }
}

// The canvas's pixels against the expected drawing, cell by cell; the cursor's lines of cell
// (0, 0) and blinking cells are left out (their phase is the page's clock's).
async function canvasDiff(page, want) {
  return page.evaluate(({ rgba, cells }) => {
    const bytes = Uint8Array.from(atob(rgba), (c) => c.charCodeAt(0));
    const got = document.getElementById('screen').getContext('2d').getImageData(0, 0, 720, 400).data;
    const bad = [];
    for (let cell = 0; cell < 2000; ++cell) {
      if (cells[cell] & 0x8000) continue;
      const x0 = (cell % 80) * 9, y0 = Math.floor(cell / 80) * 16;
      search: for (let y = y0; y < y0 + 16; ++y) {
        if (cell === 0 && (y === 13 || y === 14)) continue;
        for (let x = x0; x < x0 + 9; ++x) {
          const i = (y * 720 + x) * 4;
          if (got[i] !== bytes[i] || got[i + 1] !== bytes[i + 1] || got[i + 2] !== bytes[i + 2]) {
            bad.push(cell);
            break search;
          }
        }
      }
    }
    return bad;
  }, { rgba: want.rgba.toString('base64'), cells: want.cells });
}

// Independent of the VGA code: a blank cell is all background, a full block all foreground.
async function solidCellsMatchPalette(page, cells) {
  const checks = [];
  cells.forEach((c, i) => {
    const ch = c & 0xFF, attr = c >> 8;
    if ((ch === 0x20 || ch === 0xDB) && i !== 0 && !(attr & 0x80))
      checks.push([i, Palette[ch === 0xDB ? attr & 0x0F : (attr >> 4) & 0x07]]);
  });
  assert.ok(checks.length > 100);
  const wrong = await page.evaluate((list) => {
    const got = document.getElementById('screen').getContext('2d').getImageData(0, 0, 720, 400).data;
    return list.filter(([cell, rgb]) => {
      const x0 = (cell % 80) * 9, y0 = Math.floor(cell / 80) * 16;
      for (let y = y0; y < y0 + 16; ++y)
        for (let x = x0; x < x0 + 9; ++x) {
          const i = (y * 720 + x) * 4;
          if (((got[i] << 16) | (got[i + 1] << 8) | got[i + 2]) !== rgb) return true;
        }
      return false;
    }).map(([cell]) => cell);
  }, checks);
  assert.deepEqual(wrong, [], 'cells not in their palette colour');
}

// A whole game: the title's key, the shop and its typing, leaving it, a pressure step in the
// main loop, quitting, and a key in the ending's story: every kind of wait the game has.
const WholeGame = [[Space, 20], [Key1, 30], [Esc, 90], [Esc, 260], [Space, 300]];
// The shortest: the title, quitting at once, keys through the story.
const ShortGame = [[Space, 2], [Esc, 4], [Space, 6], [Space, 8], [Space, 10]];
const KeyNames = { [Space]: ['Space', ' '], [Key1]: ['Digit1', '1'], [Esc]: ['Escape', 'Escape'] };

// Gives the page the keys for their ticks and waits for the game's end; resolves to the final
// cells.
async function playToEnd(page, keys) {
  await page.waitForFunction(() => window.Module && Module.webTest && Module.calledRun, null, { timeout: 10000 });
  for (const [key, tick] of keys) {
    const [code, name] = KeyNames[key];
    assert.equal(await page.evaluate(([c, n, t]) => Module.webTest.keyAt(c, n, 0, t), [code, name, tick]), key);
  }
  await page.waitForFunction(() => Module.webOver === true, null, { timeout: 60000, polling: 200 });
  return cellsOf(page);
}

async function cdpKey(session, { code, key, text = '', vk = 0, location = 0, modifiers = 0 }) {
  await session.send('Input.dispatchKeyEvent',
    { type: text ? 'keyDown' : 'rawKeyDown', code, key, text, unmodifiedText: text,
      windowsVirtualKeyCode: vk, location, modifiers });
  await session.send('Input.dispatchKeyEvent',
    { type: 'keyUp', code, key, windowsVirtualKeyCode: vk, location, modifiers });
}

module.exports = {
  Cols, Rows, Seed, Space, Key1, Esc,
  serve, site, expected, open, started, cellsOf, text, screenText, showsCells, canvasDiff,
  solidCellsMatchPalette, cdpKey, WholeGame, ShortGame, playToEnd,
};

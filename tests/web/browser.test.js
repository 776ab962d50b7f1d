// The web page in headless chromium, against the site served here on 127.0.0.1: its screens
// against the scripted platform's cells and the shared VGA drawing, the keys through the DevTools
// protocol's key events, touches, a hidden page, a whole game to its ending and its record.
//
//   ZOLTARI_WEB_SITE=build-web/site ZOLTARI_WEB_EXPECT=build/zoltari_web_expect node --test tests/web/
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const Site = path.resolve(process.env.ZOLTARI_WEB_SITE || 'build-web/site');
const Expect = path.resolve(process.env.ZOLTARI_WEB_EXPECT || 'build/zoltari_web_expect');
const Palette = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF];
const Cols = 80, Rows = 25, CellW = 9, CellH = 16, Width = 720, Height = 400;
const Seed = 5;
// KeyCodes as the BIOS words (character high, scan code low).
const Space = 0x2039, Key1 = 0x3102, Esc = 0x1B01;

let server, base, browser;

function chromiumPath() {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  return '/usr/bin/chromium';
}

before(async () => {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://x').pathname.replace(/^\/$/, '/index.html');
    const file = path.join(Site, path.normalize(name));
    if (!file.startsWith(Site + path.sep) || !fs.existsSync(file)) { res.writeHead(404).end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // playwright-core gives every launch a fresh profile directory of its own.
  browser = await chromium.launch({ executablePath: chromiumPath(), args });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// The scripted game's screen at tick `until` (null: its end) for these keys ([KeyCode, tick]
// pairs): cells and RGBA pixels. The default is well before the main loop's first pressure step.
function expected(keys, until = 150) {
  const rgba = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zoltari-web-')), 'screen.rgba');
  const args = [String(Seed), ...keys.map(([k, t]) => `${k.toString(16)}@${t}`), '--rgba', rgba];
  if (until !== null) args.push('--until', String(until));
  const cells = execFileSync(Expect, args, { encoding: 'utf8' }).trim().split(/\s+/).map((h) => parseInt(h, 16));
  assert.equal(cells.length, Cols * Rows);
  return { cells, rgba: fs.readFileSync(rgba) };
}

async function open(context, query = `?seed=${Seed}`) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(base + query);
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

async function cdpKey(session, { code, key, text = '', vk = 0, location = 0, modifiers = 0 }) {
  await session.send('Input.dispatchKeyEvent',
    { type: text ? 'keyDown' : 'rawKeyDown', code, key, text, unmodifiedText: text,
      windowsVirtualKeyCode: vk, location, modifiers });
  await session.send('Input.dispatchKeyEvent',
    { type: 'keyUp', code, key, windowsVirtualKeyCode: vk, location, modifiers });
}

test('the title, the main menu and the shop: the scripted cells, drawn as the VGA draws them', async () => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  const page = await open(context);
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

test('keys reach the game as the BIOS words; the browser keeps the keys the game does not take', async () => {
  const context = await browser.newContext();
  const page = await open(context);
  await started(page);
  await page.evaluate(() => addEventListener('keydown', (e) => { window.lastPrevented = e.defaultPrevented; }));
  const session = await context.newCDPSession(page);
  await cdpKey(session, { code: 'Space', key: ' ', text: ' ', vk: 32 });
  await showsCells(page, expected([[Space, 1]]).cells);
  const cases = [
    [{ code: 'Quote', key: 'ä', text: 'ä', vk: 222 }, '8428'],
    [{ code: 'Semicolon', key: 'ö', text: 'ö', vk: 186 }, '9427'],
    [{ code: 'Quote', key: 'Ä', text: 'Ä', vk: 222, modifiers: 8 }, '8E28'],
    [{ code: 'Numpad1', key: 'End', vk: 35, location: 3 }, '004F'], // a synthetic keypad key: Num Lock off
    [{ code: 'Numpad8', key: 'ArrowUp', vk: 38, location: 3 }, '0048'],
    [{ code: 'KeyA', key: 'a', text: 'a', vk: 65 }, '611E'],
    [{ code: 'Tab', key: 'Tab', vk: 9 }, '090F'],
    [{ code: 'Backspace', key: 'Backspace', vk: 8 }, '080E'],
    [{ code: 'F1', key: 'F1', vk: 112 }, '003B'],
  ];
  for (const [event, word] of cases) {
    await cdpKey(session, event);
    const line = `Tuntematon avain 0x${word}. Win95 virhe 089!`;
    await page.waitForFunction((l) => {
      const c = Module.webTest.cells();
      return String.fromCharCode(...c.slice(24 * 80, 25 * 80).map((x) => x & 0xFF)).includes(l);
    }, line, { timeout: 3000 }).catch(async () => {
      assert.fail(`${event.code} ${event.key}: row 24 is "${text(await cellsOf(page), 24).trim()}", not "${line}"`);
    });
    assert.equal(await page.evaluate(() => window.lastPrevented), true, `${event.code} was left to the browser`);
  }
  for (const code of ['F12', 'F11']) {
    await cdpKey(session, { code, key: code, vk: code === 'F12' ? 123 : 122 });
    assert.equal(await page.evaluate(() => window.lastPrevented), false, `${code} was taken from the browser`);
  }
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the on-screen keys play by touch', async () => {
  const context = await browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 800, height: 900 } });
  const page = await open(context);
  await started(page);
  assert.equal(await page.isVisible('#touchkeys'), true);
  await page.tap('#touchkeys [data-code=Space]');
  await showsCells(page, expected([[Space, 1]]).cells);
  await page.tap('#touchkeys [data-code=Digit1]');
  await showsCells(page, expected([[Space, 1], [Key1, 2]]).cells);
  const tick = await page.evaluate(() => Module.webTest.ticks());
  await page.tap('#touchkeys [data-code=Escape]');
  await showsCells(page, expected([[Space, 1], [Key1, 2], [Esc, tick]], tick + 40).cells);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the game clock stands still while the page is hidden', async () => {
  const context = await browser.newContext();
  const page = await open(context);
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

test('nothing is drawn while nothing changes: the cursor blink alone on the main menu', async () => {
  const context = await browser.newContext();
  const page = await open(context);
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

test('a whole game to its ending: the scripted game\'s final screen, the record kept and listed', async () => {
  // The title's key, the shop and its typing, leaving it, a pressure step in the main loop,
  // quitting, and a key in the ending's story: every kind of wait the game has.
  const keys = [[Space, 20], [Key1, 30], [Esc, 90], [Esc, 260], [Space, 300]];
  const named = { [Space]: ['Space', ' '], [Key1]: ['Digit1', '1'], [Esc]: ['Escape', 'Escape'] };
  const context = await browser.newContext();
  const page = await open(context);
  await page.waitForFunction(() => window.Module && Module.webTest && Module.calledRun, null, { timeout: 10000 });
  for (const [key, tick] of keys) {
    const [code, name] = named[key];
    assert.equal(await page.evaluate(([c, n, t]) => Module.webTest.keyAt(c, n, 0, t), [code, name, tick]), key);
  }
  await page.waitForFunction(() => Module.webOver === true, null, { timeout: 60000, polling: 200 });
  const want = expected(keys, null);
  assert.equal(screenText(await cellsOf(page)), screenText(want.cells));
  assert.deepEqual(await cellsOf(page), want.cells);
  assert.deepEqual(await canvasDiff(page, want), []);

  const kept = (await page.evaluate(() => localStorage.getItem('zoltari.scores'))).trim().split('\n');
  assert.equal(kept.length, 1);
  const fields = kept[0].split('\t');
  assert.equal(fields[0], '1');
  assert.equal(fields[2], 'web');
  assert.equal(fields[7], 'lamer');
  const money = screenText(want.cells).match(/Rahhaa\.+: (\d+) markkaa/)[1];
  assert.equal(fields[4], money);
  assert.equal(await page.isVisible('#after'), true);
  const table = await page.textContent('#scores');
  assert.match(table, /1 game kept/);
  assert.match(table, new RegExp(`\\b${money}\\b.*lamer`));

  // Playing again starts over; the record stays.
  await page.click('#again');
  await page.waitForFunction(() => window.Module && Module.webFrames > 0, null, { timeout: 10000 });
  await showsCells(page, expected([]).cells);
  assert.equal((await page.evaluate(() => localStorage.getItem('zoltari.scores'))).trim().split('\n').length, 1);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a seed that is not a whole number is refused, not replaced', async () => {
  const context = await browser.newContext();
  const page = await open(context, '?seed=12x');
  await page.waitForFunction(() => document.getElementById('message').textContent !== '', null, { timeout: 10000 });
  assert.match(await page.textContent('#message'), /not a whole number/);
  assert.equal(await page.evaluate(() => Module.webFrames), 0);
  await context.close();
});

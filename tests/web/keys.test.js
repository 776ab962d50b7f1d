// Keys through the DevTools protocol's key events: the BIOS words the game gets, and the keys
// the page leaves to the browser.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const {
  site, Space, expected, open, started, cellsOf, text, showsCells, cdpKey,
} = require('./browser_rig.js');

const served = site();

// The page on its main menu, a DevTools session to press keys with, and a listener after the
// page's own that notes whether the page took the key from the browser.
async function onTheMenu(context) {
  const page = await open(served, context);
  await started(page);
  await page.evaluate(() => addEventListener('keydown', (e) => { window.lastPrevented = e.defaultPrevented; }));
  const session = await context.newCDPSession(page);
  await cdpKey(session, { code: 'Space', key: ' ', text: ' ', vk: 32 });
  await showsCells(page, expected([[Space, 1]]).cells);
  return { page, session };
}

test('keys reach the game as the BIOS words; the browser keeps the keys the game does not take', async () => {
  const context = await served.browser.newContext();
  const { page, session } = await onTheMenu(context);
  const cases = [
    [{ code: 'Quote', key: 'ä', text: 'ä', vk: 222 }, '8428'],
    [{ code: 'Semicolon', key: 'ö', text: 'ö', vk: 186 }, '9427'],
    [{ code: 'Quote', key: 'Ä', text: 'Ä', vk: 222, modifiers: 8 }, '8E28'],
    [{ code: 'Numpad1', key: 'End', vk: 35, location: 3 }, '004F'], // a synthetic keypad key: Num Lock off
    [{ code: 'Numpad8', key: 'ArrowUp', vk: 38, location: 3 }, '0048'],
    [{ code: 'KeyA', key: 'a', text: 'a', vk: 65 }, '611E'],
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
  // Tab moves to the screen, then to the page's buttons: no keyboard trap.
  const focused = [];
  for (const [code, vk] of [['F12', 123], ['F11', 122], ['Tab', 9], ['Tab', 9]]) {
    await cdpKey(session, { code, key: code, vk });
    assert.equal(await page.evaluate(() => window.lastPrevented), false, `${code} was taken from the browser`);
    if (code === 'Tab') focused.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual(focused, ['view', 'fullscreen']);
  // Enter on a button is the button's, not the game's.
  await page.evaluate(() => { document.activeElement.addEventListener('click', () => { window.clicked = true; }); });
  const before = await cellsOf(page);
  await cdpKey(session, { code: 'Enter', key: 'Enter', text: '\r', vk: 13 });
  assert.equal(await page.evaluate(() => window.clicked), true);
  assert.deepEqual(await cellsOf(page), before);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the keys that close, reload or switch tabs stay the browser\'s and never reach the game', async () => {
  const context = await served.browser.newContext();
  const { page, session } = await onTheMenu(context);
  // The DevTools protocol's modifiers: Alt 1, Ctrl 2, Shift 8.
  const Alt = 1, Ctrl = 2, Shift = 8;
  const cases = [
    ['Ctrl-N', { code: 'KeyN', key: 'n', vk: 78, modifiers: Ctrl }],
    ['Ctrl-Q', { code: 'KeyQ', key: 'q', vk: 81, modifiers: Ctrl }],
    ['Ctrl-R', { code: 'KeyR', key: 'r', vk: 82, modifiers: Ctrl }],
    ['Ctrl-Shift-R', { code: 'KeyR', key: 'R', vk: 82, modifiers: Ctrl | Shift }],
    ['Ctrl-T', { code: 'KeyT', key: 't', vk: 84, modifiers: Ctrl }],
    ['Ctrl-W', { code: 'KeyW', key: 'w', vk: 87, modifiers: Ctrl }],
    ['F5', { code: 'F5', key: 'F5', vk: 116 }],
    ['Shift-F5', { code: 'F5', key: 'F5', vk: 116, modifiers: Shift }],
    ['Ctrl-F5', { code: 'F5', key: 'F5', vk: 116, modifiers: Ctrl }],
    ['Alt-F5', { code: 'F5', key: 'F5', vk: 116, modifiers: Alt }],
    ['Ctrl-PgUp', { code: 'PageUp', key: 'PageUp', vk: 33, modifiers: Ctrl }],
    ['Ctrl-PgDn', { code: 'PageDown', key: 'PageDown', vk: 34, modifiers: Ctrl }],
    ['Ctrl-Tab', { code: 'Tab', key: 'Tab', vk: 9, modifiers: Ctrl }],
    ['Ctrl-Shift-Tab', { code: 'Tab', key: 'Tab', vk: 9, modifiers: Ctrl | Shift }],
  ];
  for (const [name, event] of cases) {
    await page.evaluate(() => { window.lastPrevented = null; });
    await cdpKey(session, event);
    assert.equal(await page.evaluate(() => window.lastPrevented), false, `${name} was taken from the browser`);
  }
  // Every key the game gets in the menu leaves a line at the bottom: after one more key the
  // screen is the scripted game's with that key alone.
  await cdpKey(session, { code: 'KeyA', key: 'a', text: 'a', vk: 65 });
  await showsCells(page, expected([[Space, 1], [0x611E, 2]]).cells);
  assert.deepEqual(page.errors, []);
  await context.close();
});

// The game in English: ?lang=en, and the page's switch that the browser remembers.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const {
  site, Space, Key1, expected, open, started, showsCells,
} = require('./browser_rig.js');

const served = site();

test('?lang=en plays the title, the menu and the shop in English, as the scripted game does', async () => {
  const context = await served.browser.newContext();
  const page = await open(served, context, '?seed=5&lang=en');
  await started(page);
  await showsCells(page, expected([], 150, 'en').cells);
  await page.keyboard.press('Space');
  await showsCells(page, expected([[Space, 1]], 150, 'en').cells);
  await page.keyboard.press('Digit1');
  await showsCells(page, expected([[Space, 1], [Key1, 2]], 150, 'en').cells);
  assert.equal(await page.textContent('#fullscreen'), 'Full screen');
  assert.equal(await page.textContent('#language'), 'Suomeksi');
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  // What a screen reader reads for the screen.
  const described = await page.evaluate(() => document.getElementById(document.getElementById('view').getAttribute('aria-describedby')).textContent);
  assert.match(described, /^Keys: the digits 1–9 choose a command/);
  assert.match(described, /The page cannot take the browser's own keys: Ctrl-N, Ctrl-Q, Ctrl-R, Ctrl-T, Ctrl-W, F5 .*, Ctrl-PgUp and Ctrl-PgDn\./);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the switch starts the game again in the other language and is remembered', async () => {
  const context = await served.browser.newContext();
  const page = await open(served, context, '?seed=5');
  await started(page);
  await page.keyboard.press('Space');
  await showsCells(page, expected([[Space, 1]]).cells); // Finnish by default
  assert.equal(await page.textContent('#language'), 'English');

  await Promise.all([page.waitForNavigation(), page.click('#language')]);
  assert.match(page.url(), /[?&]lang=en\b/);
  assert.match(page.url(), /[?&]seed=5\b/);
  await started(page);
  await page.keyboard.press('Space');
  await showsCells(page, expected([[Space, 1]], 150, 'en').cells);

  // Without ?lang= the stored choice holds.
  await page.goto(`${served.base}?seed=5`);
  await started(page);
  await page.keyboard.press('Space');
  await showsCells(page, expected([[Space, 1]], 150, 'en').cells);
  assert.equal(await page.evaluate(() => localStorage.getItem('zoltari.lang')), 'en');

  await Promise.all([page.waitForNavigation(), page.click('#language')]);
  await started(page);
  await page.keyboard.press('Space');
  await showsCells(page, expected([[Space, 1]]).cells);
  assert.equal(await page.textContent('#language'), 'English');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a language there is none of is refused, and a stored one forgotten', async () => {
  const context = await served.browser.newContext();
  const page = await open(served, context, '?seed=5&lang=sv');
  await page.waitForFunction(() => document.getElementById('message').textContent !== '', null, { timeout: 10000 });
  assert.equal(await page.textContent('#message'), '?lang=sv: there are fi (suomi) and en (English)');
  assert.equal(await page.evaluate(() => Module.webFrames), 0);

  await page.evaluate(() => localStorage.setItem('zoltari.lang', 'sv'));
  await page.goto(`${served.base}?seed=5`);
  await started(page);
  await page.keyboard.press('Space');
  await showsCells(page, expected([[Space, 1]]).cells);
  await context.close();
});

// The game in English: ?lang=en, and the page's switch that the browser remembers.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const {
  site, Space, Key1, expected, open, started, showsCells, ShortGame, playToEnd,
} = require('./browser_rig.js');

const served = site();

// The page's own words, hidden ones too: each element's text and its labels, by a name that is
// the same in both languages. The game's own (the text layer, what is said, the table) is the
// wasm's, and the game's tests see it.
const pageTexts = (page) => page.evaluate(() => {
  const texts = {};
  const nameOf = (el) => el.id || (el.dataset.code && `key ${el.dataset.code}`) ||
    `${el.parentElement.id} ${el.tagName} ${[...el.parentElement.children].indexOf(el)}`;
  for (const el of document.body.querySelectorAll('*')) {
    if (el.closest('script') || (el.closest('#text, #said, #scores') && el.id !== 'text')) continue;
    const own = [...el.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.textContent).join('').trim();
    if (own) texts[nameOf(el)] = own.replace(/\s+/g, ' ');
    for (const attribute of ['aria-label', 'title', 'alt', 'placeholder'])
      if (el.getAttribute(attribute)) texts[`${nameOf(el)} [${attribute}]`] = el.getAttribute(attribute);
  }
  return texts;
});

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
  const finnish = await pageTexts(page);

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
  assert.deepEqual(await pageTexts(page), finnish, 'back in Finnish, every word as it was');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a language there is none of is refused, and a stored one forgotten', async () => {
  const context = await served.browser.newContext();
  const page = await open(served, context, '?seed=5&lang=sv');
  await page.waitForFunction(() => document.getElementById('message').textContent !== '', null, { timeout: 10000 });
  assert.equal(await page.textContent('#message'), '?lang=sv: kielet ovat fi (suomi) ja en (English)');
  assert.equal(await page.evaluate(() => Module.webFrames), 0);

  await page.evaluate(() => localStorage.setItem('zoltari.lang', 'sv'));
  await page.goto(`${served.base}?seed=5`);
  await started(page);
  await page.keyboard.press('Space');
  await showsCells(page, expected([[Space, 1]]).cells);
  await context.close();
});

// Every state the page's words change in: at the start, in full screen, after a game with its
// link shown (over a store with a damaged line and a newer record), a replay playing and played
// out, and each message the page has: a link or a file that does not read or is no replay, a
// replay that misses its own end, a game that cannot be continued, a refused seed and language,
// a storage full or refused. With a touch screen, so that the keys are there.
async function walk(language) {
  const texts = {};
  const take = async (page, state) => {
    for (const [name, text] of Object.entries(await pageTexts(page))) texts[`${state}: ${name}`] = text;
  };
  // A page that shows a message without a game: the message taken once it is there.
  const told = async (context, query, state, id = 'replay-message', setUp = null) => {
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e.message));
    if (setUp) await page.addInitScript(setUp);
    await page.goto(served.base + query);
    await page.waitForFunction((id) => document.getElementById(id).textContent !== '', id, { timeout: 10000 });
    await take(page, state);
    assert.deepEqual(page.errors, [], state);
    return page;
  };
  const context = await served.browser.newContext({ hasTouch: true });
  const idle = await context.newPage();
  await idle.goto(`${served.base}?seed=none`); // no game runs there
  await idle.evaluate(() => localStorage.setItem('zoltari.scores',
    'garbled\n9\t2024-01-02T03:04:05Z\tp\t1\t1\t1\t1\tlamer\t-\n'));
  await idle.close();

  const page = await open(served, context, `?seed=5&lang=${language}`);
  await started(page);
  await take(page, 'start');
  for (const state of ['full screen', 'full screen left']) {
    await Promise.all([page.evaluate(() => new Promise((resolve) =>
      document.addEventListener('fullscreenchange', resolve, { once: true }))), page.click('#fullscreen')]);
    texts[`${state}: fullscreen`] = await page.textContent('#fullscreen');
  }
  await playToEnd(page, ShortGame);
  await page.click('#replay-share');
  await page.waitForFunction(() => document.getElementById('replay-link').value !== '', null, { timeout: 5000 });
  await take(page, 'after');

  const link = new URL(await page.inputValue('#replay-link'));
  link.search = `?lang=${language}`;
  const viewer = await open(served, context, link.search + link.hash);
  await viewer.waitForFunction(() => document.getElementById('replay-caption').textContent !== '', null, { timeout: 10000 });
  await take(viewer, 'replay');
  await viewer.waitForFunction(() => Module.webReplayOver === true, null, { timeout: 30000 });
  await take(viewer, 'replay over');

  // The same replay claiming more money than it ends with.
  const code = link.hash.slice('#replay='.length);
  const packed = Buffer.from(code.slice(1), 'base64url');
  const played = code[0] === 'z' ? require('node:zlib').inflateRawSync(packed).toString() : packed.toString();
  const claimed = played.replace(/^(end \d+ \w+ )(\d+)/m, (all, head, money) => head + (Number(money) + 1));
  assert.notEqual(claimed, played);
  const misses = await open(served, context, `?lang=${language}#replay=t${Buffer.from(claimed).toString('base64url')}`);
  await misses.waitForFunction(() => Module.webReplayOver === true, null, { timeout: 30000 });
  await take(misses, 'replay misses its end');

  const damaged = await told(context, `?lang=${language}#replay=t_`, 'damaged');
  await told(context, `?lang=${language}#replay=t${Buffer.from('not a replay\n').toString('base64url')}`, 'not a replay');
  await told(context, `?lang=${language}#replay=z${Buffer.from('x').toString('base64url')}`, 'no inflate', 'replay-message',
    () => { delete window.DecompressionStream; });
  const ended = await page.evaluate(() => Object.keys(localStorage).find((k) => k.startsWith('zoltari.replay.')));
  await told(context, `?lang=${language}#jatka=${ended.slice('zoltari.replay.'.length)}`, 'ended');
  await told(context, `?lang=${language}#jatka=2020-01-01T000000Z-none.replay`, 'gone');
  for (const [state, bytes] of [['not text', [0xff, 0xfe]], ['too long', (8 << 20) + 1]]) {
    await damaged.evaluate((bytes) => {
      document.getElementById('replay-message').textContent = '';
      const files = new DataTransfer();
      files.items.add(new File([typeof bytes === 'number' ? new Uint8Array(bytes) : Uint8Array.from(bytes)], 'x.replay'));
      dispatchEvent(new DragEvent('drop', { dataTransfer: files, cancelable: true }));
    }, bytes);
    await damaged.waitForFunction(() => document.getElementById('replay-message').textContent !== '', null, { timeout: 10000 });
    await take(damaged, state);
  }
  await told(context, `?seed=x&lang=${language}`, 'bad seed', 'message');
  const asked = await told(context, `?lang=${language}`, 'start again', 'replay-resume', null);
  await asked.evaluate((language) => localStorage.setItem('zoltari.lang', language), language);
  await told(context, '?lang=sv', 'bad language', 'message');

  // The storage full for the recording and the result; then refused to be read at all.
  for (const [state, refuse] of [
    ['full', () => { Storage.prototype.setItem = () => { throw new DOMException('stub', 'QuotaExceededError'); }; }],
    ['refused', () => { Storage.prototype.getItem = () => { throw new DOMException('stub', 'SecurityError'); }; }]]) {
    const refused = await context.newPage();
    refused.errors = [];
    refused.on('pageerror', (e) => refused.errors.push(e.message));
    await refused.addInitScript(refuse);
    await refused.goto(`${served.base}?seed=5&lang=${language}`);
    await playToEnd(refused, ShortGame);
    await take(refused, state);
    assert.deepEqual(refused.errors, [], state);
  }
  for (const p of [page, viewer, misses]) assert.deepEqual(p.errors, []);
  await context.close();
  return texts;
}

// The same in both languages: the keys' digits and Esc.
const Neutral = /: (key Digit\d|key Escape)$/;
// Each message the walk brings up.
const Messages = ['after: message', 'replay over: replay-message', 'replay misses its end: replay-message',
  'damaged: replay-message', 'not a replay: replay-message', 'no inflate: replay-message', 'ended: replay-message', 'gone: replay-message',
  'not text: replay-message', 'too long: replay-message', 'bad seed: message', 'bad language: message',
  'full: replay-message', 'full: message', 'refused: message'];

test('every word of the page\'s own is in the page\'s language, before and after a game and in a replay', async () => {
  const fi = await walk('fi');
  const en = await walk('en');
  // The Finnish ones as they have always been.
  for (const [name, text] of Object.entries({
    'start: view [aria-label]': 'Zoltarin peliruutu, 80 merkkiä 25 rivillä',
    'start: text [aria-label]': 'Ruudun teksti',
    'start: touchkeys [aria-label]': 'Näppäimet',
    'start: key Space': 'Väli',
    'start: fullscreen': 'Koko näyttö',
    'full screen: fullscreen': 'Pois koko näytöstä',
    'full screen left: fullscreen': 'Koko näyttö',
    'start: language': 'English',
    'start: replay-continue': 'Jatka keskeytynyttä peliä',
    'after: replay-share': 'Jaa peli',
    'after: replay-save': 'Lataa',
    'after: replay-link-label': 'Linkki peliin:',
    'after: again': 'Pelaa uudestaan',
    'replay over: replay-new': 'Uusi peli',
  })) assert.equal(fi[name], text, name);
  assert.match(fi['replay: replay-caption'], /^UUSINTA 1x · välilyönti tauko · /);
  // Each message was there to be compared, in both.
  for (const name of Messages) assert.ok(fi[name] && en[name], `${name}: fi ${fi[name]}, en ${en[name]}`);
  for (const [name, line] of [
    ['after: message', /^1 vioittunut rivi ohitettu \(jätetty ennalleen\) 1 tietue pelin uudemmasta versiosta ohitettu/],
    ['not a replay: replay-message', /^Uusintaa ei voi katsoa: rivi 1: ei tämän pelin uusinta$/],
    ['replay over: replay-message', /^Uusinta päättyi: rahat \d+, maine \d+, taidot \d+, arvosana [\d.]+, lameri$/],
    ['replay misses its end: replay-message', /^Uusinta on vioittunut: se ei pääty omaan loppuunsa: rahat /],
    ['full: message', /^Tulosta ei saatu talteen: tämän selaimen tallennustila on täynnä /],
    ['refused: message', /^Tulosta ei saatu talteen: tämä selain ei päästänyt tallennustilaan \(SecurityError: stub\)/],
  ]) assert.match(fi[name], line, name);
  assert.match(en['replay over: replay-message'], /^The replay ended: money \d+, fame \d+, skill \d+, grade [\d.]+, lamer$/);

  assert.deepEqual(Object.keys(en).sort(), Object.keys(fi).sort(), 'the same texts in both');
  const unchanged = Object.keys(fi).filter((name) => !Neutral.test(name) && en[name] === fi[name]);
  assert.deepEqual(unchanged.map((name) => `${name}: ${fi[name]}`), [], 'the same in both languages');
  const finnish = Object.keys(en).filter((name) => /[äöÄÖ]/.test(en[name]));
  assert.deepEqual(finnish.map((name) => `${name}: ${en[name]}`), [], 'Finnish on the English page');
  // A Finnish frame around an English reason is English on the Finnish page all the same.
  const english = Messages.filter((name) => /\b(the|is|not|this|of|its?|can(not)?|could|be|from)\b/i.test(fi[name]));
  assert.deepEqual(english.map((name) => `${name}: ${fi[name]}`), [], 'English on the Finnish page');
  assert.equal(en['full screen: fullscreen'], 'Leave full screen');
  assert.equal(en['full screen left: fullscreen'], 'Full screen');
});

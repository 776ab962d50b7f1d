// Replays in the page: every game recorded in the browser's storage, its link played in a fresh
// browser, its file checked by the terminal's --verify, a terminal's file dropped on the page, a
// game cut off by a reload and continued, and links that do not read.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { site, Seed, Space, Key1, Esc, expected, open, cellsOf, screenText, showsCells } = require('./browser_rig.js');

const served = site();
const Terminal = process.env.ZOLTARI_TERMINAL || '';
const Named = { [Space]: ['Space', ' '], [Key1]: ['Digit1', '1'], [Esc]: ['Escape', 'Escape'] };
const Prefix = 'zoltari.replay.';

// The title's key, the shop, leaving it, a pressure step in the main loop, quitting, a key in the
// ending's story.
const Game = [[Space, 20], [Key1, 30], [Esc, 90], [Esc, 260], [Space, 300]];

async function ready(page) {
  await page.waitForFunction(() => window.Module && Module.webTest && Module.calledRun, null, { timeout: 10000 });
}

async function give(page, keys) {
  for (const [key, tick] of keys) {
    const [code, name] = Named[key];
    assert.equal(await page.evaluate(([c, n, t]) => Module.webTest.keyAt(c, n, 0, t), [code, name, tick]), key);
  }
}

async function over(page, flag = 'webOver', timeout = 60000) {
  await page.waitForFunction((f) => Module[f] === true, flag, { timeout, polling: 100 })
    .catch((e) => assert.fail(`the game's end never came: ${page.errors.join('; ') || e.message}`));
}

// The replays in the page's storage: name to text.
const replays = (page) => page.evaluate((prefix) => Object.fromEntries(Object.keys(localStorage)
  .filter((k) => k.startsWith(prefix)).map((k) => [k.slice(prefix.length), localStorage.getItem(k)])), Prefix);

// A replay's keys as [KeyCode, tick] pairs, and its end line's words.
function parse(text) {
  const lines = text.trim().split('\n');
  const keys = lines.slice(1).filter((l) => !l.startsWith('end ')).map((l) => {
    const [tick, code] = l.split(' ');
    return [parseInt(code, 16), Number(tick)];
  });
  const end = lines.at(-1).startsWith('end ') ? lines.at(-1).split(' ') : null;
  return { header: lines[0], keys, end };
}

// The hall of fame's one record, as fields.
async function record(page) {
  const kept = (await page.evaluate(() => localStorage.getItem('zoltari.scores'))).trim().split('\n');
  assert.equal(kept.length, 1);
  return kept[0].split('\t');
}

test('a game recorded in the page: its link plays in a fresh browser, its file passes the terminal\'s --verify', async (t) => {
  const context = await served.browser.newContext({ acceptDownloads: true });
  const page = await open(served, context);
  await ready(page);
  await give(page, Game);
  await over(page);
  const final = await cellsOf(page);

  const stored = Object.entries(await replays(page));
  assert.equal(stored.length, 1);
  const [name, text] = stored[0];
  const replay = parse(text);
  assert.match(replay.header, new RegExp(`^zoltari-replay 1 version=\\S+ frontend=web seed=${Seed}$`));
  assert.deepEqual(replay.keys.map(([k]) => k), Game.map(([k]) => k));
  // Every key at the tick the game took it: the scripted game on those ticks ends on these cells.
  assert.deepEqual(final, expected(replay.keys, null).cells);
  const fields = await record(page);
  assert.equal(fields[8], name, 'the record names its replay');
  assert.deepEqual(replay.end.slice(2), [fields[7], fields[4], fields[5], fields[6], fields[3]]);

  // The link, in a browser that has never seen the game; '+' speeds it up, as the line says.
  assert.equal(await page.isVisible('#replay-share'), true);
  await page.click('#replay-share');
  await page.waitForFunction(() => document.getElementById('replay-link').value !== '', null, { timeout: 5000 });
  const link = await page.inputValue('#replay-link');
  assert.match(link, /#replay=[zt][A-Za-z0-9_-]+$/);
  const fresh = await served.browser.newContext();
  const viewer = await fresh.newPage();
  viewer.errors = [];
  viewer.on('pageerror', (e) => viewer.errors.push(e.message));
  await viewer.goto(link);
  await viewer.waitForFunction(() => /^UUSINTA 1x/.test(document.getElementById('replay-caption').textContent),
    null, { timeout: 10000 });
  for (let i = 0; i < 4; ++i) await viewer.keyboard.press('NumpadAdd');
  assert.match(await viewer.textContent('#replay-caption'), /^UUSINTA 16x · /);
  await over(viewer, 'webReplayOver');
  assert.deepEqual(await cellsOf(viewer), final);
  assert.match(await viewer.textContent('#replay-message'), new RegExp(`^Uusinta päättyi: rahat ${fields[4]}, `));
  assert.equal(await viewer.isHidden('#replay-caption'), true);
  assert.deepEqual(await replays(viewer), {}, 'a playback is not recorded');
  assert.equal(await viewer.evaluate(() => localStorage.getItem('zoltari.scores')), null, 'nor kept');
  assert.deepEqual(viewer.errors, []);
  await fresh.close();

  // The file "Lataa" saves is the stored text, and the terminal's --verify reaches its end.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#replay-save')]);
  assert.equal(download.suggestedFilename(), name);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zoltari-replay-'));
  const file = path.join(dir, download.suggestedFilename());
  await download.saveAs(file);
  assert.equal(fs.readFileSync(file, 'utf8'), text);
  if (!fs.existsSync(Terminal)) {
    t.skip('no terminal build (ZOLTARI_TERMINAL) to run --verify');
  } else {
    const out = execFileSync(Terminal, ['--verify', file], { encoding: 'utf8', env: { ...process.env, XDG_DATA_HOME: dir } });
    assert.equal(out, `${file}: money ${fields[4]}, fame ${fields[5]}, skill ${fields[6]}, grade ${fields[3]}, ${fields[7]} (tick ${replay.end[1]})\n`);
  }
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a terminal\'s replay file dropped on the page plays there; Esc leaves it for a game of the player\'s', async () => {
  const keys = [[Space, 5], [Esc, 10], [Space, 15]];
  const file = ['zoltari-replay 1 version=1.00 frontend=zoltari seed=7',
    ...keys.map(([k, tick]) => `${tick} ${k.toString(16).padStart(4, '0')}`)].join('\n') + '\n';
  const context = await served.browser.newContext();
  const page = await open(served, context);
  await ready(page);
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], 'game.replay'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, file);
  await page.waitForURL(/#replay=/);
  await over(page, 'webReplayOver', 30000);
  // The seed is the file's, not the page's ?seed=.
  const want = execFileSync(process.env.ZOLTARI_WEB_EXPECT || 'build/zoltari_web_expect',
    ['7', ...keys.map(([k, tick]) => `${k.toString(16)}@${tick}`)], { encoding: 'utf8' })
    .trim().split(/\s+/).map((h) => parseInt(h, 16));
  assert.equal(screenText(await cellsOf(page)), screenText(want));
  assert.match(await page.textContent('#replay-message'), /^Uusinta päättyi: rahat \d+, .*lameri$/);

  // A file that runs out waits where it was cut off; Esc there goes to the page without it.
  const cut = file.split('\n').slice(0, 2).join('\n') + '\n';
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], 'cut.replay'));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, cut);
  await page.waitForFunction(() => /peli katkesi/.test(document.getElementById('replay-caption').textContent),
    null, { timeout: 15000 });
  await page.keyboard.press('Escape');
  await page.waitForURL((url) => url.hash === '' && url.search === `?seed=${Seed}`);
  await page.waitForFunction(() => window.Module && Module.webFrames > 0, null, { timeout: 10000 });
  await showsCells(page, expected([]).cells);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a game cut off by a reload and continued ends exactly as the same keys at the same ticks', async () => {
  const context = await served.browser.newContext();
  const page = await open(served, context);
  await ready(page);
  const [before, rest] = [Game.slice(0, 3), Game.slice(3)];
  await give(page, before);
  await page.waitForFunction((prefix) => Object.keys(localStorage).some((k) => k.startsWith(prefix) &&
    localStorage.getItem(k).trim().split('\n').length === 4), Prefix, { timeout: 15000 });
  await page.reload();
  await ready(page);

  // The next visit starts as always, with the offer below the screen.
  await showsCells(page, expected([]).cells);
  assert.equal(await page.textContent('#replay-continue'), 'Jatka keskeytynyttä peliä');
  await page.click('#replay-continue');
  await page.waitForFunction(() => window.Module && Module.webFrames > 0, null, { timeout: 10000 });
  assert.equal(await page.isHidden('#replay-continue'), true);
  const handedOver = await page.evaluate(() => Module.webTest.ticks());
  assert.ok(handedOver < rest[0][1], `the game came back at tick ${handedOver}`);
  await give(page, rest);
  await over(page);

  // One replay holds the whole game: the keys from both visits, and its end.
  const stored = Object.entries(await replays(page)).filter(([, text]) => text.includes('\nend '));
  assert.equal(stored.length, 1);
  const [name, text] = stored[0];
  const replay = parse(text);
  assert.deepEqual(replay.keys.map(([k]) => k), Game.map(([k]) => k));
  assert.deepEqual(await cellsOf(page), expected(replay.keys, null).cells);
  const fields = await record(page);
  assert.equal(fields[8], name);
  assert.deepEqual(replay.end.slice(2), [fields[7], fields[4], fields[5], fields[6], fields[3]]);
  // Ended for good: nothing is offered again.
  await page.goto(served.base + `?seed=${Seed}`);
  await ready(page);
  assert.equal(await page.isHidden('#replay-continue'), true);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a link that does not read: one line on the page, no game, no error', async () => {
  const b64 = (s) => Buffer.from(s).toString('base64url');
  const cases = [
    { fragment: 'replay=z!!!!', line: /linkki on rikki$/ },
    { fragment: 'replay=q' + b64('x'), line: /linkki on rikki$/ },
    { fragment: 'replay=z' + b64('no deflate here, only text'), line: /linkki on rikki$/ },
    { fragment: 'replay=t' + Buffer.from([0xff, 0xfe, 0x41]).toString('base64url'), line: /ei ole UTF-8-tekstiä$/ },
    { fragment: 'replay=t' + b64('not a replay\n'), line: /rivi 1: ei tämän pelin uusinta$/ },
    { fragment: 'replay=t' + b64('zoltari-replay 1 version=1.00 frontend=web seed=5\n20 2039\n10 1b'),
      line: /rivi 3: katkeaa kesken \(ei rivinvaihtoa\)$/ },
    { fragment: 'replay=t' + b64('zoltari-replay 9 version=9.00 frontend=web seed=5\n'), line: /muodon 9 uusinta uudemmasta versiosta/ },
    { fragment: 'jatka=2020-01-01T000000Z-none.replay', line: /^Keskeytynyttä peliä ei voi jatkaa: sitä ei enää ole tässä selaimessa$/ },
  ];
  const context = await served.browser.newContext();
  for (const c of cases) {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') problems.push(m.text()); });
    await page.goto(`${served.base}?seed=${Seed}#${c.fragment}`);
    await page.waitForFunction(() => document.getElementById('replay-message').textContent !== '', null, { timeout: 10000 });
    const line = await page.textContent('#replay-message');
    assert.match(line, c.line, c.fragment);
    if (c.fragment.startsWith('replay=')) assert.match(line, /^Uusintaa ei voi katsoa: /);
    assert.equal(line.includes('\n'), false);
    assert.equal(await page.evaluate(() => Module.webFrames), 0, 'no game started');
    assert.equal(await page.isVisible('#replay-new'), true);
    assert.deepEqual(problems, [], c.fragment);
    await page.close();
  }
  await context.close();
});

test('the storage keeps the replays of the best ten, of the last game and of the latest game cut off', async () => {
  const ended = (i) => `zoltari-replay 1 version=1.00 frontend=web seed=${i}\n5 2039\nend 9 lamer 1 2 3 4\n`;
  const cut = 'zoltari-replay 1 version=1.00 frontend=web seed=1\n5 2039\n';
  const best = Array.from({ length: 12 }, (_, i) => `2020-01-01T0000${String(i).padStart(2, '0')}Z-best.replay`);
  const store = {
    'zoltari.scores': best.map((name, i) => `2\t2024-01-02T03:04:05Z\tp${i}\t${100 + i}\t5\t1\t2\tlamer\t${name}\n`).join(''),
    ...Object.fromEntries(best.map((name, i) => [Prefix + name, ended(i)])),
    [Prefix + '2018-01-01T000000Z-stray.replay']: ended(99),
    [Prefix + '2019-01-01T000000Z-old.replay']: cut,
    [Prefix + '2021-01-01T000000Z-new.replay']: cut,
    [Prefix + '2022-01-01T000000Z-nokeys.replay']: 'zoltari-replay 1 version=1.00 frontend=web seed=1\n',
  };
  const context = await served.browser.newContext();
  const setter = await context.newPage();
  await setter.goto(served.base + '?seed=none'); // no game runs there
  await setter.evaluate((all) => { for (const [k, v] of Object.entries(all)) localStorage.setItem(k, v); }, store);
  await setter.close();

  const page = await open(served, context);
  await ready(page);
  // At the start only games without an end go, but the latest (the new game's own is left out here).
  const atStart = Object.keys(await replays(page)).filter((n) => (Prefix + n) in store).sort();
  assert.deepEqual(atStart, [...best, '2018-01-01T000000Z-stray.replay', '2021-01-01T000000Z-new.replay'].sort());
  assert.equal(await page.isVisible('#replay-continue'), true);

  await give(page, [[Space, 5], [Esc, 10], [Space, 15]]);
  await over(page);
  const fields = (await page.evaluate(() => localStorage.getItem('zoltari.scores'))).trim().split('\n').at(-1).split('\t');
  assert.deepEqual(Object.keys(await replays(page)).sort(),
    [...best.slice(2), fields[8], '2021-01-01T000000Z-new.replay'].sort());
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a storage that refuses costs the game nothing: a line says it is not recorded, and it can still be shared', async () => {
  const context = await served.browser.newContext();
  await context.addInitScript(() => {
    Storage.prototype.setItem = () => { throw new DOMException('Not now.', 'InvalidStateError'); };
  });
  const page = await open(served, context);
  await ready(page);
  const keys = [[Space, 5], [Esc, 10], [Space, 15]];
  await give(page, keys);
  await over(page);
  assert.equal(await page.textContent('#replay-message'),
    'Tätä peliä ei tallenneta: tämä selain ei päästänyt tallennustilaan (InvalidStateError: Not now.)');
  await page.click('#replay-share');
  await page.waitForFunction(() => document.getElementById('replay-link').value !== '', null, { timeout: 5000 });
  const fragment = (await page.inputValue('#replay-link')).split('#replay=')[1];
  const packed = Buffer.from(fragment.slice(1), 'base64url');
  const text = fragment[0] === 'z' ? require('node:zlib').inflateRawSync(packed).toString() : packed.toString();
  assert.match(text, /^zoltari-replay 1 version=\S+ frontend=web seed=5\n\d+ 2039\n\d+ 1b01\n\d+ 2039\nend \d+ lamer /);
  assert.deepEqual(await cellsOf(page), expected(parse(text).keys, null).cells);
  assert.deepEqual(page.errors, []);
  await context.close();
});

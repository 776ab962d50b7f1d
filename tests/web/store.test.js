// The results kept in the browser's storage when the store is large, full or refused: the new
// game kept, or a line under the screen saying why not; nothing that was there lost.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { site } = require('./browser_rig.js');
const { storeRig } = require('./store_rig.js');

const served = site();
const { Store, record, records, NewLine, Idle, setStore, played, noise, fillStore } = storeRig(served);

test('a store of 70,000 games: the game is kept and the table counts them all', async () => {
  const context = await served.browser.newContext();
  const old = records(70000);
  await setStore(context, old);
  const shown = await played(context);
  assert.deepEqual(shown.errors, []);
  assert.match(shown.table, /\b70001 peliä tallessa: tämä selain/);
  assert.match(shown.table, /\bp96\b/); // one of the best, at grade 96.5
  const stored = await shown.page.evaluate((key) => localStorage.getItem(key), Store);
  assert.equal(stored.slice(0, old.length), old);
  assert.match(stored.slice(old.length), NewLine);
  await context.close();
});

test('two games played to their end: the list after the second shows both, and the store keeps both', async () => {
  const context = await served.browser.newContext();
  const first = await played(context);
  const afterFirst = await first.page.evaluate((key) => localStorage.getItem(key), Store);
  assert.match(afterFirst, NewLine);
  const second = await played(context);
  const afterSecond = await second.page.evaluate((key) => localStorage.getItem(key), Store);
  assert.equal(afterSecond.slice(0, afterFirst.length), afterFirst);
  assert.match(afterSecond.slice(afterFirst.length), NewLine);
  // The same player with the same score twice: two rows all the same.
  assert.match(second.table, /\b2 peliä tallessa: tämä selain/);
  assert.equal(second.table.split('\n').filter((row) => /^\d+ .* web +500 /.test(row)).length, 2, second.table);
  assert.deepEqual([...first.errors, ...second.errors], []);
  await context.close();
});

test('a full store: its games are listed, and a line says the new one could not be kept', async () => {
  const context = await served.browser.newContext();
  const fill = await fillStore(context, 'records');
  assert.ok(fill.count > 50000, `only ${fill.count} records fit`);
  const shown = await played(context);
  assert.deepEqual(shown.errors, []);
  assert.match(shown.message, /^Tulosta ei saatu talteen: tämän selaimen tallennustila on täynnä$/m);
  assert.match(shown.table, new RegExp(`\\b${fill.count} peliä tallessa: tämä selain`));
  assert.equal(await shown.page.evaluate((key) => localStorage.getItem(key).length, Store), fill.length);
  await context.close();
});

test('a store full of three-byte characters: read whole, though it takes nearly all of the first heap', async () => {
  const context = await served.browser.newContext();
  const fill = await fillStore(context, 'wide');
  assert.ok(fill.bytes > 15e6, `only ${fill.bytes} bytes fit`);
  const shown = await played(context);
  assert.deepEqual(shown.errors, []);
  assert.match(shown.message, /^Tulosta ei saatu talteen: tämän selaimen tallennustila on täynnä$/m);
  assert.match(shown.message, new RegExp(`^${fill.count} vioittunutta riviä ohitettu`, 'm'));
  assert.match(shown.table, /\b0 peliä tallessa: tämä selain/);
  await context.close();
});

test('a store that refuses: a line says the game could not be kept and why', async () => {
  const cases = [
    {
      name: 'no access at all',
      refuse: () => Object.defineProperty(window, 'localStorage', {
        get: () => { throw new DOMException('Access is denied for this document.', 'SecurityError'); },
      }),
      message: /^Tulosta ei saatu talteen: tämä selain ei päästänyt tallennustilaan \(SecurityError: Access is denied/,
      table: '',
    },
    {
      name: 'reading but not writing',
      refuse: () => { Storage.prototype.setItem = () => { throw new DOMException('Not now.', 'InvalidStateError'); }; },
      message: /^Tulosta ei saatu talteen: tämä selain ei päästänyt tallennustilaan \(InvalidStateError: Not now\.\)$/m,
      table: /\b1 peli tallessa: tämä selain/,
    },
  ];
  for (const c of cases) {
    const context = await served.browser.newContext();
    await setStore(context, record(7) + '\n');
    // Only in the game's page, not in the one that set the store.
    await context.addInitScript(`if (location.search !== '${Idle}') (${c.refuse})();`);
    const shown = await played(context);
    assert.match(shown.message, c.message, c.name);
    if (c.table === '') assert.equal(shown.table, '', c.name);
    else assert.match(shown.table, c.table, c.name);
    assert.deepEqual(shown.errors, [], c.name);
    await context.close();
  }
});

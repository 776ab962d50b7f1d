// The results kept in the browser's storage when the store is damaged: the new game starts a line
// of its own, and nothing that was there is lost or rewritten.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { site } = require('./browser_rig.js');
const { storeRig } = require('./store_rig.js');

const served = site();
const { Store, record, records, NewLine, Idle, setStore, played, noise, fillStore } = storeRig(served);

test('a store not ending in a newline: the game starts a line of its own, and what was there stays', async () => {
  const cases = [
    { name: 'a record without its newline', old: record(1), games: 2, damaged: 0 },
    { name: 'random bytes', old: noise(3000), games: 1, damaged: null },
    { name: 'a 4 MB line', old: 'x'.repeat(4 << 20), games: 1, damaged: 1 },
    { name: 'JSON of another program', old: '{"scores":[{"name":"x","score":3}]}', games: 1, damaged: 1 },
    { name: 'a record and a comment after it', old: record(2) + '\n# cut', games: 2, damaged: 0 },
  ];
  for (const c of cases) {
    const context = await served.browser.newContext();
    await setStore(context, c.old);
    const shown = await played(context);
    const stored = await shown.page.evaluate((key) => localStorage.getItem(key), Store);
    assert.equal(stored.slice(0, c.old.length), c.old, `${c.name}: the old text was changed`);
    assert.match(stored.slice(c.old.length), /^\n/, `${c.name}: the new record does not start a line`);
    assert.match(stored.slice(c.old.length + 1), NewLine, c.name);
    assert.match(shown.table, new RegExp(`\\b${c.games} peli(ä)? tallessa: tämä selain`), c.name);
    if (c.damaged === 0) assert.equal(shown.message, '', c.name);
    else assert.match(shown.message, new RegExp(`${c.damaged ?? '\\d+'} (vioittunut rivi|vioittunutta riviä) ohitettu`), c.name);
    assert.deepEqual(shown.errors, [], c.name);

    // The next game reads them all again.
    const again = await played(context);
    assert.match(again.table, new RegExp(`\\b${c.games + 1} peli(ä)? tallessa`), `${c.name}: after a reload`);
    await context.close();
  }
});

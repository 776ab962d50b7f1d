// What the store's browser tests share: records as the game writes them, the store set from a page
// where no game runs, the shortest game played to its end, and the store filled to the last
// character. Bound to the files' own served site.
'use strict';
const assert = require('node:assert/strict');
const { open } = require('./browser_rig.js');

function storeRig(served) {
  const Store = 'zoltari.scores';

  // A record as the game writes it.
  const record = (i) => `1\t2024-01-02T03:04:05Z\tp${i}\t${i % 97}.5\t${i}\t1\t2\tlamer`;
  const records = (n) => Array.from({ length: n }, (_, i) => record(i) + '\n').join('');
  // One line the game adds: a record of the player "web".
  const NewLine = /^2\t[^\t\n]+\tweb\t[^\n]+\n$/;

  // The site's page with a refused seed, where no game starts and nothing reads the store.
  const Idle = '?seed=none';

  // Sets the store from a page of the site where no game runs.
  async function setStore(context, text) {
    const page = await context.newPage();
    await page.goto(served.base + Idle);
    await page.evaluate(([key, value]) => localStorage.setItem(key, value), [Store, text]);
    await page.close();
  }

  // The shortest game, to its ending: past the title, quit, past the ending's story. What the page
  // shows after it and what it stored.
  async function played(context) {
    const page = await open(served, context);
    await page.waitForFunction(() => window.Module && Module.webTest && Module.calledRun, null, { timeout: 10000 });
    for (const [code, key, tick] of [['Space', ' ', 5], ['Escape', 'Escape', 10], ['Space', ' ', 15]])
      await page.evaluate(([c, k, t]) => Module.webTest.keyAt(c, k, 0, t), [code, key, tick]);
    try {
      await page.waitForFunction(() => Module.webOver === true, null, { timeout: 30000, polling: 100 });
    } catch (e) {
      assert.fail(`the game's end never came: ${page.errors.join('; ') || e.message}`);
    }
    const shown = {
      table: await page.textContent('#scores'),
      message: await page.textContent('#message'),
      errors: page.errors,
      page,
    };
    return shown;
  }

  // Random UTF-16 code units, lone surrogates, NUL and CR among them, and no newline at the end.
  function noise(length) {
    let x = 12345;
    let s = '';
    for (let i = 0; i < length; ++i) {
      x = (x * 1103515245 + 12345) % 2147483648;
      s += String.fromCharCode(x >> 15);
    }
    return s.replace(/\n$/, '') + '\0\r\uD800';
  }

  // Fills the store to the last character: as many lines of `kind` as it takes, then a comment.
  // Returns how many lines, characters and UTF-8 bytes went in.
  async function fillStore(context, kind) {
    const page = await context.newPage();
    await page.goto(served.base + Idle);
    const fill = await page.evaluate(([key, kind]) => {
      const fits = (text) => {
        try {
          localStorage.setItem(key, text);
          return true;
        } catch (e) {
          return false;
        }
      };
      const line = kind === 'records' ? (i) => `1\t2024-01-02T03:04:05Z\tp${i}\t${i % 97}.5\t${i}\t1\t2\tlamer\n`
                                      : () => '\u20AC'.repeat(1000) + '\n';
      // Far more than any storage takes; the count that fits is found by halving.
      const ends = [0];
      let all = '';
      for (let i = 0; all.length < 16 << 20; ++i) ends.push((all += line(i)).length);
      const most = (fitsAt, high) => {
        let low = 0;
        while (low < high) {
          const mid = Math.ceil((low + high) / 2);
          if (fitsAt(mid)) low = mid; else high = mid - 1;
        }
        return low;
      };
      const count = most((n) => fits(all.slice(0, ends[n])), ends.length - 1);
      const text = all.slice(0, ends[count]);
      const full = text + '#'.repeat(most((n) => fits(text + '#'.repeat(n)), 4096));
      localStorage.setItem(key, full);
      return { count, length: full.length, bytes: new TextEncoder().encode(full).length };
    }, [Store, kind]);
    await page.close();
    return fill;
  }

  return { Store, record, records, NewLine, Idle, setStore, played, noise, fillStore };
}

module.exports = { storeRig };

// The seam's contract (tests/contract/seam_contract_test.cpp) in the page: the one test named by
// ZOLTARI_CONTRACT_TEST (Seam.Name), run in headless chromium by the wasm built from the suite
// and the page's rig (tests/web/web_rig.cpp); the suite's own output is shown when it fails.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { serve } = require('./browser_rig.js');

const name = process.env.ZOLTARI_CONTRACT_TEST || '';
const served = serve(process.env.ZOLTARI_WEB_CONTRACT || 'build-web/contract');

test(`the page meets the seam's contract: ${name}`, async () => {
  assert.match(name, /^Seam\.\w+$/);
  const context = await served.browser.newContext();
  const page = await context.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push(`page error: ${e.message}`));
  const missing = [];
  page.on('response', (r) => { if (r.request().resourceType() === 'script' && !r.ok()) missing.push(r.url()); });
  // The contract asks for the seed 42; the page takes it as a player's ?seed=.
  await page.goto(`${served.base}?seed=42&test=${name}`);
  await page.waitForFunction(() => window.Module && Module.contract !== undefined, null, { timeout: 30000 })
    .catch(() => assert.fail(`the suite did not finish:\n${log.join('\n')}`));
  // Exactly the one test ran: a name that matched none would pass with nothing run.
  assert.deepEqual(await page.evaluate(() => Module.contract), { status: 0, ran: 1, failed: 0, skipped: 0 },
                   log.join('\n'));
  assert.deepEqual(missing, [], 'scripts the contract page asks for and does not have');
  await context.close();
});

// The release's web files as a user would take them: the zip unpacked in a fresh directory and
// served plays a whole game, can be installed, and after one visit plays again with the network
// off; zoltari.html opened from the disk plays a whole game to the scripted game's final cells.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serveDir, launchChromium, launchProfile } = require('../../tools/web_serve.js');
const { Seed, expected, screenText, canvasDiff, WholeGame, ShortGame, playToEnd } = require('./browser_rig.js');

const dist = path.join(path.dirname(path.resolve(process.env.ZOLTARI_WEB_SITE || 'build-web/site')), 'dist');
const fresh = () => fs.mkdtempSync(path.join(os.tmpdir(), 'zoltari-release-'));

async function playsTo(page, keys, want) {
  const final = await playToEnd(page, keys);
  assert.equal(screenText(final), screenText(want.cells));
  assert.deepEqual(final, want.cells);
}

test('the web zip, served from a fresh directory: plays, installs, and plays offline after one visit', async () => {
  const zips = fs.readdirSync(dist).filter((n) => /^zoltari-\d+\.\d+-web\.zip$/.test(n));
  assert.equal(zips.length, 1, `zips in ${dist}: ${zips}`);
  const dir = fresh();
  execFileSync('cmake', ['-E', 'tar', 'xf', path.join(dist, zips[0])], { cwd: dir });
  const site = path.join(dir, zips[0].replace(/\.zip$/, ''));
  const { server, base } = await serveDir(site);
  const context = await launchProfile(fresh());
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(`${base}?seed=${Seed}`);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
    const session = await context.newCDPSession(page);
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    // The favicon and the manifest's icons are real pictures of their sizes.
    for (const size of [32, 192, 512]) {
      const got = await page.evaluate((s) => new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve([image.naturalWidth, image.naturalHeight]);
        image.onerror = () => resolve(null);
        image.src = `icon-${s}.png`;
      }), size);
      assert.deepEqual(got, [size, size], `icon-${size}.png`);
    }
    const want = expected(ShortGame, null);
    await playsTo(page, ShortGame, want);

    // No network, no server: the reload comes from the service worker's cache.
    await session.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    await page.reload();
    await playsTo(page, ShortGame, want);
    assert.equal((await page.evaluate(() => localStorage.getItem('zoltari.scores'))).trim().split('\n').length, 2);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    server.close();
  }
});

test('zoltari.html from the disk plays a whole game to the scripted game\'s final cells', async () => {
  const file = path.join(fresh(), 'zoltari.html');
  fs.copyFileSync(path.join(dist, 'zoltari.html'), file); // alone, with nothing beside it
  const browser = await launchChromium();
  try {
    const context = await browser.newContext();
    const page = await context.newPage();
    const errors = [], requests = [];
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('request', (r) => requests.push(r.url()));
    await page.goto(`file://${file}?seed=${Seed}`);
    const want = expected(WholeGame, null);
    await playsTo(page, WholeGame, want);
    assert.deepEqual(await canvasDiff(page, want), []);
    assert.equal(await page.isVisible('#after'), true);
    assert.deepEqual(requests.filter((u) => !u.startsWith('file:') && !u.startsWith('data:')), []);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});

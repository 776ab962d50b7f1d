// The page on desktops, tablets and phones: at the main menu it fills the viewport with nothing
// to scroll, the screen the largest 4:3 box there is, the touch keys big enough for a finger;
// after a game the final screen and "Pelaa uudestaan" are in sight and the rest can be scrolled
// to.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { site, Space, Esc, open, started, playToEnd } = require('./browser_rig.js');

const served = site();

const Desktops = [[1280, 800], [1366, 768], [1000, 820]];
// Phones and tablets held both ways, at their device pixel ratios.
const Touch = [[390, 844, 3], [844, 390, 3], [768, 1024, 2], [1024, 768, 2]];

// What the page looks like in this viewport, in CSS pixels.
const measure = (page) => page.evaluate(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return { l: r.left, t: r.top + scrollY, r: r.right, b: r.bottom + scrollY, w: r.width, h: r.height }; };
  const view = document.getElementById('view');
  const shown = (e) => e.getClientRects().length > 0;
  return {
    vw: innerWidth, vh: innerHeight, dpr: devicePixelRatio,
    scrollW: document.documentElement.scrollWidth, scrollH: document.documentElement.scrollHeight,
    view: box(view), frame: box(document.getElementById('frame')), dots: [view.width, view.height],
    buttons: [...document.querySelectorAll('button')].filter(shown).map((b) => ({ name: b.textContent, ...box(b) })),
    shown: [...document.querySelectorAll('main *')].filter(shown).map((e) => ({ name: e.id || e.tagName, ...box(e) })),
    focused: document.activeElement.id,
  };
});

function atMenu(m, where, touch) {
  assert.ok(m.scrollW <= m.vw && m.scrollH <= m.vh, `${where}: the page scrolls (${m.scrollW} x ${m.scrollH})`);
  const { view, frame } = m;
  assert.ok(Math.abs(view.w / view.h - 4 / 3) < 0.01, `${where}: the screen is ${view.w} x ${view.h}`);
  assert.ok(Math.abs(view.w - frame.w) < 1 || Math.abs(view.h - frame.h) < 1,
    `${where}: the screen ${view.w} x ${view.h} is smaller than its space ${frame.w} x ${frame.h} allows`);
  assert.deepEqual(m.dots, [720 * Math.max(1, Math.floor(Math.round(view.w * m.dpr) / 720)),
                            400 * Math.max(1, Math.floor(Math.round(view.h * m.dpr) / 400))], `${where}: dots`);
  for (const b of m.buttons) {
    assert.ok(b.l >= 0 && b.t >= 0 && b.r <= m.vw + 0.5 && b.b <= m.vh + 0.5, `${where}: "${b.name}" is outside the viewport`);
    if (touch) assert.ok(b.w >= 48 && b.h >= 48, `${where}: "${b.name}" is ${b.w} x ${b.h}`);
  }
  assert.equal(m.buttons.length, touch ? 13 : 2, `${where}: buttons shown`); // full screen and the language
}

function afterGame(m, where) {
  // Nothing is cut off: no page wider than the viewport (a wide table scrolls in its own box), and
  // nothing above or left of the page's origin, where no scrolling reaches.
  assert.ok(m.scrollW <= m.vw, `${where}: the page is ${m.scrollW} wide`);
  for (const e of m.shown) assert.ok(e.l >= -0.5 && e.t >= -0.5 && e.r <= m.vw + 0.5, `${where}: ${e.name} at ${e.l}..${e.r}, ${e.t}`);
  // The final screen in sight, the way on focused.
  assert.ok(m.view.t >= 0 && m.view.b <= m.vh + 0.5, `${where}: the final screen is out of sight`);
  assert.equal(m.focused, 'again', `${where}: focus`);
  const again = m.buttons.find((b) => b.name === 'Pelaa uudestaan');
  assert.ok(again && again.t >= 0 && again.b <= m.vh + 0.5, `${where}: "Pelaa uudestaan" is out of sight`);
}

async function checkAll(sizes, touch) {
  const [w0, h0, dpr] = sizes[0];
  const context = await served.browser.newContext({
    viewport: { width: w0, height: h0 }, deviceScaleFactor: dpr || 1, hasTouch: touch, isMobile: touch,
  });
  const page = await open(served, context);
  await started(page);
  await page.keyboard.press('Space'); // the main menu
  await page.waitForFunction(() => document.getElementById('text').textContent.includes('Päävalikko'));
  for (const [w, h] of sizes) {
    await page.setViewportSize({ width: w, height: h });
    await page.waitForFunction(([w, h]) => innerWidth === w && innerHeight === h, [w, h]);
    await page.evaluate(() => new Promise(requestAnimationFrame)); // the resize observer's redraw
    atMenu(await measure(page), `${w} x ${h} at the menu`, touch);
  }
  // From the menu: quitting, keys through the story.
  const now = await page.evaluate(() => Module.webTest.ticks());
  await playToEnd(page, [[Esc, now + 2], [Space, now + 4], [Space, now + 6], [Space, now + 8]]);
  for (const [w, h] of sizes) {
    await page.setViewportSize({ width: w, height: h });
    await page.evaluate(() => new Promise(requestAnimationFrame));
    afterGame(await measure(page), `${w} x ${h} after a game`);
  }
  assert.deepEqual(page.errors, []);
  await context.close();
}

test('desktops: the page fits, and after a game the final screen stays in sight', () =>
  checkAll(Desktops.map(([w, h]) => [w, h, 1]), false));

test('phones and tablets both ways: the keys a finger wide, nothing out of reach after a game', () =>
  checkAll(Touch, true));

test('"Koko näyttö" on a phone: the whole page full screen with its keys, turned to landscape', async () => {
  const context = await served.browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  // The lock as a phone's browser gives it; headless chromium has no screen to turn.
  await context.addInitScript(() => {
    screen.orientation.lock = (how) => { window.lockedTo = how; return Promise.resolve(); };
  });
  const page = await open(served, context);
  await started(page);
  await page.tap('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
  await page.waitForFunction(() => window.lockedTo !== undefined);
  assert.equal(await page.evaluate(() => window.lockedTo), 'landscape');
  assert.equal(await page.isVisible('#touchkeys'), true);
  await page.waitForFunction(() => document.getElementById('fullscreen').textContent === 'Pois koko näytöstä');
  await page.tap('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.waitForFunction(() => document.getElementById('fullscreen').textContent === 'Koko näyttö');
  assert.deepEqual(page.errors, []);
  await context.close();
});

// The page as assistive technology gets it, read from the browser's accessibility tree: the
// screen's rows as text, the new lines said in a polite live region, the canvas labelled, the
// keys described, the buttons focusable; and no blinking for those who asked for less motion.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { site, open, started } = require('./browser_rig.js');

const served = site();

// The tree's nodes that are not ignored, each with its text below it.
async function axTree(session) {
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const textOf = (n) => (n.role?.value === 'StaticText' ? n.name.value : (n.childIds || []).map((id) => textOf(byId.get(id))).join('\n'));
  return nodes.filter((n) => !n.ignored).map((n) => ({
    role: n.role?.value, name: n.name?.value ?? '', text: textOf(n),
    props: Object.fromEntries((n.properties || []).map((p) => [p.name, p.value.value])),
  }));
}

const texts = (tree) => tree.filter((n) => n.role === 'StaticText').map((n) => n.name.trim());
const liveText = (tree) => tree.filter((n) => n.props.live === 'polite').map((n) => n.text).join('\n');

// Waits until the tree has these texts; fails naming those missing.
async function hasTexts(session, wanted, where) {
  let tree, missing;
  for (let i = 0; i < 40; ++i) {
    tree = await axTree(session);
    missing = wanted.filter((w) => !texts(tree).includes(w));
    if (missing.length === 0) return tree;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.deepEqual(missing, [], `${where}: not in the accessibility tree as text`);
}

async function liveSays(session, wanted) {
  for (let i = 0; i < 40; ++i) {
    const said = liveText(await axTree(session));
    if (wanted.every((w) => said.includes(w))) return said;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`the live region never said ${JSON.stringify(wanted)}: "${liveText(await axTree(session))}"`);
}

test('the title, the menu and a message after a key are text; the new lines are said, once', async () => {
  const context = await served.browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await open(served, context);
  await started(page);
  const session = await context.newCDPSession(page);

  const title = await hasTexts(session, ['- VERSIO 1.00 FINAL -', '(C) 1997 ZoLTaRi-CReW  -  kAiKKi 0iKeUdEt vArAsTeTtU'], 'the title');
  const screen = title.find((n) => n.role === 'image');
  assert.equal(screen.name, 'Zoltarin peliruutu, 80 merkkiä 25 rivillä');
  assert.equal(screen.props.focusable, true);
  const described = await page.evaluate(() => document.getElementById(document.getElementById('view').getAttribute('aria-describedby')).textContent.replace(/\s+/g, ' '));
  assert.match(described, /numerot 1–9 valitsevat komennon, Esc/);
  assert.match(described, /Sivu ei saa selaimen omia näppäimiä: Ctrl-N, Ctrl-Q, Ctrl-R, Ctrl-T, Ctrl-W, F5 .*, Ctrl-PgUp ja Ctrl-PgDn\./);
  const fullscreen = title.find((n) => n.role === 'button' && n.name === 'Koko näyttö');
  assert.equal(fullscreen.props.focusable, true);
  // The text lies over its cells, so that a selection covers what it copies: the title bar's
  // text from column 0 spans its share of the 80 columns of row 0.
  await page.keyboard.press('Space');
  await page.waitForFunction(() => document.querySelector('#text div').textContent.includes('VERSIO'));
  const laid = await page.evaluate(() => {
    const row = document.querySelector('#text div'), range = document.createRange();
    range.selectNodeContents(row);
    const r = range.getBoundingClientRect(), v = document.getElementById('view').getBoundingClientRect();
    return { left: r.left - v.left, middle: (r.top + r.bottom) / 2 - v.top, width: r.width, share: row.textContent.length / 80, w: v.width, h: v.height };
  });
  assert.ok(Math.abs(laid.left) < 1 && laid.middle > 0 && laid.middle < laid.h / 25, `row 0 at ${laid.left}, ${laid.middle}`);
  assert.ok(Math.abs(laid.width - laid.share * laid.w) < laid.w / 160, `row 0 is ${laid.width} wide, not ${laid.share * laid.w}`);
  // Lines and blocks are pictures, not text to read out.
  assert.ok(texts(title).every((t) => !/[\u2500-\u25ff]/.test(t)), 'box and block characters in the text');

  const menu = ['Päävalikko - Mitä teet nyt?', '[ 1 ] ∙∙∙ Supplaa ohjelma', '[ESC] ∙∙∙ Lopeta peli'];
  await hasTexts(session, menu, 'the main menu');
  await liveSays(session, menu);

  await page.keyboard.press('KeyA');
  const unknown = 'Tuntematon avain 0x611E. Win95 virhe 089!';
  await hasTexts(session, [unknown], 'the message after a key');
  const said = await liveSays(session, [unknown]);
  assert.ok(!said.includes('Päävalikko'), `the menu, unchanged, was said again: "${said}"`);
  // The same message again is said again.
  await page.evaluate(() => { window.saidNodes = 0; new MutationObserver(() => ++window.saidNodes).observe(document.getElementById('said'), { childList: true }); });
  await page.keyboard.press('KeyA');
  await page.waitForFunction(() => window.saidNodes > 0);
  assert.equal(await page.textContent('#said'), unknown);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('prefers-reduced-motion: the cursor stands still, no frame is drawn while idle', async () => {
  const frames = async (reducedMotion) => {
    const context = await served.browser.newContext({ reducedMotion });
    const page = await open(served, context);
    await started(page);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.getElementById('text').textContent.includes('Päävalikko'));
    const before = await page.evaluate(() => Module.webFrames);
    await page.waitForTimeout(1500);
    const drawn = (await page.evaluate(() => Module.webFrames)) - before;
    assert.deepEqual(page.errors, []);
    await context.close();
    return drawn;
  };
  // The cursor toggles 8.76 times a second unless asked not to.
  assert.ok((await frames('no-preference')) >= 8);
  assert.equal(await frames('reduce'), 0);
});

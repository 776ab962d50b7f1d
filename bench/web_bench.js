// The web page's figures, in headless chromium against the site served here on 127.0.0.1: the
// site's sizes, navigation to the first complete title, key to the next frame, and the idle
// renderer on the main menu. Prints a markdown table; asserts nothing.
//
//   bench/web.sh [--quick]      (builds the site first)
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { serveDir, launchChromium } = require('../tools/web_serve.js');

const site = path.resolve(process.env.ZOLTARI_WEB_SITE || 'build-web/site');
const quick = process.argv.includes('--quick');
const loads = quick ? 3 : 15, keys = quick ? 5 : 30, idleSeconds = quick ? 3 : 20;

function median(xs) { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; }
function pct(xs, p) { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(s.length * p))]; }
const ms = (x) => `${x.toFixed(2)} ms`;

async function main() {
  const rows = [];
  let total = 0, totalGz = 0;
  for (const name of fs.readdirSync(site).sort()) {
    const bytes = fs.readFileSync(path.join(site, name));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    total += bytes.length; totalGz += gz;
    rows.push([`size: ${name}`, `${bytes.length} B raw, ${gz} B gzip -9`]);
  }
  rows.push(['size: whole site', `${total} B raw, ${totalGz} B gzip -9 (${(totalGz / 1024).toFixed(1)} KiB; target < 64 KiB)`]);

  const { server, base } = await serveDir(site);
  const url = `${base}?seed=5`;
  const browser = await launchChromium();
  try {
    // Navigation start to the first putImageData of the title (the game's first Present is the
    // whole title), each in a fresh context: nothing cached.
    const firsts = [];
    for (let i = 0; i < loads; ++i) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForFunction(() => window.Module && Module.webFirstFrameAt !== undefined);
      firsts.push(await page.evaluate(() => Module.webFirstFrameAt));
      await context.close();
    }
    rows.push(['navigation to the first complete title', `median ${ms(median(firsts))}, max ${ms(Math.max(...firsts))} (${loads} cold loads; target < 100 ms)`]);

    const context = await browser.newContext();
    await context.addInitScript(() => {
      // Every timer the page sets is a wakeup of its renderer.
      window.timersSet = 0;
      const set = window.setTimeout;
      window.setTimeout = (...a) => { ++window.timersSet; return set(...a); };
    });
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.webFrames > 0);
    await page.keyboard.press('Space');
    await page.waitForTimeout(500);

    // Key event (its timeStamp) to the end of the putImageData it caused, and to the next
    // animation frame after that (when the compositor can show it).
    await page.evaluate(() => {
      const put = Module.webPut;
      window.samples = [];
      addEventListener('keydown', (e) => { window.pending = { key: e.timeStamp }; }, true);
      Module.webPut = (...a) => {
        put(...a);
        const p = window.pending;
        if (p && p.put === undefined) {
          p.put = performance.now();
          requestAnimationFrame(() => { p.frame = performance.now(); window.samples.push(p); window.pending = null; });
        }
      };
    });
    for (let i = 0; i < keys; ++i) {
      await page.keyboard.press(i % 2 ? 'KeyA' : 'KeyB'); // unknown keys: the menu's row 24 changes
      await page.waitForTimeout(150);
    }
    const samples = await page.evaluate(() => window.samples);
    const toPut = samples.map((s) => s.put - s.key), toFrame = samples.map((s) => s.frame - s.key);
    rows.push(['key to frame drawn (putImageData done)', `median ${ms(median(toPut))}, p95 ${ms(pct(toPut, 0.95))} (${samples.length} keys; target < 16 ms)`]);
    rows.push(['key to the next animation frame after it', `median ${ms(median(toFrame))}, p95 ${ms(pct(toFrame, 0.95))}`]);

    // The idle main menu: renderer CPU time (SystemInfo.getProcessInfo), the page's main-thread
    // task time (Performance.getMetrics), frames drawn and timers set.
    const cdp = await browser.newBrowserCDPSession();
    const pageCdp = await context.newCDPSession(page);
    await pageCdp.send('Performance.enable');
    // The GPU process composites what the page draws (in software under --disable-gpu): its
    // CPU is the page's cost too, as the X server's is the window's.
    const cpuOf = async (type) => (await cdp.send('SystemInfo.getProcessInfo')).processInfo
      .filter((p) => p.type === type).reduce((t, p) => t + p.cpuTime, 0);
    const renderers = () => cpuOf('renderer'), gpu = () => cpuOf('GPU');
    const task = async () => (await pageCdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const before = { cpu: await renderers(), gpu: await gpu(), task: await task(), ...(await page.evaluate(() => ({ frames: Module.webFrames, timers: window.timersSet }))) };
    await page.waitForTimeout(idleSeconds * 1000);
    const after = { cpu: await renderers(), gpu: await gpu(), task: await task(), ...(await page.evaluate(() => ({ frames: Module.webFrames, timers: window.timersSet }))) };
    const per = (x) => x / idleSeconds;
    rows.push(['idle main menu: renderer processes CPU', `${(per(after.cpu - before.cpu) * 100).toFixed(3)} % of a core (${idleSeconds} s; target < 0.1 %)`]);
    rows.push(['idle main menu: GPU process CPU', `${(per(after.gpu - before.gpu) * 100).toFixed(3)} % of a core`]);
    rows.push(['idle main menu: page main-thread task time', `${(per(after.task - before.task) * 100).toFixed(3)} % of a core`]);
    rows.push(['idle main menu: frames drawn / timers set', `${per(after.frames - before.frames).toFixed(2)} / ${per(after.timers - before.timers).toFixed(2)} a second (cursor blink: 8.76 toggles a second; a pressure step every 11.0 s)`]);
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`| figure | measured |\n| --- | --- |`);
  for (const [k, v] of rows) console.log(`| ${k} | ${v} |`);
}

main().catch((e) => { console.error(e); process.exit(1); });

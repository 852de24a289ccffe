// The web build's benchmark rows for scripts/bench.sh: sizes raw and gzip-compressed, time to
// the first frame (localhost, a fresh profile each load) and on a 10 Mbit/s link (the compressed
// transfer of every file the page asked for before its first frame added; the sounds and the
// offline copy come after it), and the frame time of levels in headless Chromium at 540 x 960 with the frame
// rate unlocked, beside the desktop's rendered frame of the same level (given as NAME=MS).
// Usage: node web/bench.mjs BUILD_WEB URL INDEX:NAME[=DESKTOP_MS]...   Prints `row|...` lines.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [dir, url, ...levels] = process.argv.slice(2);
const row = (...cells) => console.log('row|' + cells.join('|'));
const mb = (bytes) => (bytes / 1e6).toFixed(2) + ' MB';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const gzipped = (f) => zlib.gzipSync(fs.readFileSync(path.join(dir, f)), {level: 9}).length;
let raw = 0, gz = 0;
const sizes = [];
for (const f of ['magpile.wasm', 'magpile.data', 'magpile-sounds.data', 'magpile.js',
                 'magpile-sounds.js', 'index.html']) {
  const bytes = fs.statSync(path.join(dir, f)).size;
  const packed = gzipped(f);
  raw += bytes;
  gz += packed;
  sizes.push([f, bytes, packed]);
}
for (const [f, r, g] of sizes.slice(0, 3)) row(`web build, ${f}`, `${mb(r)} raw, ${mb(g)} gzip`, '', '');
row('web build, whole transfer (wasm, data, sounds, scripts, page)', `${mb(raw)} raw, ${mb(gz)} gzip`,
    '', `gzip < 4 MB: ${gz < 4e6 ? 'met' : 'MISSED'}`);

const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
              '--disable-gpu-vsync', '--disable-frame-rate-limit'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                        headless: true, args});
async function open(query) {
  const context = await browser.createBrowserContext();  // nothing cached from an earlier load
  const page = await context.newPage();
  await page.setViewport({width: 540, height: 960, deviceScaleFactor: 1});
  await page.goto(url + query, {waitUntil: 'load'});
  await page.waitForFunction(() => window.magpileFirstFrameMs > 0, {timeout: 60000});
  return {context, page};
}

// The files the page had asked for when its first frame showed (the page itself too).
const firsts = [];
const before = new Set(['index.html']);
for (let i = 0; i < 3; ++i) {
  const {context, page} = await open('');
  const [ms, asked] = await page.evaluate(() => [window.magpileFirstFrameMs,
    performance.getEntriesByType('resource').filter((e) => e.startTime < window.magpileFirstFrameMs)
      .map((e) => new URL(e.name).pathname.split('/').pop())]);
  firsts.push(ms);
  for (const f of asked) if (fs.existsSync(path.join(dir, f))) before.add(f);
  await context.close();
}
firsts.sort((a, b) => a - b);
const first = firsts[1];
const firstGz = [...before].reduce((sum, f) => sum + gzipped(f), 0);
const linkMs = first + (firstGz * 8) / 10e6 * 1000 + 40 * 4;  // 10 Mbit/s, four 40 ms round trips
row('web build, transfer before the first frame', `${mb(firstGz)} gzip`, [...before].sort().join(', '), '');
row('web build, time to the first frame (localhost, median of 3)', `${first.toFixed(0)} ms`, '', '');
row('web build, time to the first frame on 10 Mbit/s, 40 ms (gzip transfer added)',
    `${(linkMs / 1000).toFixed(1)} s`, '', `<= 3 s: ${linkMs <= 3000 ? 'met' : 'MISSED'}`);

for (const entry of levels) {
  const [, index, name, desktop] = /^(\d+):([^=]+)(?:=(.*))?$/.exec(entry);
  const {context, page} = await open(`?level=${index}`);
  await sleep(4000);  // loaded and settled
  const frames = 300;
  await sleep(1000);
  await page.waitForFunction((n) => Module.ccall('magpile_frame_ms', 'number', ['number', 'number'], [n, 0.5]) > 0,
                             {timeout: 60000}, frames);
  const [median, p99, mean] = await page.evaluate((n) => [
    ...[0.5, 0.99].map((q) => Module.ccall('magpile_frame_ms', 'number', ['number', 'number'], [n, q])),
    Module.ccall('magpile_frame_mean_ms', 'number', ['number'], [n])], frames);
  await context.close();
  // The goal is read on the mean interval: the browser draws a frame after its code has run,
  // so the median interval can be short while the drawing falls behind (the p99 then shows
  // the waits); the mean is the rate the page kept up.
  const base = Number(desktop);
  const baseline = desktop ? `desktop rendered frame (menu) median ${base.toFixed(2)} ms` : 'no desktop figure';
  const goal = desktop ? `<= 1.5x desktop: ${mean <= 1.5 * base ? 'met' : 'MISSED'} (${(mean / base).toFixed(2)}x)` : '';
  row(`web frame, ${name} menu, 540x960, headless Chromium (SwiftShader)`,
      `mean ${mean.toFixed(2)} ms (${(1000 / mean).toFixed(0)} frames a second), median ${median.toFixed(2)} ms, p99 ${p99.toFixed(2)} ms`,
      baseline, goal);
}
await browser.close();

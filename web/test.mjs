// The web build in a real browser: Debian's Chromium, headless, software WebGL 2, a phone's
// portrait viewport with touch. Loads the page, checks the console, taps play, drags the
// joystick until the crane swings and the magnet lowers, takes screenshots, reloads and finds
// the stored progress, and loads the page again with the network off (the service worker);
// then, where sound waits for a touch, that the first tap starts it and that a level played
// before the sounds land sounds once they have.
// Usage: node web/test.mjs URL OUT_DIR. Prints "web-test: ..." lines; exit code 1 on a fault.
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [url, outDir] = process.argv.slice(2);
const faults = [];
const fail = (what) => { faults.push(what); console.log('web-test: FAULT ' + what); };
const note = (what) => console.log('web-test: ' + what);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
              '--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root only
const profile = fs.mkdtempSync(path.join(outDir, 'profile-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
  userDataDir: profile,
});
const consoleLines = [];

async function openPage(host = browser) {  // a browser or one of its contexts
  const page = await host.newPage();
  await page.emulate({
    userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile',
    viewport: {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
  });
  page.on('console', (m) => {
    consoleLines.push(`${m.type()}: ${m.text()}`);
    if (m.type() === 'error') fail('console error: ' + m.text());
  });
  page.on('pageerror', (e) => fail('page error: ' + e.message));
  return page;
}

async function waitStarted(page, what) {
  await page.waitForFunction(() => window.magpileFirstFrameMs > 0, {timeout: 60000});
  const ms = await page.evaluate(() => window.magpileFirstFrameMs);
  note(`${what}: first frame ${ms.toFixed(0)} ms after navigation`);
  return ms;
}

const probe = (page, p) => page.evaluate((p) => Module.ccall('magpile_probe', 'string', ['string'], [p]), p);

// A canvas pixel (from magpile_screen_point) as a page point in CSS pixels.
async function pagePoint(page, objectPath, dx = 0, dy = 0) {
  return page.evaluate((p, dx, dy) => {
    const text = Module.ccall('magpile_screen_point', 'string', ['string'], [p]);
    if (!text) return null;
    const [x, y] = text.split(' ').map(Number);
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return {x: r.left + (x / c.width) * r.width + dx, y: r.top + (y / c.height) * r.height + dy};
  }, objectPath, dx, dy);
}

// Fingers through Chromium's touch events (what a phone sends), on one session per page.
const sessions = new Map();
async function touch(page, type, points) {
  if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
  await sessions.get(page).send('Input.dispatchTouchEvent', {type, touchPoints: points});
}

// Sound as a phone's browser allows it: only after the player's touch. Once with the sounds
// landed before the first touch (the tap must start the sound), once with a level played
// before they land (held back here): the music and the crane's engine start when they do.
// Puppeteer's own evaluate counts as a touch, so these pages are only read through `quiet`.
async function soundOnFirstTouch() {
  const strict = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    args: args.map((a) => a.startsWith('--autoplay-policy=') ? '--autoplay-policy=document-user-activation-required' : a),
  });
  const quiet = async (page, fn, ...values) => {
    if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
    const r = await sessions.get(page).send('Runtime.evaluate', {
      expression: `(${fn})(...${JSON.stringify(values)})`, returnByValue: true, awaitPromise: true});
    if (r.exceptionDetails) throw new Error(`${fn}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  };
  const until = async (page, what, fn, ...values) => {
    for (const end = Date.now() + 30000; !(await quiet(page, fn, ...values)); await sleep(100))
      if (Date.now() > end) throw new Error('timed out waiting for ' + what);
  };
  const soundState = (page) => quiet(page, () => audioContexts.map((c) => c.state).join(',') || 'none');
  const plays = (page, clip) => quiet(page, (c) => Module.ccall('magpile_clip_plays', 'number', ['string'], [c]), clip);
  const started = (page, what) => until(page, what, () => window.magpileFirstFrameMs > 0);
  const landed = () => window.magpileSoundsMs > 0;
  const screenPoint = (page, objectPath) => quiet(page, (p) => {
    const [x, y] = Module.ccall('magpile_screen_point', 'string', ['string'], [p]).split(' ').map(Number);
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return {x: r.left + (x / c.width) * r.width, y: r.top + (y / c.height) * r.height};
  }, objectPath);
  const playButton = async (page) => {
    await until(page, 'the play button', () => Module.ccall('magpile_probe', 'string', ['string'],
      ['@Canvas/OutGameUI/PlayHolder/PlayButton.active']) === 'true');
    await sleep(3000);  // past the HUD's loading bar
    return screenPoint(page, 'Canvas/OutGameUI/PlayHolder/PlayButton');
  };
  const open = async () => openPage(await strict.createBrowserContext());  // a fresh profile
  try {
    // The sounds first, then the touch.
    let page = await open();
    await page.goto(url, {waitUntil: 'load'});
    await started(page, 'the first frame');
    await until(page, 'the sounds', landed);
    const play = await playButton(page);
    const before = await soundState(page);
    if (await quiet(page, () => navigator.userActivation.hasBeenActive))
      fail('the page had a touch before the first tap');
    await page.touchscreen.tap(play.x, play.y);
    await sleep(500);
    const after = await soundState(page);
    note(`sounds landed before the first touch: sound ${before}, after the tap ${after}`);
    if (after !== 'running') fail('the first touch did not start the sound');
    await page.close();

    // A level started before the sounds land.
    page = await open();
    let release = null;
    const held = new Promise((r) => { release = r; });
    await page.setRequestInterception(true);
    page.on('request', async (request) => {
      if (request.url().endsWith('/magpile-sounds.data')) await held;
      request.continue();
    });
    await page.goto(url, {waitUntil: 'load'});
    await started(page, 'the first frame');
    const start = await playButton(page);
    await page.touchscreen.tap(start.x, start.y);
    await until(page, 'the level', () => Module.ccall('magpile_probe', 'string', ['string'],
      ['@Canvas/OutGameUI.active']) === 'false');
    const stick = await screenPoint(page, 'Canvas/JoystickHolder/Joystick');
    await touch(page, 'touchStart', [{x: stick.x, y: stick.y, id: 1}]);
    for (let i = 1; i <= 10; ++i) {
      await touch(page, 'touchMove', [{x: stick.x + 6 * i, y: stick.y, id: 1}]);
      await sleep(30);
    }
    await sleep(1000);
    const awaited = !(await quiet(page, landed));
    const early = await soundState(page);
    release();
    await until(page, 'the held-back sounds', landed);
    await sleep(500);
    const [music, engine, state] = [await plays(page, 'music'), await plays(page, 'engineWork'), await soundState(page)];
    await touch(page, 'touchEnd', []);
    note(`level played before the sounds landed (sound ${early}); once they had: sound ${state}, ` +
         `music started ${music}, the engine's loop ${engine} time(s)`);
    if (!awaited) fail('the sounds were not held back');
    if (state !== 'running' || music < 1 || engine < 1) fail('the level stayed silent once the sounds landed');
  } finally {
    await strict.close();
  }
}

const vec = (text) => text.replace(/[[\]]/g, '').split(',').map(Number);
const MAGNET = '@Crane/Main/Sub/Arm/Hand/Magnet.position';

try {
  // --- load: the page, the canvas at the device's pixel ratio, letterboxed to 9:16
  let page = await openPage();
  const t0 = Date.now();
  await page.goto(url, {waitUntil: 'load'});
  const firstFrameMs = await waitStarted(page, 'load');
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return {w: c.width, h: c.height, cssW: r.width, cssH: r.height, dpr: devicePixelRatio,
            scrollable: document.scrollingElement.scrollHeight > innerHeight,
            gl: (() => { const g = document.createElement('canvas').getContext('webgl2');
                         const d = g && g.getExtension('WEBGL_debug_renderer_info');
                         return d ? g.getParameter(d.UNMASKED_RENDERER_WEBGL) : String(!!g); })()};
  });
  note(`canvas ${canvas.w}x${canvas.h} pixels, ${canvas.cssW}x${canvas.cssH} CSS, ratio ${canvas.dpr}; ${canvas.gl}`);
  if (Math.abs(canvas.w - canvas.cssW * canvas.dpr) > 2) fail('the canvas is not at the device pixel ratio');
  if (Math.abs(canvas.cssW / canvas.cssH - 9 / 16) > 0.01) fail('the canvas is not letterboxed to 9:16');
  if (canvas.scrollable) fail('the page scrolls');

  // Turned to landscape and back: the canvas follows, still 9:16 at the pixel ratio.
  const measure = () => page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return {w: c.width, cssW: r.width, cssH: r.height, dpr: devicePixelRatio};
  });
  for (const [w, h] of [[844, 390], [390, 844]]) {
    await page.setViewport({width: w, height: h, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
    await sleep(500);
    const m = await measure();
    note(`turned to ${w}x${h}: canvas ${m.w} pixels wide, ${m.cssW.toFixed(0)}x${m.cssH.toFixed(0)} CSS`);
    if (Math.abs(m.cssW / m.cssH - 9 / 16) > 0.01 || m.cssH > h + 0.5 || Math.abs(m.w - m.cssW * m.dpr) > 2)
      fail(`the canvas did not follow the turn to ${w}x${h}`);
  }

  // The sounds come after the first frame; once they are in, the music plays.
  await page.waitForFunction(() => window.magpileSoundsMs > 0, {timeout: 30000})
    .catch(() => fail('the sounds never arrived'));
  await sleep(200);
  const music = await page.evaluate(() => Module.ccall('magpile_clip_plays', 'number', ['string'], ['music']));
  note(`sounds arrived ${(await page.evaluate(() => window.magpileSoundsMs - window.magpileFirstFrameMs)).toFixed(0)} ms after the first frame; music started ${music} time(s)`);
  if (music < 1) fail('the music did not start once the sounds arrived');

  await page.waitForFunction(() => Module.ccall('magpile_probe', 'string', ['string'],
    ['@Canvas/OutGameUI/PlayHolder/PlayButton.active']) === 'true', {timeout: 30000});
  await sleep(3000);  // past the HUD's loading bar
  await page.screenshot({path: path.join(outDir, '1-menu.png')});

  // --- tap play
  const play = await pagePoint(page, 'Canvas/OutGameUI/PlayHolder/PlayButton');
  if (!play) throw new Error('no play button on screen');
  await page.touchscreen.tap(play.x, play.y);
  await page.waitForFunction(() => Module.ccall('magpile_probe', 'string', ['string'],
    ['@Canvas/OutGameUI.active']) === 'false', {timeout: 10000}).catch(() => fail('the play tap did nothing'));
  note('tapped play');

  // --- the joystick: a second finger is ignored, the first swings the crane, then lowers
  const [x0, y0, z0] = vec(await probe(page, MAGNET));
  const stick = await pagePoint(page, 'Canvas/JoystickHolder/Joystick');
  if (!stick) throw new Error('no joystick on screen');
  const second = {x: stick.x - 120, y: stick.y - 300, id: 2};  // a resting thumb elsewhere
  await touch(page, 'touchStart', [{x: stick.x, y: stick.y, id: 1}]);
  await touch(page, 'touchStart', [{x: stick.x, y: stick.y, id: 1}, second]);
  for (let i = 1; i <= 10; ++i) {
    await touch(page, 'touchMove', [{x: stick.x + 6 * i, y: stick.y, id: 1},
                                    {...second, x: second.x - 4 * i}]);
    await sleep(30);
  }
  await touch(page, 'touchEnd', [{x: stick.x + 60, y: stick.y, id: 1}]);  // the thumb lifts
  await sleep(1500);
  await page.screenshot({path: path.join(outDir, '2-swing.png')});
  const [x1, , z1] = vec(await probe(page, MAGNET));
  const swung = Math.hypot(x1 - x0, z1 - z0);
  note(`the magnet swung ${swung.toFixed(2)} m sideways`);
  if (!(swung > 1)) fail('the crane did not swing');
  for (let i = 1; i <= 10; ++i) {
    await touch(page, 'touchMove', [{x: stick.x, y: stick.y + 6 * i, id: 1}]);
    await sleep(30);
  }
  await sleep(2000);
  await page.screenshot({path: path.join(outDir, '3-lower.png')});
  const [, y1] = vec(await probe(page, MAGNET));
  note(`magnet height ${y0.toFixed(2)} -> ${y1.toFixed(2)} m`);
  if (!(y1 < y0 - 0.2)) fail('the magnet did not lower');
  await touch(page, 'touchEnd', []);

  // --- stored progress: the game counts an attempt each time the level starts (as the desktop
  // does, same key), so the reloaded page, reading the store back, counts one more
  const storeInt = (page, key) => page.evaluate((k) => Module.ccall('magpile_store_int', 'number',
    ['string', 'number'], [k, -1]), key);
  const attempts = await storeInt(page, 'lvl0attempt');
  await sleep(1500);  // past the half-second batch of writes to IndexedDB
  await page.reload({waitUntil: 'load'});
  await waitStarted(page, 'reload');
  const stored = await storeInt(page, 'lvl0attempt');
  note(`stored lvl0attempt ${attempts} before the reload, ${stored} after`);
  if (!(attempts >= 1 && stored === attempts + 1)) fail('the stored progress did not survive the reload');

  // --- offline: the service worker serves the whole build
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, {timeout: 20000})
    .catch(() => fail('no service worker controls the page'));
  await page.setOfflineMode(true);
  await page.reload({waitUntil: 'load'});
  await waitStarted(page, 'offline');
  await sleep(2000);
  await page.screenshot({path: path.join(outDir, '4-offline.png')});
  await page.setOfflineMode(false);
  // One cache, named after this build's digest (a new build's worker deletes the older ones).
  const caches = await page.evaluate(async () => {
    const worker = await (await fetch('sw.js', {cache: 'no-store'})).text();
    return {want: /const CACHE = '([^']+)'/.exec(worker)[1], have: await window.caches.keys()};
  });
  note(`offline cache ${caches.have.join(', ')}`);
  if (caches.have.length !== 1 || caches.have[0] !== caches.want) fail('the cache is not this build\'s alone');
  fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify({firstFrameMs, loadMs: Date.now() - t0}));

  await soundOnFirstTouch();
} catch (e) {
  fail(String(e && e.stack || e));
} finally {
  fs.writeFileSync(path.join(outDir, 'console.txt'), consoleLines.join('\n') + '\n');
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true});
}
if (faults.length) {
  console.log(`web-test: ${faults.length} fault(s); console in ${outDir}/console.txt`);
  process.exit(1);
}
note(`passed; screenshots in ${outDir}`);

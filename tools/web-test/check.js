// The browser build played as a player would, in headless Chromium: serve
// the page, answer consent with a tap, win level 1 by touch, see level 2,
// reload and find the saved level, take pictures of two phone screens.
// Prints the start times and the frame rate; exits 1 on the first failure.
'use strict';
const { spawn } = require('child_process');
const path = require('path');
const puppeteer = require('puppeteer-core');

const args = process.argv.slice(2);
const opt = (name, dflt) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : dflt;
};
const site = path.resolve(opt('--site', 'build/web/site'));
const shots = path.resolve(opt('--shots', 'build/web/shots'));
const chromium = opt('--chromium', process.env.KB_CHROMIUM || '/usr/bin/chromium');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const clean = (t) => t.replace(/\x1b\[[0-9;]*m/g, '');

let server = null;
let browser = null;
function fail(why) {
  console.error('web check: FAILED: ' + why);
  const e = new Error(why);
  e.reported = true;
  throw e;
}

// The page's own server on a free port of 127.0.0.1.
function serve() {
  return new Promise((resolve, reject) => {
    server = spawn('python3', [path.join(__dirname, '..', 'web-serve.py'), site, '--port', '0'], {
      env: { ...process.env, KB_WEB_QUIET: '1' },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    server.on('exit', (code) => reject(new Error('the server stopped (exit ' + code + ')')));
    server.stdout.on('data', (d) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(d));
      if (m) resolve('http://127.0.0.1:' + m[1] + '/');
    });
  });
}

// Waits for a log line of the game (the page keeps every line it printed).
async function seeLine(page, text, timeout = 60000) {
  try {
    await page.waitForFunction((t) => window.knockabout && window.knockabout.log.some((l) => l.includes(t)), { timeout }, text);
  } catch (e) {
    fail('never saw "' + text + '" in the game\'s log');
  }
}
const lines = (page, text) => page.evaluate((t) => window.knockabout.log.filter((l) => l.includes(t)).length, text);
const prefs = (page) =>
  page.evaluate(() => JSON.parse(new TextDecoder().decode(window.knockabout.module.FS.readFile('/data/preferences.json'))));

async function phone(page, width, height, ratio) {
  await page.setViewport({ width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
}

async function main() {
  const url = await serve();
  const sandbox = typeof process.getuid === 'function' && process.getuid() === 0 ? ['--no-sandbox'] : [];
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required', ...sandbox],
  });
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => {
    const t = clean(m.text());
    if (m.type() === 'error' && !t.includes('favicon') && !t.includes('404')) errors.push(t);
    if (process.env.KB_WEB_VERBOSE) console.log('[page] ' + t);
  });

  // 540x960 at one device pixel per CSS pixel: the frame-rate figure.
  await phone(page, 540, 960, 1);
  await page.goto(url, { waitUntil: 'load' });
  await seeLine(page, 'Consent form is loaded and is ready to show');
  const paint = await page.evaluate(() => {
    const p = performance.getEntriesByName('first-contentful-paint')[0];
    return p ? p.startTime : -1;
  });
  const firstFrame = await page.evaluate(() => window.knockabout.firstFrameMs);
  console.log(`web check: first picture (the page's splash) after ${paint.toFixed(0)} ms, first engine frame after ${firstFrame.toFixed(0)} ms`);
  if (paint < 0 || paint > 1000) fail('no picture within 1 s of the page\'s load');
  await sleep(1000);  // the form fades in
  await page.screenshot({ path: path.join(shots, 'consent-540x960.png') });

  // The consent form's CONSENT button, where the form puts it on a 9:16 screen.
  await page.touchscreen.tap(270, 540);
  await seeLine(page, 'the player answered: consent', 10000);
  await seeLine(page, 'Scene "GameScene" loaded');
  const playable = await page.evaluate(() => window.knockabout.sceneMs.GameScene);
  console.log(`web check: first playable frame (the level on screen) after ${playable.toFixed(0)} ms (consent answered by a tap on the way)`);
  await sleep(1500);

  const f0 = await page.evaluate(() => [window.knockabout.frames, performance.now()]);
  await sleep(5000);
  const f1 = await page.evaluate(() => [window.knockabout.frames, performance.now()]);
  const fps = ((f1[0] - f0[0]) * 1000) / (f1[1] - f0[1]);
  console.log(`web check: ${fps.toFixed(1)} frames per second at 540x960 (software WebGL, level 1)`);
  await page.screenshot({ path: path.join(shots, 'level1-540x960.png') });

  // Level 1 by touch: hold to aim at the opponent, release to punch.
  let won = false;
  for (let i = 0; i < 12 && !won; i++) {
    await page.touchscreen.touchStart(270, 480);
    await sleep(700);
    await page.touchscreen.touchEnd();
    await sleep(2500);
    won = (await lines(page, 'LevelEnded')) > 0;
  }
  if (!won) fail('level 1 was not won by 12 punches');
  // Sound runs once a finger has touched the page.
  const sound = await page.evaluate(() => {
    const m = window.knockabout.module;
    return m.SDL2 && m.SDL2.audioContext ? m.SDL2.audioContext.state : 'none';
  });
  console.log(`web check: sound after the first taps: ${sound}`);
  if (sound !== 'running') fail('the sound did not start after the player\'s taps (audio context ' + sound + ')');
  const deadline = Date.now() + 30000;
  let saved = null;
  while (Date.now() < deadline) {
    saved = await prefs(page).catch(() => null);
    if (saved && saved.int && Number(saved.int.levelNo) >= 1) break;
    await sleep(250);
  }
  if (!saved || !saved.int || Number(saved.int.levelNo) < 1) fail('the won level was not saved (preferences: ' + JSON.stringify(saved) + ')');
  const level = Number(saved.int.levelNo);
  const shown = Number(saved.int.levleNo_UI);
  if (shown !== 2) fail(`after the win the level shown is ${shown}, not 2`);
  console.log(`web check: level 1 won by touch; level 2 in play (levelNo ${level}, levleNo_UI ${shown})`);
  await sleep(2000);
  await page.screenshot({ path: path.join(shots, 'level2-540x960.png') });
  // The copy on IndexedDB: at least one save after the win.
  const persisted = await page.evaluate(() => window.knockabout.persisted);
  if (persisted < 1) fail('the data folder was never copied to IndexedDB');
  await sleep(1000);

  // A reload starts from IndexedDB: the saved level comes back.
  await phone(page, 540, 960, 2);
  await page.reload({ waitUntil: 'load' });
  await seeLine(page, 'Scene "GameScene" loaded');
  const back = await prefs(page);
  if (Number(back.int.levelNo) !== level || Number(back.int.levleNo_UI) !== shown)
    fail(`after the reload the level is ${back.int.levelNo} (shown ${back.int.levleNo_UI}), saved was ${level} (shown ${shown})`);
  if ((await lines(page, 'Consent form is loaded')) > 0) fail('the consent form came back after the reload (its answer was not saved)');
  const again = await page.evaluate(() => [window.knockabout.firstFrameMs, window.knockabout.sceneMs.GameScene]);
  console.log(`web check: on the return visit: first engine frame after ${again[0].toFixed(0)} ms, the level on screen after ${again[1].toFixed(0)} ms`);
  console.log(`web check: after the reload the saved level is back (levelNo ${back.int.levelNo}, levleNo_UI ${back.int.levleNo_UI}), consent not asked again`);
  await sleep(2500);
  await page.screenshot({ path: path.join(shots, 'reload-1080x1920.png') });
  await phone(page, 540, 1170, 2);
  await sleep(2500);
  await page.screenshot({ path: path.join(shots, 'reload-1080x2340.png') });

  // A second tab would write its own copy of the saves over this one's: it
  // says so and does not start.
  const second = await browser.newPage();
  await second.goto(url, { waitUntil: 'load' });
  try {
    await second.waitForFunction(() => document.getElementById('note').textContent.includes('another tab'), { timeout: 10000 });
  } catch (e) {
    fail('a second tab started the game beside the first (note: "' + (await second.evaluate(() => document.getElementById('note').textContent)) + '")');
  }
  if (await second.evaluate(() => window.knockabout.module !== null)) fail('a second tab loaded the engine');
  await second.close();
  console.log('web check: a second tab says the game is open in another tab and does not start');

  // The back gesture pauses instead of leaving the page.
  await page.touchscreen.tap(40, 1100);
  await sleep(500);
  await page.goBack({ timeout: 3000 }).catch(() => null);
  await sleep(1500);
  if (!page.url().startsWith(url)) fail('the back gesture left the page');
  await page.screenshot({ path: path.join(shots, 'back-1080x2340.png') });

  if (errors.length) fail('the page reported errors:\n  ' + errors.join('\n  '));
  console.log('web check: pictures in ' + shots);
  console.log('browser: 1 passed, 0 failed');
}

main()
  .catch((e) => {
    if (!e.reported) console.error('web check: FAILED: ' + (e.stack || e));
    process.exitCode = 1;
  })
  .finally(async () => {
    if (browser) await browser.close().catch(() => {});
    if (server) {
      server.removeAllListeners('exit');
      server.kill();
    }
  });

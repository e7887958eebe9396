// The page in headless Chromium, end to end: the answers typed into the page, keys of every kind
// and a click sent as the browser's own events, and the canvas compared pixel for pixel, texts
// included, with the Linux program's headless rendering (quillmere-screenshot) of the state they
// must have produced. Every state compared is one that does not depend on how many turns passed
// (paused, or held until a limit clamps it). A lost focus must release the keys held.
//
// Usage: node browser_test.js WEB-FOLDER SCREENSHOT-TOOL WORK-FOLDER CHROMIUM
// puppeteer-core and pngjs are found through NODE_PATH (browser_test.sh installs them into the
// build folder). On a mismatch the canvas, the expected picture and the count of differing pixels
// are left in WORK-FOLDER.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { PNG } = require('pngjs');
const puppeteer = require('puppeteer-core');
const { serve } = require('./server.js');

const [webDir, screenshotTool, work, chromium] = process.argv.slice(2);
if (!chromium) {
  console.error('usage: node browser_test.js WEB-FOLDER SCREENSHOT-TOOL WORK-FOLDER CHROMIUM');
  process.exit(2);
}

const WIDTH = 800;
const HEIGHT = 600;
// The answers typed, and so the world of every reference picture.
const ANSWERS = ['200', '12'];
const WORLD = ['G=200', 'planetCount=12'];

const SUN = [255, 255, 85];
const RED = [200, 50, 50]; // the first planet and its trail
const SCENE = { x: 0, y: 0, w: 680, h: 600 }; // the surface left of the minimap
const BANNER = { x: 10, y: 90, w: 90, h: 14 }; // the pause banner's line

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// --- checks ----------------------------------------------------------------------------------
let passes = 0;
let failures = 0;
// Runs one check: `run` resolves to true, or to a string saying what differed.
async function check(name, run) {
  let outcome;
  try {
    outcome = await run();
  } catch (error) {
    outcome = 'error: ' + (error && error.stack ? error.stack : error);
  }
  if (outcome === true) {
    console.log('PASS: ' + name);
    passes++;
  } else {
    console.log('FAIL: ' + name + (typeof outcome === 'string' ? '\n      ' + outcome : ''));
    failures++;
  }
  return outcome === true;
}

// --- reference pictures ----------------------------------------------------------------------
const references = new Map(); // name -> RGBA bytes
function render(name, ...settings) {
  const file = path.join(work, 'expected-' + name + '.png');
  execFileSync(screenshotTool, [file, ...WORLD, ...settings], { stdio: ['ignore', 'ignore', 'inherit'] });
  const png = PNG.sync.read(fs.readFileSync(file));
  if (png.width !== WIDTH || png.height !== HEIGHT) {
    throw new Error(file + ' is ' + png.width + ' x ' + png.height);
  }
  references.set(name, png.data);
}

function writePng(file, rgba) {
  const png = new PNG({ width: WIDTH, height: HEIGHT });
  Buffer.from(rgba).copy(png.data);
  fs.writeFileSync(file, PNG.sync.write(png));
}

// --- the page's side -------------------------------------------------------------------------
// Installed into the page once the canvas is up: reads the canvas and compares it there, so that
// a poll moves a number across, not a frame.
function pageHelpers() {
  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d');
  const refs = {};
  const frame = () => context.getImageData(0, 0, canvas.width, canvas.height).data;
  const inside = (region, i) => {
    const x = (i / 4) % canvas.width;
    const y = Math.floor(i / 4 / canvas.width);
    return !region || (x >= region.x && x < region.x + region.w && y >= region.y && y < region.y + region.h);
  };
  window.quillmereTest = {
    setReference(name, base64) {
      const text = atob(base64);
      const bytes = new Uint8ClampedArray(text.length);
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      refs[name] = bytes;
    },
    // How many pixels of the canvas (in `region`, or all of it) differ from the picture.
    differences(name, region) {
      const now = frame();
      const ref = refs[name];
      if (now.length !== ref.length) return -1;
      let count = 0;
      for (let i = 0; i < now.length; i += 4) {
        if ((now[i] !== ref[i] || now[i + 1] !== ref[i + 1] || now[i + 2] !== ref[i + 2]) && inside(region, i)) count++;
      }
      return count;
    },
    // How many pixels of the region have the colour.
    count(region, rgb) {
      const now = frame();
      let count = 0;
      for (let i = 0; i < now.length; i += 4) {
        if (now[i] === rgb[0] && now[i + 1] === rgb[1] && now[i + 2] === rgb[2] && inside(region, i)) count++;
      }
      return count;
    },
    // The centre of the box around the pixels of that colour in the region, or null.
    centre(region, rgb) {
      const now = frame();
      let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1;
      for (let i = 0; i < now.length; i += 4) {
        if (now[i] === rgb[0] && now[i + 1] === rgb[1] && now[i + 2] === rgb[2] && inside(region, i)) {
          const x = (i / 4) % canvas.width;
          const y = Math.floor(i / 4 / canvas.width);
          x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
        }
      }
      return x1 < 0 ? null : { x: (x0 + x1) / 2, y: (y0 + y1) / 2 };
    },
    frameBase64() {
      const now = frame();
      let text = '';
      for (let i = 0; i < now.length; i += 0x8000) text += String.fromCharCode.apply(null, now.subarray(i, i + 0x8000));
      return btoa(text);
    },
  };
}

let page;
let keyboardSession; // for the keypad's keys, which need a `key` that puppeteer's layout lacks
let mismatches = 0;

// Hands the page a reference picture, or all of them.
async function installReferences(only = null) {
  for (const [name, rgba] of references) {
    if (only && name !== only) continue;
    await page.evaluate((n, b) => window.quillmereTest.setReference(n, b), name, Buffer.from(rgba).toString('base64'));
  }
}

// Keeps the canvas and the picture it should have shown, with the count of differing pixels.
async function saveMismatch(name, region, count) {
  mismatches++;
  const stem = path.join(work, 'mismatch-' + mismatches + '-' + name);
  const now = Buffer.from(await page.evaluate(() => window.quillmereTest.frameBase64()), 'base64');
  writePng(stem + '-canvas.png', now);
  writePng(stem + '-expected.png', references.get(name));
  const where = region ? region.w + 'x' + region.h + '+' + region.x + '+' + region.y : 'the whole frame';
  fs.writeFileSync(stem + '-differences.txt', count + ' pixels differ in ' + where + '\n');
  return count + ' pixels of ' + where + ' differ from ' + name + '; see ' + stem + '-{canvas,expected}.png';
}

// Whether the canvas shows the picture (in `region`, or whole) within `seconds`; true, or what
// differed the last time it was looked at, with the pictures saved.
async function shows(name, region = null, seconds = 5) {
  const end = Date.now() + seconds * 1000;
  let count;
  for (;;) {
    count = await page.evaluate((n, r) => window.quillmereTest.differences(n, r), name, region);
    if (count === 0) return true;
    if (Date.now() > end) break;
    await sleep(40);
  }
  if (count === -1) return 'the canvas is not ' + WIDTH + ' x ' + HEIGHT;
  return saveMismatch(name, region, count);
}

// Keys by KeyboardEvent.code, as puppeteer names them (ShiftRight, ArrowLeft, KeyE ...).
async function down(codes) {
  for (const code of codes) await page.keyboard.down(code);
}
async function up(codes) {
  for (const code of [...codes].reverse()) await page.keyboard.up(code);
}
// Holds the keys together for `hold` ms, as a person does.
async function press(codes, hold = 150) {
  await down(codes);
  await sleep(hold);
  await up(codes);
  await sleep(300);
}
// The program polls its keys, so a press can pass unseen between two turns of a busy machine: a
// press whose effect does not show is repeated, at most three times. A key that acts twice shows
// something else and fails.
// The picture must not show before the keys go down: a tap that had nothing to do proves nothing.
async function tap(name, codes, { hold = 150, region = null } = {}) {
  const already = await page.evaluate((n, r) => window.quillmereTest.differences(n, r), name, region);
  if (already === 0) return 'the canvas showed ' + name + ' before ' + codes.join('+') + ' went down';
  let outcome;
  for (let attempt = 0; attempt < 3; attempt++) {
    await press(codes, hold);
    outcome = await shows(name, region, 3);
    if (outcome === true) return true;
  }
  return outcome;
}
// Holds the keys until the canvas shows the picture, at most `seconds`: time enough for the
// hundreds of turns a clamp may take on a busy machine.
async function holdUntil(name, codes, seconds) {
  await down(codes);
  const outcome = await shows(name, null, seconds);
  await up(codes);
  await sleep(300);
  return outcome;
}

// The keypad's keys as the browser reports them: with Num Lock off a keypad 4 is code Numpad4
// with key ArrowLeft, with Num Lock on key "4".
async function keypad(type, code, key, keyCode) {
  await keyboardSession.send('Input.dispatchKeyEvent', {
    type: type === 'down' ? 'rawKeyDown' : 'keyUp',
    code,
    key,
    windowsVirtualKeyCode: keyCode,
    location: 3,
  });
}
async function holdKeypadUntil(name, code, key, keyCode, seconds) {
  await keypad('down', code, key, keyCode);
  const outcome = await shows(name, null, seconds);
  await keypad('up', code, key, keyCode);
  await sleep(300);
  return outcome;
}

async function canvasBox() {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    return { hidden: canvas.hidden, width: canvas.width, height: canvas.height, x: box.x, y: box.y, w: box.width, h: box.height };
  });
}

// A left click at canvas pixel (x, y), held long enough for a turn to see it.
async function click(x, y) {
  const box = await canvasBox();
  await page.mouse.move(box.x + x, box.y + y);
  await sleep(100);
  await page.mouse.down();
  await sleep(150);
  await page.mouse.up();
  await sleep(400);
}
async function clickUntil(name, x, y) {
  let outcome;
  for (let attempt = 0; attempt < 3; attempt++) {
    await click(x, y);
    outcome = await shows(name, null, 3);
    if (outcome === true) return true;
  }
  return outcome;
}

async function dialogueText() {
  return page.evaluate(() => document.getElementById('console').textContent);
}

async function main() {
  fs.mkdirSync(work, { recursive: true });
  for (const file of fs.readdirSync(work)) {
    if (file.startsWith('mismatch-') || file.startsWith('expected-')) fs.rmSync(path.join(work, file));
  }

  // The states the keys below must produce, as the Linux program draws them.
  render('paused', 'paused=1');
  render('t10000', 'paused=1', 'timeScale=10000');
  render('t10000-z01', 'paused=1', 'timeScale=10000', 'mapScale=0.1');
  render('t1-z01', 'paused=1', 'timeScale=1', 'mapScale=0.1');
  render('t001-z01', 'paused=1', 'timeScale=0.01', 'mapScale=0.1');
  render('t001-z100', 'paused=1', 'timeScale=0.01', 'mapScale=100');
  render('t10000-z100', 'paused=1', 'timeScale=10000', 'mapScale=100');
  render('running');
  render('menu', 'paused=1', 'menuOpen=1');
  render('placing', 'paused=1', 'menuOpen=1', 'placingBlackHole=1');
  // Away from the Sun and the planets, at an odd point, so that a cursor off by a pixel shows.
  render('placed', 'paused=1', 'menuOpen=1', 'placingBlackHole=1', 'blackHole=253,427');

  const { server, url } = await serve(webDir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    // No sandbox: it cannot start as root. The rest keep Chromium off the network, which it would
    // otherwise try to reach at start-up.
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const pageLog = [];
  try {
    page = (await browser.pages())[0] || (await browser.newPage());
    page.on('console', (message) => pageLog.push(message.type() + ': ' + message.text()));
    page.on('pageerror', (error) => pageLog.push('page error: ' + error.message));
    await page.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1 });
    keyboardSession = await page.createCDPSession();
    await page.goto(url);
    await page.bringToFront();

    // --- the start-up questions, answered in the page ------------------------------------------
    const asked = await check('the first question is asked in the page', async () => {
      await page.waitForSelector('#answer', { visible: true, timeout: 60000 });
      const text = await dialogueText();
      return text === '请输入引力常数 G : ' || 'the dialogue reads ' + JSON.stringify(text);
    });
    if (!asked) throw new Error('the page did not ask the first question');
    await page.type('#answer', ANSWERS[0]);
    await page.keyboard.press('Enter');
    await check('the second question follows the first answer', async () => {
      await page.waitForFunction(() => document.getElementById('console').textContent.endsWith('(1-50): '), { timeout: 10000 })
        .catch(() => {});
      const text = await dialogueText();
      return text === '请输入引力常数 G : 200\n请输入行星数量 (1-50): ' || 'the dialogue reads ' + JSON.stringify(text);
    });
    await page.type('#answer', ANSWERS[1]);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#canvas', { visible: true, timeout: 30000 });
    await page.evaluate(pageHelpers);
    await installReferences();

    await check('the canvas takes the dialogue\'s place: 800 x 600 pixels shown unscaled at the top-left', async () => {
      const box = await canvasBox();
      const dialogueHidden = await page.evaluate(() => document.getElementById('dialogue').hidden);
      const ok = !box.hidden && dialogueHidden && box.width === WIDTH && box.height === HEIGHT &&
        box.x === 0 && box.y === 0 && box.w === WIDTH && box.h === HEIGHT;
      return ok || 'canvas ' + JSON.stringify(box) + ', dialogue hidden: ' + dialogueHidden;
    });

    // --- Enter, Escape, and the frame as the page shows it -------------------------------------
    await check('Enter and Escape: the initial system of the answers typed, paused', () =>
      tap('paused', ['Enter', 'Escape'], { hold: 400 }));
    await check('the page shows the same frame: a screenshot of its top-left 800 x 600', async () => {
      const shot = PNG.sync.read(await page.screenshot({ clip: { x: 0, y: 0, width: WIDTH, height: HEIGHT } }));
      const ref = references.get('paused');
      let count = 0;
      for (let i = 0; i < ref.length; i += 4) {
        if (shot.data[i] !== ref[i] || shot.data[i + 1] !== ref[i + 1] || shot.data[i + 2] !== ref[i + 2]) count++;
      }
      if (count === 0) return true;
      writePng(path.join(work, 'mismatch-screenshot.png'), shot.data);
      return count + ' pixels of the screenshot differ from paused; see ' + path.join(work, 'mismatch-screenshot.png');
    });

    // --- the arrows, with and without the right Shift ------------------------------------------
    await check('Up raises the time speed to 10000x', () => holdUntil('t10000', ['ArrowUp'], 30));
    await check('Left zooms in to 0.1', () => holdUntil('t10000-z01', ['ArrowLeft'], 15));
    await check('left Shift with Left only zooms', async () => {
      await press(['ShiftLeft', 'ArrowLeft'], 300);
      return shows('t10000-z01');
    });
    await check('right Shift with Left sets the time speed to 1x', () => tap('t1-z01', ['ShiftRight', 'ArrowLeft']));
    await check('Down lowers the time speed to 0.01x', () => holdUntil('t001-z01', ['ArrowDown'], 30));
    await check('Right zooms out to 100', () => holdUntil('t001-z100', ['ArrowRight'], 15));
    // A key held while the page loses the focus must be released: its keyup goes to the window
    // in front. Up is held from 0.01x, hundreds of turns from its clamp, so that a key still
    // down after the focus comes back keeps changing the status line.
    await check('a lost focus releases a held key: Up held, its release sent to another tab, the frame stays', async () => {
      const start = await page.evaluate(() => window.quillmereTest.frameBase64());
      await down(['ArrowUp']);
      const changing = await page.waitForFunction((s) => window.quillmereTest.frameBase64() !== s,
        { timeout: 5000, polling: 20 }, start).then(() => true, () => false);
      const other = await browser.newPage();
      await other.bringToFront();
      await other.keyboard.up('ArrowUp');
      await sleep(300);
      await page.bringToFront();
      await page.waitForFunction(() => document.hasFocus(), { timeout: 5000 });
      await sleep(300);
      const before = await page.evaluate(() => window.quillmereTest.frameBase64());
      await sleep(1000);
      const after = await page.evaluate(() => window.quillmereTest.frameBase64());
      await other.close();
      await up(['ArrowUp']); // puppeteer's own record of the key; the page sees a release
      if (!changing) return 'the frame did not change while Up was held';
      return before === after || 'the frame kept changing after the focus came back, with no key down';
    });
    await check('right Shift with Right sets the time speed to 10000x', () =>
      tap('t10000-z100', ['ShiftRight', 'ArrowRight']));

    // The keypad's arrows are arrows while Num Lock is off, digits while it is on.
    await check('keypad 4 with Num Lock on does not zoom', async () => {
      await keypad('down', 'Numpad4', '4', 100);
      await sleep(300);
      await keypad('up', 'Numpad4', '4', 100);
      return shows('t10000-z100');
    });
    await check('keypad Left with Num Lock off zooms in', () => holdKeypadUntil('t10000-z01', 'Numpad4', 'ArrowLeft', 37, 15));
    await check('keypad Right with Num Lock off zooms out', () => holdKeypadUntil('t10000-z100', 'Numpad6', 'ArrowRight', 39, 15));

    // --- letters ---------------------------------------------------------------------------------
    await check('M brings the view back to the Sun', () => tap('t10000', ['KeyM']));
    await check('D moves the scene left by whole steps of 8 pixels', async () => {
      let sun = null;
      for (let attempt = 0; attempt < 3; attempt++) {
        await press(['KeyD'], 100);
        sun = await page.evaluate((r, c) => window.quillmereTest.centre(r, c), SCENE, SUN);
        if (sun && sun.x !== 400) break;
      }
      if (!sun) return 'no Sun on the scene';
      const dx = sun.x - 400;
      if (dx >= 0 || dx % 8 !== 0 || sun.y !== 300) return 'the Sun is at ' + JSON.stringify(sun);
      render('pan', 'paused=1', 'timeScale=10000', 'viewOffsetX=' + dx);
      await installReferences('pan');
      return shows('pan');
    });


    // --- Escape, Space: trails go, bodies stay ----------------------------------------------
    await check('Enter and Escape bring back the initial system, time speed and view', () =>
      tap('paused', ['Enter', 'Escape'], { hold: 400 }));
    await check('Escape lets the system run', () => tap('running', ['Escape'], { region: BANNER }));
    await sleep(800);
    await check('Escape pauses it', () => tap('paused', ['Escape'], { region: BANNER }));
    const pausedRed = (() => {
      const ref = references.get('paused');
      let count = 0;
      for (let i = 0; i < ref.length; i += 4) {
        const x = (i / 4) % WIDTH;
        if (x < SCENE.w && ref[i] === RED[0] && ref[i + 1] === RED[1] && ref[i + 2] === RED[2]) count++;
      }
      return count;
    })();
    const redNow = () => page.evaluate((r, c) => window.quillmereTest.count(r, c), SCENE, RED);
    await check('the first planet leaves a trail while running', async () => {
      const red = await redNow();
      return red > pausedRed || red + ' pixels of its colour, no more than its disc alone (' + pausedRed + ')';
    });
    // Only the planet's disc is left, or less of it where a later planet passes over it.
    await check('Space clears the trails', async () => {
      let red;
      for (let attempt = 0; attempt < 3; attempt++) {
        await press(['Space'], 100);
        red = await redNow();
        if (red <= pausedRed) return true;
      }
      return red + ' pixels of the first planet\'s colour are left, its disc has ' + pausedRed;
    });

    // --- the menu and a click ------------------------------------------------------------------
    await check('Enter and Escape before the menu', () => tap('paused', ['Enter', 'Escape'], { hold: 400 }));
    await check('E opens the menu over the paused system', () => tap('menu', ['KeyE']));
    await check('B switches the click to placing black holes', () => tap('placing', ['KeyB']));
    await check('a click places a black hole under the cursor and the panel counts it', () =>
      clickUntil('placed', 253, 427));
    await check('N clears the black holes', () => tap('placing', ['KeyN']));
  } finally {
    await browser.close().catch(() => {});
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (failures > 0 && pageLog.length > 0) {
    console.log('the page\'s console:\n  ' + pageLog.join('\n  '));
  }
  console.log(passes + ' passed, ' + failures + ' failed');
  return failures === 0;
}

main().then(
  (ok) => process.exit(ok ? 0 : 1),
  (error) => {
    console.log('FAIL: ' + (error && error.stack ? error.stack : error));
    console.log(passes + ' passed, ' + (failures + 1) + ' failed');
    process.exit(1);
  },
);

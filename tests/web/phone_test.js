// The page as a phone user plays it, in headless Chromium with touch emulation and the CPU slowed
// down four times (a mid-range phone): quick taps on the controls act exactly once in a heavy
// and in a light world, a key of the keyboard counts only while it is down, the menu's [+] acts
// once per tap (the page's finger-sized button and the canvas's own), the frame's texts are page
// text that reads as the canvas does, the switch works by finger, the questions can be answered
// without a Return key and in full-width digits, and a slow network shows the loading progress.
//
// Usage: node phone_test.js WEB-FOLDER SCREENSHOT-TOOL WORK-FOLDER chromium
'use strict';

const { Checks, Session, retry, sleep } = require('./harness.js');

const [webDir, , , browserName] = process.argv.slice(2);
if (browserName !== 'chromium') {
  console.error('usage: node phone_test.js WEB-FOLDER SCREENSHOT-TOOL WORK-FOLDER chromium');
  process.exit(2);
}

const SE = { width: 375, height: 667 };
const FOLDED = { width: 280, height: 653 };
const phone = (size) => ({ ...size, isMobile: true, hasTouch: true });
const SUN = [255, 255, 85];

const checks = new Checks();
const check = (name, judge) => checks.run(name, judge);

// --- the tab --------------------------------------------------------------------------------------
let session;
let tab = null;
async function open(query, size, { play = true } = {}) {
  if (tab) await tab.page.close();
  tab = play ? await session.play({ query, viewport: phone(size) }) : await session.open({ query, viewport: phone(size) });
  tab.cdp = await tab.page.createCDPSession();
  await tab.cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  return tab;
}

// What the frame on the canvas says, from its texts as the backend handed them over: the planet
// count, the time speed, whether it is paused, which panel is open, the selected planet's speed.
function onScreen() {
  return tab.page.evaluate(() => {
    const texts = Module.quillmereFrame.texts;
    const find = (re) => { for (const t of texts) { const m = re.exec(t.text); if (m) return m; } return null; };
    const speed = find(/^速度: ([\d.]+)$/);
    return {
      turn: Module.quillmereFrame.turn,
      planets: +find(/行星: (\d+)$/)[1],
      timeSpeed: find(/时间流速: ([\d.]+)x/)[1],
      paused: texts.some((t) => t.text === '=== 暂停 ===' && t.y === 90),
      menu: texts.some((t) => t.height === 18),
      manual: texts.some((t) => t.height === 22),
      speed: speed ? +speed[1] : null,
      blackHoles: (find(/^黑洞: (\d+) \/ 100$/) || [0, null])[1],
    };
  });
}
// Waits until `turns` more turns have been drawn and the canvas shows the last of them (what a
// tap does shows by then).
async function turnsPass(turns) {
  const start = await tab.page.evaluate(() => Module.quillmereTurns);
  await retry(async () => (await tab.page.evaluate(() => Module.quillmereFrame.turn)) >= start + turns, { seconds: 20, pause: 20 });
}

// --- fingers ----------------------------------------------------------------------------------
// The middle of the element `selector` picks where a finger can reach it (nothing over it), or
// what lies over it.
const centreOf = (selector) => tab.page.evaluate((s) => {
  const e = document.querySelector(s);
  if (!e || (e.offsetParent === null && getComputedStyle(e).position !== 'fixed') || e.hidden) return null;
  const r = e.getBoundingClientRect();
  const top = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
  return e === top || e.contains(top) ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : (top ? top.outerHTML.slice(0, 80) : 'nothing');
}, selector);
const fingerDown = (point) => tab.fingerDown(1, point);
const fingerUp = () => tab.fingerUp(1);
// The touch's start is not waited for: a phone's touches queue while the program computes a turn,
// and the page takes them, start and end alike, only when the program sleeps.
async function tapAt(point, ms) {
  const down = fingerDown(point);
  await sleep(ms);
  await Promise.all([down, fingerUp()]);
}
async function tapControl(selector, ms) {
  const point = await centreOf(selector);
  if (!point || typeof point === 'string') throw new Error('nothing a finger can reach at ' + selector + ': ' + point);
  await tapAt(point, ms);
}
// The viewport point over canvas pixel (x, y).
const overCanvas = (x, y) => tab.page.evaluate((px, py) => {
  const r = document.getElementById('canvas').getBoundingClientRect();
  return { x: r.x + (px + 0.5) * r.width / 800, y: r.y + (py + 0.5) * r.height / 600 };
}, x, y);

// --- taps that act exactly once -------------------------------------------------------------------
// Each key's tap and what one action of it changes, judged from the frame before and after.
const TAPS = [
  { code: 'KeyF', acted: (a, b) => b.planets === a.planets + 1 },
  { code: 'Escape', acted: (a, b) => b.paused !== a.paused },
  { code: 'KeyE', acted: (a, b) => b.menu !== a.menu },
  { code: 'KeyQ', acted: (a, b) => b.manual !== a.manual },
];
const HOLDS = [30, 45, 60];

// Taps every key `times` times at each length; the number of taps that acted exactly once.
async function quickTaps(times) {
  const missed = [];
  let once = 0;
  for (const { code, acted } of TAPS) {
    for (const hold of HOLDS) {
      for (let i = 0; i < times; i++) {
        const before = await onScreen();
        await tapControl(`[data-key="${code}"]`, hold);
        await turnsPass(5); // the key's 200 ms and a few turns more: a second action would show
        if (acted(before, await onScreen())) once++;
        else missed.push(code + ' ' + hold + ' ms');
      }
    }
  }
  // M: the view goes back to the Sun (panned away with D held first).
  for (const hold of HOLDS) {
    for (let i = 0; i < times; i++) {
      const d = await centreOf('[data-key="KeyD"]');
      if (!d || typeof d === 'string') { // a tap that went astray left a panel over it
        missed.push('KeyM (D out of reach)');
        continue;
      }
      await fingerDown(d);
      await turnsPass(3);
      await fingerUp();
      await turnsPass(2);
      const away = !(await sunAtCentre());
      await tapControl('[data-key="KeyM"]', hold);
      await turnsPass(4);
      if (away && await sunAtCentre()) once++;
      else missed.push('KeyM ' + hold + ' ms');
    }
  }
  const all = (TAPS.length + 1) * HOLDS.length * times;
  return once === all || `${once} of ${all} taps acted exactly once; not: ${missed.join(', ')}`;
}
const sunAtCentre = () => tab.page.evaluate((rgb) => {
  const p = document.getElementById('canvas').getContext('2d').getImageData(400, 300, 1, 1).data;
  return p[0] === rgb[0] && p[1] === rgb[1] && p[2] === rgb[2];
}, SUN);

// --- the menu's [+] -------------------------------------------------------------------------------
// Opens the menu and picks a planet with a finger on the canvas (a living body left of the menu).
async function menuWithPlanet() {
  await tapControl('[data-key="KeyE"]', 60);
  await turnsPass(6);
  // The middle of the blue planet's disc: the blue pixel with the most blue around it, which a
  // trail one pixel wide never has.
  const body = await tab.page.evaluate((rgb) => {
    const data = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 800, 600).data;
    const blue = (x, y) => { const i = (y * 800 + x) * 4; return data[i] === rgb[0] && data[i + 1] === rgb[1] && data[i + 2] === rgb[2]; };
    let best = null;
    let most = 0;
    for (let y = 3; y < 597; y++) {
      for (let x = 3; x < 407; x++) {
        if (!blue(x, y)) continue;
        let count = 0;
        for (let dy = -3; dy <= 3; dy++) for (let dx = -3; dx <= 3; dx++) count += blue(x + dx, y + dy) ? 1 : 0;
        if (count > most) { most = count; best = { x, y }; }
      }
    }
    return best;
  }, [50, 50, 200]);
  if (!body) throw new Error('no blue planet left of the menu');
  await tapAt(await overCanvas(body.x, body.y), 60);
  await turnsPass(6);
  const now = await onScreen();
  if (!now.menu || now.speed === null) throw new Error('no planet selected: ' + JSON.stringify(now));
}
// Taps [+] `times` times for 60 ms at `where` (a viewport point, or a function giving one); the
// number of taps that raised the speed by exactly one step of 5 %.
async function plusTaps(where, times) {
  let once = 0;
  const seen = [];
  for (let i = 0; i < times; i++) {
    const before = (await onScreen()).speed;
    await tapAt(typeof where === 'function' ? await where() : where, 60);
    await turnsPass(6);
    const after = (await onScreen()).speed;
    seen.push(after);
    // Shown with two decimals: one step is 1.05 times the speed, two steps 1.1025 times.
    if (Math.abs(after - before * 1.05) <= 0.011) once++;
  }
  return once === times || `${once} of ${times} taps raised the speed by one step; speeds ${seen.join(', ')}`;
}

// --- the page's texts -----------------------------------------------------------------------------
// The page's copy of a region's texts against the frame's (in drawing order, row by row).
function mirrorMatches(id, region) {
  return tab.page.evaluate((elementId, r) => {
    const element = document.getElementById(elementId);
    const page = [...element.querySelectorAll('.text, button.press')].map((e) => e.textContent);
    const frame = Module.quillmereFrame.texts
      .filter((t) => t.height >= 12 && t.x >= r.left && t.x < r.right)
      .sort((a, b) => a.y - b.y || a.x - b.x)
      .map((t) => t.text);
    const small = [...element.querySelectorAll('.text, button.press')]
      .filter((e) => parseFloat(getComputedStyle(e).fontSize) < 12).length;
    if (element.hidden) return elementId + ' is hidden';
    if (small > 0) return small + ' texts smaller than 12 px';
    return JSON.stringify(page) === JSON.stringify(frame) ||
      'the page: ' + JSON.stringify(page) + '\n      the frame: ' + JSON.stringify(frame);
  }, id, region);
}

async function main() {
  session = await Session.start(browserName, { web: webDir });
  try {
    // --- the questions, by finger, without a Return key -------------------------------------------
    await open('', SE, { play: false });
    await check('the submit button is finger-sized', async () => {
      await tab.page.waitForSelector('#answer-submit', { visible: true, timeout: 60000 });
      return tab.page.evaluate(() => {
        const r = document.getElementById('answer-submit').getBoundingClientRect();
        return (r.width >= 44 && r.height >= 44) || `${r.width} x ${r.height}`;
      });
    });
    await check('the questions answered with the 确定 button, "１２" read as 12', async () => {
      for (const answer of ['200', '１２']) {
        await tab.page.waitForSelector('#answer', { visible: true, timeout: 60000 });
        const before = await tab.dialogueText();
        await tab.page.type('#answer', answer);
        await tapControl('#answer-submit', 60);
        await retry(async () => (await tab.dialogueText()) !== before, { seconds: 10, pause: 50 });
      }
      await tab.canvasUp();
      const now = await onScreen();
      return now.planets === 12 || 'the planet count is ' + now.planets;
    });

    // --- the link, its names in any case ---------------------------------------------------------
    await open('?g=300&PLANETS=%EF%BC%91%EF%BC%92', SE);
    await check('the link ?g=300&PLANETS=１２ answers both questions', async () => {
      const status = await tab.page.evaluate(() => document.getElementById('mirror-status').textContent);
      return status.startsWith('G = 300  时间流速: 50.00x  行星: 12') || 'the status lines read ' + JSON.stringify(status);
    });

    // --- the texts as page text, on an iPhone SE ---------------------------------------------------
    await check('the status lines are page text as the canvas shows them, in a polite live region', async () => {
      const region = await tab.page.evaluate(() => {
        const e = document.getElementById('mirror-status');
        return e.getAttribute('aria-live') === 'polite' && e.getAttribute('role') === 'status';
      });
      return region === true ? mirrorMatches('mirror-status', { left: 0, right: 50 }) : 'not a polite live region';
    });
    await check('the page text is the frame on screen, not the one before', async () => {
      // The time speed changes every turn while ↑ is held.
      const up = await centreOf('[data-key="ArrowUp"]');
      await fingerDown(up);
      const outcomes = [];
      for (let i = 0; i < 15; i++) {
        await sleep(37);
        outcomes.push(await mirrorMatches('mirror-status', { left: 0, right: 50 }));
      }
      await fingerUp();
      return outcomes.find((o) => o !== true) || true;
    });
    await check('the menu\'s lines are page text as the canvas shows them', async () => {
      await tapControl('[data-key="KeyE"]', 60);
      await turnsPass(6);
      return mirrorMatches('mirror-sheet', { left: 420, right: 800 });
    });
    await check('the manual is page text, scrollable, with Q in reach', async () => {
      await tapControl('[data-key="KeyQ"]', 60);
      await turnsPass(6);
      const matches = await mirrorMatches('mirror-sheet', { left: 50, right: 800 });
      if (matches !== true) return matches;
      const sheet = await tab.page.evaluate(() => {
        const e = document.getElementById('mirror-sheet');
        return { scrolls: e.scrollHeight > e.clientHeight && getComputedStyle(e).overflowY === 'auto' };
      });
      const q = typeof await centreOf('[data-key="KeyQ"]') === 'object';
      if (!sheet.scrolls || !q) return 'scrolls ' + sheet.scrolls + ', Q in reach ' + !!q;
      await tapControl('[data-key="KeyQ"]', 60);
      await turnsPass(6);
      return !(await onScreen()).manual || 'Q did not close the manual';
    });

    // --- the menu's [+], a 60 ms tap, on two phones ----------------------------------------------
    for (const [name, size] of [['375 x 667', SE], ['280 x 653', FOLDED]]) {
      await open('?G=200&planets=12', size);
      await menuWithPlanet();
      await check(`the page's [+] button of the speed row, 60 ms taps (${name})`, async () => {
        const button = await tab.page.evaluate(() => {
          const b = [...document.querySelectorAll('#mirror-sheet button.press')].find((e) => e.getAttribute('aria-label') === '速度 [+]');
          if (!b) return null;
          const r = b.getBoundingClientRect();
          return { x: r.x + r.width / 2, y: r.y + r.height / 2, w: r.width, h: r.height };
        });
        if (!button) return 'no [+] button for the speed';
        if (button.w < 44 || button.h < 44) return `the button is ${button.w} x ${button.h}`;
        const reach = await tab.page.evaluate((p) => !!document.elementFromPoint(p.x, p.y).closest('button.press'), button);
        return reach ? plusTaps(button, 10) : 'the [+] button is covered';
      });
      await check(`the canvas's own [+], 60 ms taps (${name})`, () => plusTaps(() => overCanvas(585, 379), 10));
    }

    // --- quick taps on a slowed phone ------------------------------------------------------------
    await open('?G=100&planets=50', SE);
    await check('heavy world: held ↓ reaches 0.01x', async () => {
      const down = await centreOf('[data-key="ArrowDown"]');
      await fingerDown(down);
      const outcome = await retry(async () => (await onScreen()).timeSpeed === '0.01' || 'at ' + (await onScreen()).timeSpeed + 'x', { seconds: 90, pause: 200 });
      await fingerUp();
      return outcome;
    });
    await check('heavy world: 30, 45 and 60 ms taps on F, Esc, E, Q and M act exactly once', () => quickTaps(4));
    await open('?G=200&planets=7', SE);
    await check('light world: 30, 45 and 60 ms taps on F, Esc, E, Q and M act exactly once', () => quickTaps(4));

    // --- the keyboard counts only while a key is down ------------------------------------------------
    await check('a key of the keyboard pressed and released between two turns does nothing', async () => {
      const before = await onScreen();
      for (let i = 0; i < 5; i++) {
        await tab.page.evaluate(() => {
          for (const type of ['keydown', 'keyup']) document.body.dispatchEvent(new KeyboardEvent(type, { code: 'KeyF', key: 'f', bubbles: true }));
        });
        await turnsPass(2);
      }
      await turnsPass(6);
      const after = await onScreen();
      return after.planets === before.planets || `${after.planets - before.planets} asteroids launched`;
    });

    // --- the switch, by finger -------------------------------------------------------------------
    await check('the switch hides the controls, releasing a held ↑, and shows them again, by finger', async () => {
      await tab.fingerDown(2, await centreOf('[data-key="ArrowUp"]'));
      await turnsPass(3);
      await tapControl('#controls-toggle', 60);
      await sleep(200);
      const hidden = await tab.page.evaluate(() => [...document.querySelectorAll('[data-key]')].every((e) => e.offsetParent === null));
      const speed = (await onScreen()).timeSpeed;
      await turnsPass(10);
      const later = (await onScreen()).timeSpeed;
      await tab.fingerUp(2);
      if (later !== speed) return `↑ still held: the time speed went from ${speed}x to ${later}x`;
      await tapControl('#controls-toggle', 60);
      await sleep(200);
      const shown = await tab.page.evaluate(() => [...document.querySelectorAll('[data-key]')].every((e) => e.offsetParent !== null));
      return (hidden && shown) || `hidden ${hidden}, shown again ${shown}`;
    });

    // --- a finger on the canvas while the phone turns ---------------------------------------------
    await check('a finger held on the canvas is released when the phone turns', async () => {
      await tapControl('[data-key="KeyE"]', 60);
      await turnsPass(6);
      await tapControl('[data-key="KeyB"]', 60); // the left button now places black holes
      await turnsPass(6);
      await fingerDown(await overCanvas(200, 450));
      const placing = await retry(async () => +(await onScreen()).blackHoles >= 2, { seconds: 20, pause: 100 });
      await tab.page.setViewport(phone({ width: SE.height, height: SE.width }));
      await sleep(1000);
      const turned = +(await onScreen()).blackHoles;
      await sleep(1500);
      const later = +(await onScreen()).blackHoles;
      await fingerUp();
      if (placing !== true) return 'a finger held on the canvas placed no black holes';
      return later === turned || `${later - turned} black holes placed after the turn, by a finger no longer over its point`;
    });

    // --- loading on a slow network ---------------------------------------------------------------
    await check('on a 3G link the loading words show at once and the progress rises to 100 %', async () => {
      if (tab) await tab.page.close();
      tab = null;
      const { page } = await session.blankTab(phone(SE));
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      // A first visit's loading: past the service worker, which the earlier tabs left holding
      // every file.
      await cdp.send('Network.setBypassServiceWorker', { bypass: true });
      await cdp.send('Network.emulateNetworkConditions', {
        offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8,
      });
      const going = page.goto(session.url, { waitUntil: 'domcontentloaded', timeout: 60000 }).catch(() => {});
      const samples = [];
      let words = null;
      const end = Date.now() + 60000;
      while (Date.now() < end) {
        const now = await page.evaluate(() => {
          const loading = document.getElementById('loading');
          const paint = performance.getEntriesByName('first-contentful-paint')[0];
          return {
            paint: paint ? paint.startTime : null,
            shows: loading !== null && !loading.hidden && loading.textContent.includes('正在加载'),
            value: document.getElementById('progress') ? document.getElementById('progress').value : null,
            asked: document.getElementById('answer-form') ? !document.getElementById('answer-form').hidden : false,
          };
        }).catch(() => null);
        if (now) {
          if (words === null && now.paint !== null) words = now.shows ? now.paint : 'not shown at the first paint';
          samples.push(now.value);
          if (now.asked) break;
        }
        await sleep(100);
      }
      await going;
      await page.close();
      const rising = samples.every((v, i) => i === 0 || v >= samples[i - 1]);
      const between = samples.filter((v) => v > 0 && v < 1).length;
      if (typeof words !== 'number' || words > 1000) return 'the loading words: ' + words;
      return (rising && between >= 3 && samples[samples.length - 1] === 1) ||
        'the progress went ' + samples.map((v) => Math.round(100 * v)).join(', ');
    });

    await check('nothing reached past the page', () => session.reachedOutside().length === 0 || session.reachedOutside().join(', '));
  } finally {
    await session.close();
  }
  return tab;
}

checks.exitWith(main);

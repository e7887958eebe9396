// The page's presenting, watched from inside the page: the program keeps a frame each turn and
// the canvas takes the newest complete one at the display's refresh. Each frame reaching the
// canvas is announced by a 'quillmere-present' event ({ frame }: its number; the program counts
// the frames it has drawn in Module.quillmereFramesDrawn). Checked: no more frames put on the
// canvas than the display refreshes while the turns run faster; no frame shown before it is
// drawn in full (the menu's buttons pause halfway through drawing the panel); and the newest
// frame on the canvas whenever the program sleeps past a refresh (after a key's action).
//
// Usage: node present_test.js WEB-FOLDER SCREENSHOT-TOOL WORK-FOLDER BROWSER
'use strict';

const { Checks, References, Session, scan, hasColour, sleep } = require('./harness.js');

const [webDir, screenshotTool, work, browserName] = process.argv.slice(2);
if (!browserName) {
  console.error('usage: node present_test.js WEB-FOLDER SCREENSHOT-TOOL WORK-FOLDER BROWSER');
  process.exit(2);
}

const ANSWERS = ['100', '7'];
const WORLD = ['G=100', 'planetCount=7'];
// The third planet where the world starts (angle 2.5, 54 world units from the Sun at zoom 1).
const THIRD_PLANET = { x: 356, y: 332 };
const SPEED_UP = { x: 585, y: 379 }; // the selected planet's speed [+] button
// The panel's line of the Sun's radius, drawn after the buttons have acted.
const SUN_RADIUS_LINE = { x: 440, y: 427, w: 160, h: 18 };
const SPEED_LINE = { x: 440, y: 365, w: 120, h: 18 };
const VALUE_TEXT = [255, 255, 100];
// How long the program must have slept without drawing before the canvas must show its newest
// frame: a few refreshes, for a browser that is late with one.
const ASLEEP_MS = 150;

const checks = new Checks();

// Installed into the page: counts the refreshes the page sees and the frames put on the canvas,
// and samples, every few milliseconds while the program sleeps, which frame the program has
// drawn last and which one the canvas shows, with the pixels of `watch.region` in `watch.rgb`.
function pageWatch() {
  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d'); // the page's own, so reading it changes nothing
  const watch = { refreshes: 0, presents: [], samples: [], shown: 0, region: null, rgb: null };
  canvas.addEventListener('quillmere-present', (e) => {
    watch.presents.push(e.detail.frame);
    watch.shown = e.detail.frame;
  });
  const refresh = () => {
    watch.refreshes++;
    requestAnimationFrame(refresh);
  };
  requestAnimationFrame(refresh);
  setInterval(() => {
    let count = -1;
    if (watch.region) {
      const r = watch.region;
      const data = context.getImageData(r.x, r.y, r.w, r.h).data;
      count = 0;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] === watch.rgb[0] && data[i + 1] === watch.rgb[1] && data[i + 2] === watch.rgb[2]) count++;
      }
    }
    watch.samples.push({ t: performance.now(), drawn: Module.quillmereFramesDrawn, shown: watch.shown, count });
  }, 3);
  window.quillmerePresentWatch = watch;
}

// What the watch saw from now until `act` has run: the refreshes, the frames put on the canvas,
// the turns (frames drawn) and the samples.
async function watchWhile(tab, act, { region = null, rgb = null } = {}) {
  await tab.page.evaluate((r, c) => {
    const w = window.quillmerePresentWatch;
    w.region = r;
    w.rgb = c;
    w.samples = [];
    w.presents = [];
    w.refreshes = 0;
    w.startDrawn = Module.quillmereFramesDrawn;
    w.start = performance.now();
  }, region, rgb);
  await act();
  return tab.page.evaluate(() => {
    const w = window.quillmerePresentWatch;
    const seen = {
      seconds: (performance.now() - w.start) / 1000,
      refreshes: w.refreshes,
      presents: w.presents.slice(),
      turns: Module.quillmereFramesDrawn - w.startDrawn,
      samples: w.samples.slice(),
    };
    w.region = null;
    return seen;
  });
}

// The samples taken while the program had drawn nothing for ASLEEP_MS or longer whose canvas
// did not show its newest frame.
function staleWhileAsleep(samples) {
  const stale = [];
  let since = null; // the first sample with the current newest frame
  for (const s of samples) {
    if (!since || s.drawn !== since.drawn) since = s;
    if (s.t - since.t >= ASLEEP_MS && s.shown !== s.drawn) stale.push(s);
  }
  return stale;
}

async function main() {
  const pictures = new References(screenshotTool, work, WORLD);
  pictures.render('menu', 'menuOpen=1');
  pictures.render('selected', 'menuOpen=1', 'selectedPlanet=2');
  const session = await Session.start(browserName, { web: webDir });
  let tab = null;
  try {
    tab = await session.play({ answers: ANSWERS, references: pictures });
    await tab.page.evaluate(`(${pageWatch})()`);
    await run(tab, pictures);
  } finally {
    await session.close();
  }
  return tab;
}

async function run(tab, pictures) {
  const check = (name, judge) => checks.run(name, judge);

  // --- the running world: at most a frame a refresh, the turns not held back ------------------
  const running = await watchWhile(tab, () => sleep(4000));
  const rate = (n) => (n / running.seconds).toFixed(1) + '/s';
  console.log('      running: ' + rate(running.turns) + ' turns, ' + rate(running.presents.length) +
    ' frames put on the canvas, ' + rate(running.refreshes) + ' refreshes');
  await check('no more frames put on the canvas than the display refreshes', () =>
    running.presents.length <= running.refreshes + 1 ||
    running.presents.length + ' frames in ' + running.refreshes + ' refreshes');
  await check('the turns outrun the refreshes: every turn draws, only the copy waits', () =>
    running.turns > running.refreshes * 1.2 ||
    running.turns + ' turns in ' + running.refreshes + ' refreshes');
  await check('each frame put on the canvas is newer than the one before', () => {
    const p = running.presents;
    const back = p.findIndex((frame, i) => i > 0 && frame <= p[i - 1]);
    return (p.length > 0 && back === -1) || 'frames in this order: ' + p.slice(0, 40).join(' ');
  });

  // --- the menu's buttons: the program sleeps halfway through each frame ----------------------
  // Enter restarts and E opens the menu in the same turn, so the world stands where it starts (E
  // is looked at after Enter's pause, so both are held past it).
  await check('Enter and E: the menu over the world as it starts', () =>
    tab.tap('menu', ['Enter', 'KeyE'], { hold: 400 }));
  const selected = await check('a click on the third planet selects it', () =>
    tab.clickUntil('selected', THIRD_PLANET.x, THIRD_PLANET.y));
  if (!selected) throw new Error('no planet selected: the menu\'s buttons cannot be held');
  const complete = scan(800, 600, SUN_RADIUS_LINE, hasColour(pictures.get('selected'), VALUE_TEXT)).count;
  const point = await tab.pointOf(SPEED_UP.x, SPEED_UP.y);
  await tab.page.mouse.move(point.x, point.y);
  const held = await watchWhile(tab, async () => {
    await tab.page.mouse.down();
    await sleep(2500);
    await tab.page.mouse.up();
    await sleep(400);
  }, { region: SUN_RADIUS_LINE, rgb: VALUE_TEXT });
  await check('the held button acted: the speed line changed, the line of the Sun\'s radius did not', async () => {
    const speed = await tab.differences('selected', SPEED_LINE);
    const sun = await tab.differences('selected', SUN_RADIUS_LINE);
    return (speed > 0 && sun === 0) || speed + ' pixels of the speed line and ' + sun + ' of the Sun\'s line changed';
  });
  await check('no frame on the canvas before it is drawn in full', () => {
    const looked = held.samples.filter((s) => s.count >= 0);
    const partial = looked.filter((s) => s.count !== complete);
    return (looked.length > 100 && partial.length === 0) ||
      partial.length + ' of ' + looked.length + ' looks at the canvas showed the line of the Sun\'s radius with ' +
      (partial.length ? partial[0].count : '?') + ' pixels of its text, not ' + complete;
  });

  // --- keys that sleep after acting: the frame before the sleep is on the canvas --------------
  await tab.press(['KeyE'], 100); // the menu closes and the world runs again
  const taps = await watchWhile(tab, async () => {
    for (let i = 0; i < 10; i++) await tab.press(['KeyF'], 40);
  });
  await check('while the program sleeps, the canvas shows the newest frame it drew', () => {
    const stale = staleWhileAsleep([...running.samples, ...held.samples, ...taps.samples]);
    const asleep = [...held.samples, ...taps.samples].filter((s, i, all) => i > 0 && s.drawn === all[i - 1].drawn).length;
    return (asleep > 0 && stale.length === 0) ||
      stale.length + ' looks during a sleep found an older frame on the canvas, first: frame ' +
      (stale.length ? stale[0].shown + ' shown, ' + stale[0].drawn + ' drawn' : '?');
  });
}

checks.exitWith(main);

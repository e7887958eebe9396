// The page on phones, tablets and big screens, in headless Chromium with its touch emulation: the
// canvas fitted to the viewport with the on-screen controls around it, never over it; a player
// with only fingers (one control per key, several at once, a finger on the canvas as the left
// button at the canvas pixel under it); a finger's key released when it lifts; the link that
// starts a world; and x2, crisp, on a big screen, with a click under the cursor. Canvases are
// compared with the Linux program's pictures through the harness, as in browser_test.js.
//
// Usage: node touch_test.js WEB-FOLDER SCREENSHOT-TOOL WORK-FOLDER chromium
// (an engine that can show the page as a touch screen does: engines.js)
'use strict';

const path = require('path');
const { PNG } = require('pngjs');
const { Checks, References, Session, SCREEN, WIDTH, HEIGHT, retry, sleep, scan, differs, hasColour } = require('./harness.js');
const { writePng } = require('./pictures.js');

const [webDir, screenshotTool, work, browserName] = process.argv.slice(2);
if (browserName !== 'chromium') {
  console.error('usage: node touch_test.js WEB-FOLDER SCREENSHOT-TOOL WORK-FOLDER chromium');
  process.exit(2);
}

const WORLD = ['G=200', 'planetCount=12'];
const LINK = '?G=200&planets=12'; // the same world, from the link

const { SUN, BLUE, SCENE, BANNER, STATUS, BLACK_HOLE } = SCREEN; // the third planet is left of where the menu opens
const ASTEROID = [150, 150, 150];
const SPEED_LINE = { x: 440, y: 363, w: 130, h: 20 }; // the selected planet's speed in the menu
const SPEED_UP = { x: 585, y: 379 }; // the middle of its [+]

// The keys the program reads, each of which a player with only fingers needs a control for: the
// test's own list, so that a control the page leaves out is missed.
const CONTROL_KEYS = [
  'ArrowUp', 'ArrowLeft', 'ArrowRight', 'ArrowDown', 'ShiftRight', // time speed and zoom
  'Escape', 'Enter', 'Space', 'KeyF', 'KeyE', 'KeyQ', // pause, restart, trails, asteroid, menu, manual
  'KeyW', 'KeyA', 'KeyS', 'KeyD', 'KeyM', // the view
  'KeyB', 'KeyN', 'KeyX', 'KeyR', // in the menu
];
// The selector of the control of a key.
const control = (code) => '[data-key="' + code + '"]';

const PHONE = { width: 390, height: 844 };
const TABLET = { width: 1180, height: 820 };
const touchScreen = (size) => ({ ...size, isMobile: true, hasTouch: true });

const checks = new Checks();
const check = (name, judge) => checks.run(name, judge);
// The first outcome that is not true, or true.
const all = (outcomes) => outcomes.find((o) => o !== true) || true;

// --- what the harness does not look at ---------------------------------------------------------
// Installed in the page beside the harness's tools.
function touchSide() {
  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d');
  const at = (now, x, y, rgb) => {
    const i = (y * canvas.width + x) * 4;
    return now[i] === rgb[0] && now[i + 1] === rgb[1] && now[i + 2] === rgb[2];
  };
  window.quillmereTouch = {
    // The middle of the planet's disc of that colour in the region: the pixel of that colour with
    // the most of it around, which a trail one pixel wide never has.
    disc(region, rgb) {
      const now = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let best = null;
      let most = 0;
      for (let y = region.y + 3; y < region.y + region.h - 3; y++) {
        for (let x = region.x + 3; x < region.x + region.w - 3; x++) {
          if (!at(now, x, y, rgb)) continue;
          let count = 0;
          for (let dy = -3; dy <= 3; dy++) for (let dx = -3; dx <= 3; dx++) count += at(now, x + dx, y + dy, rgb) ? 1 : 0;
          if (count > most) { most = count; best = { x, y }; }
        }
      }
      return best;
    },
    // Where everything is in the viewport: the canvas, every control, the switch.
    layout() {
      const rect = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
      const controls = [...document.querySelectorAll('[data-key]')].map((e) => {
        const r = rect(e);
        const top = document.elementFromPoint(r.x + r.w / 2, r.y + r.h / 2);
        // The menu's or the manual's texts may lie over the upper groups (time, move) while open.
        const group = window.quillmereShell.controls.find((c) => c.code === e.dataset.key).group;
        const sheet = top !== null && top.closest('#mirror-sheet') !== null && (group === 'time' || group === 'pan');
        return { code: e.dataset.key, rect: r, visible: e.offsetParent !== null, onTop: top === e || e.contains(top) || sheet };
      });
      const toggle = document.getElementById('controls-toggle');
      return {
        viewport: { w: document.documentElement.clientWidth, h: document.documentElement.clientHeight },
        scroll: { w: document.documentElement.scrollWidth, h: document.documentElement.scrollHeight },
        canvas: rect(canvas),
        rendering: getComputedStyle(canvas).imageRendering,
        controls,
        toggle: toggle.hidden ? null : rect(toggle),
        asked: !document.getElementById('answer-form').hidden,
      };
    },
  };
}

// Opens the page at `query` in a new tab of the viewport, the canvas up; the tab before it goes.
let tab = null;
async function play(pictures, query, viewport) {
  if (tab) await tab.page.close();
  tab = await session.play({ query, viewport, references: pictures });
  await tab.page.evaluate(touchSide);
  return tab;
}
let session;

// The whole point of the viewport where a finger lands on canvas pixel (x, y) (the page's mouse
// events carry whole CSS pixels), and the pixel it lands on: on a shrunk canvas a CSS pixel spans
// two canvas pixels, so the nearest whole point is taken whose pixel is beyond doubt (not within
// a rounding error of an edge, or exactly at one), and that pixel given.
async function onCanvas(x, y) {
  const box = await tab.canvasBox();
  const axis = (pixel, start, size, count) => {
    const per = size / count; // CSS pixels per canvas pixel
    const middle = Math.round(start + (pixel + 0.5) * per);
    for (let d = 0; d < 8; d++) {
      for (const at of [middle + d, middle - d]) {
        const exact = (at - start) / per;
        const fraction = exact - Math.floor(exact);
        if ((fraction > 0.01 && fraction < 0.99) || Number.isInteger(exact)) return { at, pixel: Math.floor(exact) };
      }
    }
    throw new Error('no whole point inside canvas pixel ' + pixel);
  };
  const ax = axis(x, box.x, box.w, WIDTH);
  const ay = axis(y, box.y, box.h, HEIGHT);
  return { point: { x: ax.at, y: ay.at }, pixel: { x: ax.pixel, y: ay.pixel } };
}

// The controls of `codes`, as fingers touch them: landing together, held, lifted together.
const press = (codes, hold = 150) => tab.touch(codes.map(control), hold);
const tap = (name, codes, options) => tab.touchTap(name, codes.map(control), options);
const holdUntil = (name, codes, seconds) => tab.touchHoldUntil(name, codes.map(control), seconds);
// A finger on the canvas at `point`, lifted after `hold` ms.
async function touchCanvas(point, hold = 150) {
  await tab.touch([point], hold);
  await sleep(100);
}
// Touches canvas pixel (x, y) until the picture `expected` names for the pixel actually under
// the finger shows.
async function touchCanvasUntil(x, y, expected) {
  const { point, pixel } = await onCanvas(x, y);
  const name = await expected(pixel);
  return retry(() => tab.shows(name, null, 3), { act: () => touchCanvas(point), attempts: 3 });
}
// Whether the frame stays as it is for a second.
async function frameStays() {
  await sleep(300);
  const before = await tab.frame();
  await sleep(1000);
  return before === (await tab.frame());
}

// --- the layout ----------------------------------------------------------------------------------
const overlaps = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
const within = (r, v) => r.x >= 0 && r.y >= 0 && r.x + r.w <= v.w && r.y + r.h <= v.h;

// What is wrong for the eyes and the fingers, or true: the canvas whole in the viewport at
// `scale` (null: any, at 4:3), nothing to scroll, and with `controls` one control shown for each
// key the program reads and none else, whole in the viewport, a finger wide, clear of the canvas
// and on top where a finger lands on it; without, none shown.
async function judgeLayout(scale, controls) {
  const layout = await tab.page.evaluate(() => window.quillmereTouch.layout());
  const v = layout.viewport;
  const c = layout.canvas;
  const s = scale || c.w / WIDTH;
  const problems = [];
  if (!within(c, v)) problems.push('the canvas ' + JSON.stringify(c) + ' is not whole in the viewport');
  if (Math.abs(c.w - WIDTH * s) > 1 || Math.abs(c.h - HEIGHT * s) > 1) {
    problems.push('the canvas shows at ' + c.w + ' x ' + c.h + ', not at ' + WIDTH * s + ' x ' + HEIGHT * s);
  }
  if (layout.scroll.w > v.w || layout.scroll.h > v.h) problems.push('the page scrolls: ' + JSON.stringify(layout.scroll));
  const shown = layout.controls.filter((k) => k.visible);
  if (controls) {
    for (const code of CONTROL_KEYS) {
      const found = shown.filter((k) => k.code === code);
      if (found.length !== 1) problems.push(found.length + ' controls shown for ' + code);
    }
    for (const k of shown) {
      if (!CONTROL_KEYS.includes(k.code)) problems.push('a control for ' + k.code + ', a key the program does not read');
    }
    for (const k of shown) {
      if (!within(k.rect, v)) problems.push(k.code + ' is not whole in the viewport');
      if (overlaps(k.rect, c)) problems.push(k.code + ' is over the canvas');
      if (k.rect.w < 40 || k.rect.h < 40) problems.push(k.code + ' is ' + k.rect.w + ' x ' + k.rect.h);
      if (!k.onTop) problems.push(k.code + ' is under something else');
    }
  } else if (shown.length > 0) {
    problems.push(shown.length + ' controls shown');
  }
  if (!layout.toggle) problems.push('no switch for the controls');
  else if (overlaps(layout.toggle, c)) problems.push('the switch is over the canvas');
  if (layout.asked) problems.push('the answer field was shown');
  return problems.length === 0 || problems.join('; ');
}

// Whether the paused frame `after` shows one asteroid more than `before`: the status line is the
// Linux program's with an asteroid (13 bodies), but where an asteroid lies over it; and what
// changed on the scene around it, unless the new body is off the scene, is one small body (a
// grey disc, its middle lit).
function launched(before, after) {
  const reference = tab.references.get('asteroid');
  const grey = (i) => hasColour(after, ASTEROID)(i) || hasColour(reference, ASTEROID)(i);
  const line = scan(WIDTH, HEIGHT, STATUS, (i) => differs(after, reference)(i) && !grey(i)).count;
  const outside = (i) => {
    const x = (i / 4) % WIDTH, y = Math.floor(i / 4 / WIDTH);
    return x < STATUS.x || x >= STATUS.x + STATUS.w || y < STATUS.y || y >= STATUS.y + STATUS.h;
  };
  const changed = (i) => outside(i) && differs(after, before)(i);
  const body = scan(WIDTH, HEIGHT, SCENE, changed);
  const greyBody = scan(WIDTH, HEIGHT, SCENE, (i) => changed(i) && hasColour(after, ASTEROID)(i)).count;
  const problems = [];
  if (line > 0) problems.push(line + ' pixels of the status line differ from its 13 bodies\'');
  if (body.count > 0 && (greyBody < body.count / 2 || body.box.x1 - body.box.x0 > 6 || body.box.y1 - body.box.y0 > 6)) {
    problems.push(body.count + ' pixels changed on the scene (' + greyBody + ' of them grey) in ' + JSON.stringify(body.box));
  }
  return problems.length === 0 || problems.join('; ');
}

// --- the checks ----------------------------------------------------------------------------------
async function links(cases) {
  for (const { query, world, pictures } of cases) {
    await check('the link ' + query + ' starts ' + world.join(' ') + ' without asking', async () => {
      await play(pictures, query, { width: 1000, height: 700 });
      const layout = await tab.page.evaluate(() => window.quillmereTouch.layout());
      if (layout.asked) return 'the answer field was shown';
      return tab.tap('link', ['Enter', 'Escape'], { hold: 400 });
    });
  }
}

// A player with only fingers, on the tab as it is.
async function fingersOnly(where, { lifts }) {
  await check('every control around the canvas, none over it' + where, () => judgeLayout(null, true));
  await check('Enter and Esc together: the initial system, paused' + where, () =>
    tap('paused', ['Enter', 'Escape'], { hold: 400 }));
  await check('Esc lets it run, and pauses it again' + where, async () => all([
    await tap('running', ['Escape'], { region: BANNER }),
    await tap('paused', ['Escape'], { region: BANNER }),
  ]));
  await check('Enter restarts: the initial system again' + where, () => tap('paused', ['Enter', 'Escape'], { hold: 400 }));
  await check('↑ held raises the time speed to 10000x' + where, () => holdUntil('t10000', ['ArrowUp'], 30));
  await check('← held zooms in to 0.1' + where, () => holdUntil('t10000-z01', ['ArrowLeft'], 15));
  await check('right Shift and ←, two fingers at once: time speed 1x' + where, () =>
    tap('t1-z01', ['ShiftRight', 'ArrowLeft']));
  await check('Enter restarts: the initial time speed and view' + where, () =>
    tap('paused', ['Enter', 'Escape'], { hold: 400 }));
  await check('D moves the view: the Sun left by whole steps' + where, async () => {
    const before = await tab.centre(SCENE, SUN);
    await press(['KeyD'], 100);
    const after = await tab.centre(SCENE, SUN);
    if (!before || !after) return 'no Sun on the scene';
    const dx = after.x - before.x;
    return (dx < 0 && dx % 8 === 0 && after.y === before.y) ||
      'the Sun went from ' + JSON.stringify(before) + ' to ' + JSON.stringify(after);
  });
  await check('M brings the view back to the Sun' + where, () => tap('paused', ['KeyM']));
  // A finger's key goes up with the finger, however it leaves, and only its own: W pans the
  // paused view in every turn it is down, so a W still down keeps changing the frame.
  for (const how of lifts ? ['lifted', 'cancelled', 'lifted while right Shift stays'] : []) {
    await check('W held by a finger, then the finger ' + how + ': the view stops' + where, async () => {
      const start = await tab.frame();
      const codes = how.includes('Shift') ? ['ShiftRight', 'KeyW'] : ['KeyW'];
      for (let i = 0; i < codes.length; i++) await tab.fingerDown(i + 1, control(codes[i]));
      await sleep(400);
      const moved = (await tab.frame()) !== start;
      if (how === 'cancelled') await tab.fingersCancelled();
      else await tab.fingerUp(codes.length);
      const stopped = await frameStays();
      if (tab.fingers.size > 0) await tab.fingerUp(1);
      await press(['KeyM']); // the Sun back in the middle for what follows
      if (!moved) return 'the view did not move while W was held';
      return stopped || 'the view kept moving after the finger was ' + how;
    });
  }
  await check('F launches an asteroid: a new body on the scene, 13 bodies on the status line' + where, async () => {
    const before = Buffer.from(await tab.frame(), 'base64');
    let after;
    // Pressed again only while nothing changed: a press can pass unseen between two turns.
    await retry(async () => !(after = Buffer.from(await tab.frame(), 'base64')).equals(before),
      { act: () => press(['KeyF']), attempts: 3 });
    const outcome = launched(before, after);
    if (outcome === true) return true;
    writePng(path.join(work, 'asteroid-before.png'), before);
    writePng(path.join(work, 'asteroid-after.png'), after);
    return outcome + '; see ' + path.join(work, 'asteroid-{before,after}.png') + ' and expected-asteroid.png';
  });
  await check('Enter and Esc, then E opens the menu' + where, async () => all([
    await tap('paused', ['Enter', 'Escape'], { hold: 400 }),
    await tap('menu', ['KeyE']),
  ]));
  await check('a finger on the third planet picks it' + where, async () => {
    const disc = await tab.page.evaluate((r, c) => window.quillmereTouch.disc(r, c), SCENE, BLUE);
    if (!disc) return 'no third planet on the scene';
    return touchCanvasUntil(disc.x, disc.y, () => 'selected');
  });
  await check('a finger on [+] speeds it up: its speed changes, nothing else' + where, async () => {
    const { point } = await onCanvas(SPEED_UP.x, SPEED_UP.y);
    const changed = async () => (await tab.differences('selected', SPEED_LINE)) > 0 || 'the speed line did not change';
    // In the menu a press first picks (nothing, on the panel) and waits 200 ms; only then do
    // the buttons look at it, so the finger stays longer than that.
    const outcome = await retry(changed, { act: () => touchCanvas(point, 450), attempts: 3 });
    if (outcome !== true) return outcome;
    const line = await tab.differences('selected', SPEED_LINE);
    const everywhere = await tab.differences('selected');
    return everywhere === line || (everywhere - line) + ' pixels changed outside the speed line';
  });
  await check('B, then a finger places a black hole at the canvas pixel under it' + where, async () => {
    const placing = all([
      await tap('paused', ['Enter', 'Escape'], { hold: 400 }),
      await tap('menu', ['KeyE']),
      await tap('placing', ['KeyB']),
    ]);
    if (placing !== true) return placing;
    return touchCanvasUntil(BLACK_HOLE.x, BLACK_HOLE.y, async (pixel) => {
      const name = 'placed-' + pixel.x + '-' + pixel.y;
      if (!tab.references.pictures.has(name)) {
        tab.references.render(name, 'paused=1', 'menuOpen=1', 'placingBlackHole=1', 'blackHole=' + pixel.x + ',' + pixel.y);
      }
      await tab.addReference(name);
      return name;
    });
  });
  await check('a keyboard works beside the controls: N clears the black holes' + where, () =>
    tab.tap('placing', ['KeyN']));
}

async function main() {
  const pictures = new References(screenshotTool, work, WORLD);
  pictures.render('paused', 'paused=1');
  pictures.render('running');
  pictures.render('t10000', 'paused=1', 'timeScale=10000');
  pictures.render('t10000-z01', 'paused=1', 'timeScale=10000', 'mapScale=0.1');
  pictures.render('t1-z01', 'paused=1', 'timeScale=1', 'mapScale=0.1');
  pictures.render('asteroid', 'paused=1', 'asteroids=1');
  pictures.render('menu', 'paused=1', 'menuOpen=1');
  pictures.render('selected', 'paused=1', 'menuOpen=1', 'selectedPlanet=2');
  pictures.render('placing', 'paused=1', 'menuOpen=1', 'placingBlackHole=1');
  pictures.render('placed', 'paused=1', 'menuOpen=1', 'placingBlackHole=1', 'blackHole=' + BLACK_HOLE.x + ',' + BLACK_HOLE.y);
  // The link's answers, corrected as typed ones are: each parameter is one answer (its first
  // word), and a missing one an empty answer.
  const LINKS = [
    { query: '?G=300+5&planets=99', world: ['G=300', 'planetCount=50'] },
    { query: '?planets=3', world: ['G=100', 'planetCount=3'] },
  ];
  for (const link of LINKS) {
    link.pictures = new References(screenshotTool, path.join(work, 'link-' + link.world.join('-')), link.world);
    link.pictures.render('link', 'paused=1');
  }

  session = await Session.start(browserName, { web: webDir });
  try {
    // --- a desktop, then a big screen ------------------------------------------------------------
    await play(pictures, LINK, { width: 1000, height: 700 });
    await check('on a desktop at 1000 x 700: the canvas at its own size, centred; no controls', async () => {
      const c = await tab.canvasBox();
      if (c.x !== 100 || c.y !== 50) return 'the canvas is at ' + c.x + ', ' + c.y;
      return judgeLayout(1, false);
    });
    await check('in a desktop window barely larger than the canvas: nothing over the canvas', async () => {
      await tab.page.setViewport({ width: 820, height: 620, deviceScaleFactor: 1 });
      await sleep(200);
      const layout = await tab.page.evaluate(() => window.quillmereTouch.layout());
      if (layout.toggle && overlaps(layout.toggle, layout.canvas)) return 'the switch is over the canvas';
      return true;
    });
    await check('on a 2560 x 1440 screen: the canvas at x2, centred and crisp', async () => {
      await tab.page.setViewport({ width: 2560, height: 1440, deviceScaleFactor: 1 });
      await sleep(200);
      const paused = await tab.tap('paused', ['Enter', 'Escape'], { hold: 400 });
      if (paused !== true) return paused;
      const c = await tab.canvasBox();
      if (c.x !== 480 || c.y !== 120) return 'the canvas is at ' + c.x + ', ' + c.y;
      const judged = await judgeLayout(2, false);
      if (judged !== true) return judged;
      // Every canvas pixel a 2 x 2 block of its own colour on the screen.
      const shot = PNG.sync.read(await tab.page.screenshot({ clip: { x: c.x, y: c.y, width: c.w, height: c.h } }));
      const frame = Buffer.from(await tab.frame(), 'base64');
      let count = 0;
      for (let y = 0; y < shot.height; y++) {
        for (let x = 0; x < shot.width; x++) {
          const s = (y * shot.width + x) * 4;
          const f = ((y >> 1) * WIDTH + (x >> 1)) * 4;
          if (shot.data[s] !== frame[f] || shot.data[s + 1] !== frame[f + 1] || shot.data[s + 2] !== frame[f + 2]) count++;
        }
      }
      return count === 0 || count + ' screen pixels differ from the canvas doubled (image-rendering ' +
        (await tab.page.evaluate(() => getComputedStyle(document.getElementById('canvas')).imageRendering)) + ')';
    });
    await check('at x2 a click places the black hole under the cursor', async () => {
      const placing = all([
        await tab.tap('menu', ['KeyE']),
        await tab.tap('placing', ['KeyB']),
      ]);
      return placing === true ? tab.clickUntil('placed', BLACK_HOLE.x, BLACK_HOLE.y) : placing;
    });

    // --- the link ----------------------------------------------------------------------------------
    await links(LINKS);

    // --- a phone, then a tablet, with only fingers ------------------------------------------------
    await play(pictures, LINK, touchScreen(PHONE));
    await fingersOnly(' (phone, 390 x 844)', { lifts: true });
    // Turning the device: the page fits again, controls and all.
    for (const size of [{ width: 844, height: 390 }, { width: 820, height: 1180 }, TABLET]) {
      await check('turned to ' + size.width + ' x ' + size.height + ': the canvas and the controls fit', async () => {
        await tab.page.setViewport({ deviceScaleFactor: 1, ...touchScreen(size) });
        await sleep(200);
        return judgeLayout(size === TABLET ? 1 : null, true);
      });
    }
    await fingersOnly(' (tablet, 1180 x 820)', { lifts: false });
  } finally {
    await session.close();
  }
  return tab;
}

checks.exitWith(main);

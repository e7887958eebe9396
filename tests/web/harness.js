// The browser tests' harness: the page served on 127.0.0.1 and opened in a browser engine chosen
// by name (engines.js: how each is launched and driven), its questions answered, keys, clicks and
// fingers sent as the browser's own input, and the canvas compared pixel for pixel, in the page,
// with the Linux program's headless rendering (pictures.js).
//
//   const checks = new Checks();
//   const pictures = new References(screenshotTool, work, ['G=200', 'planetCount=12']);
//   pictures.render('paused', 'paused=1');
//   const session = await Session.start('webkit', { web });
//   const tab = await session.play({ answers: ['200', '12'], references: pictures });
//   await checks.run('Enter and Escape: paused', () => tab.tap('paused', ['Enter', 'Escape'], { hold: 400 }));
//   await checks.run('Esc on the screen: running', () => tab.touchTap('running', ['[data-key="Escape"]']));
//   ...
//   await checks.run('nothing reached past the page', () => session.reachedOutside().length === 0);
//   await session.close();
//
// session.open() opens the page without answering (a tab to check the questions on, or one
// opened with a link's query); tab.answer() and tab.canvasUp() then do the rest of play().
// Keys are named by KeyboardEvent.code ('ArrowUp', 'ShiftRight', 'Enter', 'Space', 'KeyM'); a
// keypad key by its code with Num Lock on ('Numpad4', key "4"), or by code and key with Num Lock
// off ('Numpad4:ArrowLeft'). A finger lands on a point { x, y } of the viewport (CSS pixels) or on
// the middle of the element a CSS selector picks. A check resolves to true, or to a string saying
// what differed. puppeteer-core and pngjs are found through NODE_PATH (browser_test.sh installs
// them).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { PNG } = require('pngjs');
const { ENGINES, startTrap } = require('./engines.js');
const pictures = require('./pictures.js');
const { serve } = require('./server.js');

const { WIDTH, HEIGHT, pixelTools, pageSide, scan, differs } = pictures;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const TAP_ATTEMPTS = 5;

// --- waiting and retrying ---------------------------------------------------------------------
// Runs `act` (if given) and then `judge`, again and again until `judge` resolves to true: at most
// `attempts` times and, after the first, not once `seconds` have passed, `pause` ms apart.
// Resolves to true, or to what `judge` said the last time.
async function retry(judge, { act = null, attempts = Infinity, seconds = Infinity, pause = 0 } = {}) {
  const end = Date.now() + seconds * 1000;
  let outcome;
  for (let attempt = 0; attempt < attempts; attempt++) {
    if (attempt > 0) {
      if (Date.now() > end) break;
      await sleep(pause);
    }
    if (act) await act();
    outcome = await judge();
    if (outcome === true) break;
  }
  return outcome;
}

// --- checks -------------------------------------------------------------------------------------
class Checks {
  constructor() {
    this.passes = 0;
    this.failures = 0;
  }

  // Runs one check: `run` resolves to true, or to a string saying what differed. Resolves to
  // whether it passed.
  async run(name, run) {
    let outcome;
    try {
      outcome = await run();
    } catch (error) {
      outcome = 'error: ' + (error && error.stack ? error.stack : error);
    }
    if (outcome === true) {
      console.log('PASS: ' + name);
      this.passes++;
    } else {
      console.log('FAIL: ' + name + (typeof outcome === 'string' ? '\n      ' + outcome : ''));
      this.failures++;
    }
    return outcome === true;
  }

  // Runs a test script's `main` and ends the process with its outcome: on a failure the consoles
  // of the tabs `main` resolves to (any of them may be null), then the count of checks. An error
  // that escapes `main` counts as one more failure.
  exitWith(main) {
    main().then(
      (tabs) => {
        if (this.failures > 0) {
          for (const tab of [].concat(tabs || [])) {
            if (tab && tab.log.length > 0) console.log('the page\'s console:\n  ' + tab.log.join('\n  '));
          }
        }
        console.log(this.passes + ' passed, ' + this.failures + ' failed');
        process.exit(this.failures === 0 ? 0 : 1);
      },
      (error) => {
        console.log('FAIL: ' + (error && error.stack ? error.stack : error));
        console.log(this.passes + ' passed, ' + (this.failures + 1) + ' failed');
        process.exit(1);
      },
    );
  }
}

// --- a session: one browser and the page's server -----------------------------------------------
class Session {
  // Serves `web` and launches the engine named (a key of ENGINES), with a fresh profile that
  // close() removes.
  static async start(name, { web }) {
    const kind = ENGINES[name];
    if (!kind) throw new Error('no browser called ' + name + ' (' + Object.keys(ENGINES).join(', ') + ')');
    if (!fs.existsSync(kind.executable())) {
      throw new Error(name + ' is not installed: no ' + kind.executable() + ' (apt-get install ' + kind.package + ')');
    }
    const session = new Session();
    session.name = name;
    session.kind = kind;
    session.trap = await startTrap();
    ({ server: session.server, url: session.url } = await serve(web));
    session.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-' + name + '-'));
    try {
      ({ browser: session.browser, stop: session.stop } =
        await kind.launch({ executable: kind.executable(), profile: session.profile, proxy: session.trap.url }));
    } catch (error) {
      session.server.close();
      session.trap.server.close();
      fs.rmSync(session.profile, { recursive: true, force: true });
      throw error;
    }
    session.startTabs = await session.browser.pages();
    return session;
  }

  // The hosts the browser tried to reach other than the page's server.
  reachedOutside() {
    return [...this.trap.reached];
  }

  // Opens the page (with `query`, e.g. '?G=200&planets=12') in a new tab of the viewport's size.
  // `viewport` is puppeteer's: a touch screen's (hasTouch, isMobile) where the engine can be one
  // (Chromium's touch emulation). Resolves to a Tab whose pictures are `references`.
  async open({ query = '', viewport = { width: 1000, height: 700 }, references = null } = {}) {
    const tab = await this.blankTab(viewport, references);
    await tab.page.goto(this.url + query);
    await tab.focus();
    return tab;
  }

  // A new tab with nothing in it yet, in front; the tabs the browser started with go, so that none
  // can come to the front over it.
  async blankTab(viewport = { width: 1000, height: 700 }, references = null) {
    if ((viewport.hasTouch || viewport.isMobile) && !this.kind.touchScreens) {
      throw new Error(this.name + ' cannot show the page as a touch screen does');
    }
    // A new tab: headless Firefox never focuses the tab it starts with.
    const page = await this.browser.newPage();
    const tab = new Tab(this, page, references);
    page.on('console', (message) => tab.log.push(message.type() + ': ' + message.text()));
    page.on('pageerror', (error) => tab.log.push('page error: ' + error.message));
    for (const other of this.startTabs.splice(0)) await other.close();
    await page.setViewport({ deviceScaleFactor: 1, ...viewport });
    await page.bringToFront();
    return tab;
  }

  // Opens the page as above, answers its questions with `answers` (if given) and waits for the
  // canvas: a tab ready to play, its pictures handed to the page.
  async play({ answers = null, ...options } = {}) {
    const tab = await this.open(options);
    if (answers) await tab.answer(answers);
    await tab.canvasUp();
    return tab;
  }

  async close() {
    if (this.stop) await this.stop().catch(() => {});
    this.server.close();
    this.trap.server.close();
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

// --- a tab: the page, its keys, its mouse, its fingers and its canvas ---------------------------
class Tab {
  constructor(session, page, references) {
    this.session = session;
    this.page = page;
    this.references = references;
    this.log = []; // the page's console and errors
    this.fingers = new Map(); // id -> { id, x, y }, the fingers down
  }

  // What the page's log holds of errors caught in the page: an uncaught exception (a stack
  // overflow's RangeError among them) or an error printed to the console (the program's abort).
  // The browser's own note of a file the server does not have (the icon it looks for) is none.
  errors() {
    return this.log.filter((line) => line.startsWith('page error: ') ||
      (line.startsWith('error: ') && !line.startsWith('error: Failed to load resource')));
  }

  // Brings the tab to the front and waits until its document has the focus: keys go only to a
  // focused page.
  async focus() {
    const focused = await retry(async () => {
      await this.page.bringToFront();
      return this.page.evaluate(() => document.hasFocus());
    }, { seconds: 10, pause: 100 });
    if (focused !== true) throw new Error('the page never got the focus');
  }

  // --- the questions ---
  dialogueText() {
    return this.page.evaluate(() => document.getElementById('console').textContent);
  }

  // Waits for the dialogue to end with `ending` (at most `seconds`); true, or what it reads.
  async asks(ending, seconds = 10) {
    const text = await retry(async () => {
      const now = await this.dialogueText();
      return now.endsWith(ending) || now;
    }, { seconds, pause: 50 });
    return text === true || 'the dialogue reads ' + JSON.stringify(text);
  }

  // Types each answer into the page's field as it is asked and sends it with Enter.
  async answer(answers) {
    for (const answer of answers) {
      await this.page.waitForSelector('#answer', { visible: true, timeout: 60000 });
      const before = await this.dialogueText();
      await this.page.type('#answer', answer);
      await this.key('Enter', 'down');
      await this.key('Enter', 'up');
      // The next question is asked after the answer is echoed.
      await retry(async () => (await this.dialogueText()) !== before, { seconds: 10, pause: 50 });
    }
  }

  // --- the canvas ---
  // Waits for the canvas to show and installs the pixel tools and the pictures in the page.
  async canvasUp(seconds = 60) {
    await this.page.waitForSelector('#canvas', { visible: true, timeout: seconds * 1000 });
    await this.focus();
    await this.page.evaluate(`(${pageSide})((${pixelTools})())`);
    if (this.references) {
      for (const name of this.references.pictures.keys()) await this.addReference(name);
    }
  }

  // Hands the page a reference picture (one rendered after the tab was opened), deflated: a
  // picture's 1.9 MB took a second and more through a driver on a busy machine.
  addReference(name) {
    const base64 = zlib.deflateSync(this.references.get(name)).toString('base64');
    return this.page.evaluate((n, b) => window.quillmereTest.setReference(n, b), name, base64);
  }

  differences(name, region = null) {
    return this.page.evaluate((n, r) => window.quillmereTest.differences(n, r), name, region);
  }
  count(region, rgb) {
    return this.page.evaluate((r, c) => window.quillmereTest.count(r, c), region, rgb);
  }
  centre(region, rgb) {
    return this.page.evaluate((r, c) => window.quillmereTest.centre(r, c), region, rgb);
  }
  frame() {
    return this.page.evaluate(() => window.quillmereTest.frameBase64());
  }

  // Whether the canvas shows the picture (in `region`, or whole) within `seconds`; true, or what
  // differed the last time it was looked at, with the pictures saved.
  async shows(name, region = null, seconds = 5) {
    let count;
    await retry(async () => (count = await this.differences(name, region)) === 0, { seconds, pause: 100 });
    if (count === 0) return true;
    if (count === -1) return 'the canvas is not ' + WIDTH + ' x ' + HEIGHT;
    return this.references.saveMismatch(name, Buffer.from(await this.frame(), 'base64'), region, count);
  }

  // How many pixels of a screenshot of the page's `clip` (the canvas's 800 x 600, where the page
  // shows it) differ from the picture; true when none do, else what differed, the shot kept.
  async screenshotShows(name, clip) {
    const shot = PNG.sync.read(await this.page.screenshot({ clip }));
    if (shot.width !== WIDTH || shot.height !== HEIGHT) return 'the screenshot is ' + shot.width + ' x ' + shot.height;
    const count = scan(WIDTH, HEIGHT, null, differs(shot.data, this.references.get(name))).count;
    return count === 0 || this.references.saveMismatch(name, shot.data, null, count, 'screenshot');
  }

  canvasBox() {
    return this.page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      return { hidden: canvas.hidden, width: canvas.width, height: canvas.height, x: box.x, y: box.y, w: box.width, h: box.height };
    });
  }

  // --- keys ---
  key(name, direction) {
    return this.session.kind.sendKey(this.page, name, direction);
  }
  async down(keys) {
    if (this.session.kind.sendKeys) return this.session.kind.sendKeys(this.page, keys, 'down');
    for (const name of keys) await this.key(name, 'down');
  }
  async up(keys) {
    const reversed = [...keys].reverse();
    if (this.session.kind.sendKeys) return this.session.kind.sendKeys(this.page, reversed, 'up');
    for (const name of reversed) await this.key(name, 'up');
  }
  // Holds the keys together for `hold` ms, as a person does.
  async press(keys, hold = 150) {
    await this.down(keys);
    await sleep(hold);
    await this.up(keys);
    await sleep(300);
  }

  // The program polls its keys, so a press can pass unseen between two turns of a busy machine (a
  // turn that restarts the system sleeps 300 ms, and WebKit's turns are slower still): a press
  // whose effect does not show is repeated, at most TAP_ATTEMPTS times. A key that acts twice
  // shows something else and fails. The picture must not show before the keys go down: a tap
  // that had nothing to do proves nothing.
  async tap(name, keys, { hold = 150, region = null } = {}) {
    if ((await this.differences(name, region)) === 0) {
      return 'the canvas showed ' + name + ' before ' + keys.join('+') + ' went down';
    }
    const outcome = await retry(() => this.shows(name, region, 3),
      { act: () => this.press(keys, hold), attempts: TAP_ATTEMPTS });
    return this.withKeys(outcome);
  }

  // A failed key check's outcome with what the page saw of the keys.
  async withKeys(outcome) {
    return outcome === true || outcome + '\n      the page: ' + await this.page.evaluate(() => window.quillmereTest.keys());
  }

  // Holds the keys until the canvas shows the picture, at most `seconds`: time enough for the
  // hundreds of turns a clamp may take on a busy machine.
  async holdUntil(name, keys, seconds) {
    await this.down(keys);
    const outcome = await this.shows(name, null, seconds);
    await this.up(keys);
    await sleep(300);
    return this.withKeys(outcome);
  }

  // --- the mouse ---
  // The page's point (whole CSS pixels, as mouse events report them) over canvas pixel (x, y),
  // through the canvas's place and scale on the page.
  async pointOf(x, y) {
    const box = await this.canvasBox();
    return {
      x: Math.floor(box.x + (x + 0.5) * box.w / box.width),
      y: Math.floor(box.y + (y + 0.5) * box.h / box.height),
    };
  }

  // A left click at canvas pixel (x, y), held long enough for a turn to see it.
  async click(x, y) {
    const point = await this.pointOf(x, y);
    await this.page.mouse.move(point.x, point.y);
    await sleep(100);
    await this.page.mouse.down();
    await sleep(150);
    await this.page.mouse.up();
    await sleep(400);
  }
  clickUntil(name, x, y) {
    return retry(() => this.shows(name, null, 3), { act: () => this.click(x, y), attempts: 3 });
  }

  // --- fingers ---
  // The point of the viewport a finger lands on: `where` itself, or the middle of the element the
  // selector picks, which must be shown.
  async pointAt(where) {
    if (typeof where !== 'string') return where;
    const point = await this.page.evaluate((selector) => {
      const element = document.querySelector(selector);
      if (!element || element.offsetParent === null) return null;
      const r = element.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    }, where);
    if (!point) throw new Error('nothing shown for ' + where);
    return point;
  }

  // Fingers land together on the places of `wheres`, as { id: where }: id is the finger's
  // pointerId.
  async fingersDown(wheres) {
    const landing = [];
    for (const [id, where] of Object.entries(wheres)) {
      const { x, y } = await this.pointAt(where);
      landing.push({ id: Number(id), x, y });
    }
    for (const finger of landing) this.fingers.set(finger.id, finger);
    await this.session.kind.touch(this.page, 'down', landing, [...this.fingers.values()]);
  }
  fingerDown(id, where) {
    return this.fingersDown({ [id]: where });
  }
  // The fingers of `ids` lift together; the others stay.
  async fingersUp(ids) {
    const lifted = ids.map((id) => this.fingers.get(id)).filter((f) => f);
    for (const finger of lifted) this.fingers.delete(finger.id);
    await this.session.kind.touch(this.page, 'up', lifted, [...this.fingers.values()]);
  }
  fingerUp(id) {
    return this.fingersUp([id]);
  }
  // The system takes every finger away (a call comes in, a gesture of its own).
  async fingersCancelled() {
    this.fingers.clear();
    await this.session.kind.touch(this.page, 'cancel', [], []);
  }

  // A finger on each of `wheres` (fingers 1, 2, ...), landing together, held for `hold` ms and
  // lifted together, so that no turn sees Enter without Esc.
  async touch(wheres, hold = 150) {
    const ids = wheres.map((_, i) => i + 1);
    await this.fingersDown(Object.fromEntries(wheres.map((where, i) => [ids[i], where])));
    await sleep(hold);
    await this.fingersUp(ids);
    await sleep(300);
  }
  // As tap, with fingers: the picture must not show before, and a touch is tried at most
  // TAP_ATTEMPTS times.
  async touchTap(name, wheres, { hold = 150, region = null } = {}) {
    if ((await this.differences(name, region)) === 0) {
      return 'the canvas showed ' + name + ' before fingers touched ' + wheres.join(' + ');
    }
    return retry(() => this.shows(name, region, 3), { act: () => this.touch(wheres, hold), attempts: TAP_ATTEMPTS });
  }
  // As holdUntil, with fingers: held on `wheres` until the canvas shows the picture.
  async touchHoldUntil(name, wheres, seconds) {
    const ids = wheres.map((_, i) => i + 1);
    await this.fingersDown(Object.fromEntries(wheres.map((where, i) => [ids[i], where])));
    const outcome = await this.shows(name, null, seconds);
    await this.fingersUp(ids);
    await sleep(300);
    return outcome;
  }
}

module.exports = {
  WIDTH, HEIGHT, SCREEN: pictures.SCREEN, ENGINES, BROWSERS: ENGINES, Checks, References: pictures.References, Session,
  Tab, retry, sleep, scan, differs, hasColour: pictures.hasColour,
};

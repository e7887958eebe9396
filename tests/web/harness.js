// The browser tests' harness: the page served on 127.0.0.1 and opened in a headless browser
// chosen by name (Chromium through the DevTools protocol, Firefox through WebDriver BiDi; their
// few differences are all in BROWSERS below), its questions answered, keys and clicks sent as
// the browser's own events, and the canvas compared pixel for pixel, in the page, with the
// Linux program's headless rendering (quillmere-screenshot).
//
//   const checks = new Checks();
//   const pictures = new References(screenshotTool, work, ['G=200', 'planetCount=12']);
//   pictures.render('paused', 'paused=1');
//   const session = await Session.start('firefox', { web });
//   const tab = await session.play({ answers: ['200', '12'], references: pictures });
//   await checks.run('Enter and Escape: paused', () => tab.tap('paused', ['Enter', 'Escape'], { hold: 400 }));
//   ...
//   await checks.run('nothing reached past the page', () => session.reachedOutside().length === 0);
//   await session.close();
//
// session.open() opens the page without answering (a tab to check the questions on, or one
// opened with a link's query); tab.answer() and tab.canvasUp() then do the rest of play().
// Keys are named by KeyboardEvent.code ('ArrowUp', 'ShiftRight', 'Enter', 'Space', 'KeyM'); a
// keypad key by its code with Num Lock on ('Numpad4', key "4"), or by code and key with Num Lock
// off ('Numpad4:ArrowLeft'). A check resolves to true, or to a string saying what differed.
// puppeteer-core and pngjs are found through NODE_PATH (browser_test.sh installs them).
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { PNG } = require('pngjs');
const puppeteer = require('puppeteer-core');
const { serve } = require('./server.js');

const WIDTH = 800;
const HEIGHT = 600;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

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

// --- pixels -----------------------------------------------------------------------------------
// The pixel tools, self-contained so that the page gets the same code (installed from this
// source) as the test: the page compares its canvas there, and a poll moves a number across, not
// a frame. Pictures are RGBA bytes, `width` pixels a row; a region is { x, y, w, h }.
function pixelTools() {
  // The one pixel scan: how many pixels of the region (or of the whole picture) `match(i)`
  // accepts, i being the pixel's first byte, and the box around them (null when none).
  function scan(width, height, region, match) {
    const r = region || { x: 0, y: 0, w: width, h: height };
    let count = 0;
    let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1;
    for (let y = r.y; y < r.y + r.h; y++) {
      for (let x = r.x; x < r.x + r.w; x++) {
        if (!match((y * width + x) * 4)) continue;
        count++;
        x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
      }
    }
    return { count, box: count === 0 ? null : { x0, y0, x1, y1 } };
  }
  // Alpha is left out: the canvas is opaque, and a screenshot's alpha says nothing of the page.
  const differs = (a, b) => (i) => a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2];
  const hasColour = (a, rgb) => (i) => a[i] === rgb[0] && a[i + 1] === rgb[1] && a[i + 2] === rgb[2];
  return { scan, differs, hasColour };
}
const { scan, differs, hasColour } = pixelTools();

// Installed into the page once the canvas is up, as window.quillmereTest.
function pageSide(tools) {
  const canvas = document.getElementById('canvas');
  const context = canvas.getContext('2d');
  const refs = {};
  const frame = () => context.getImageData(0, 0, canvas.width, canvas.height).data;
  const scanFrame = (region, match) => tools.scan(canvas.width, canvas.height, region, match);
  // The keys the page saw, for a check that failed: was it the keys or the program?
  const keyEvents = [];
  for (const type of ['keydown', 'keyup']) {
    window.addEventListener(type, (e) => keyEvents.push(type.slice(3) + ' ' + e.code + ' ' + JSON.stringify(e.key)), true);
  }
  window.quillmereTest = {
    // The page's focus and the last key events it saw.
    keys() {
      return (document.hasFocus() ? 'focused' : 'not focused') + ', last keys: ' + (keyEvents.slice(-6).join(', ') || 'none');
    },
    setReference(name, base64) {
      const text = atob(base64);
      const bytes = new Uint8ClampedArray(text.length);
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      refs[name] = bytes;
    },
    // How many pixels of the canvas (in `region`, or all of it) differ from the picture; -1 when
    // the canvas is not the picture's size.
    differences(name, region) {
      const now = frame();
      if (now.length !== refs[name].length) return -1;
      return scanFrame(region, tools.differs(now, refs[name])).count;
    },
    // How many pixels of the region have the colour.
    count(region, rgb) {
      const now = frame();
      return scanFrame(region, tools.hasColour(now, rgb)).count;
    },
    // The centre of the box around the pixels of that colour in the region, or null.
    centre(region, rgb) {
      const now = frame();
      const box = scanFrame(region, tools.hasColour(now, rgb)).box;
      return box && { x: (box.x0 + box.x1) / 2, y: (box.y0 + box.y1) / 2 };
    },
    frameBase64() {
      const now = frame();
      let text = '';
      for (let i = 0; i < now.length; i += 0x8000) text += String.fromCharCode.apply(null, now.subarray(i, i + 0x8000));
      return btoa(text);
    },
  };
}

function writePng(file, rgba, width = WIDTH, height = HEIGHT) {
  const png = new PNG({ width, height });
  Buffer.from(rgba).copy(png.data);
  fs.writeFileSync(file, PNG.sync.write(png));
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

  // Runs a test script's `main` (resolving to whether every check passed) and ends the process
  // with its outcome; an error that escapes `main` counts as one more failure.
  exitWith(main) {
    main().then(
      (ok) => process.exit(ok ? 0 : 1),
      (error) => {
        console.log('FAIL: ' + (error && error.stack ? error.stack : error));
        console.log(this.passes + ' passed, ' + (this.failures + 1) + ' failed');
        process.exit(1);
      },
    );
  }
}

// --- reference pictures -------------------------------------------------------------------------
// The Linux program's headless pictures of given states of one world, kept in `work` as
// expected-NAME.png (a run starts by clearing those and any mismatch of the run before).
class References {
  constructor(screenshotTool, work, world) {
    this.tool = screenshotTool;
    this.work = work;
    this.world = world;
    this.pictures = new Map(); // name -> RGBA bytes
    this.mismatches = 0;
    fs.mkdirSync(work, { recursive: true });
    for (const file of fs.readdirSync(work)) {
      if (file.startsWith('mismatch-') || file.startsWith('expected-')) fs.rmSync(path.join(work, file));
    }
  }

  // Draws the world with the settings (`paused=1`, `mapScale=0.1` ...) as picture `name`.
  render(name, ...settings) {
    const file = path.join(this.work, 'expected-' + name + '.png');
    execFileSync(this.tool, [file, ...this.world, ...settings], { stdio: ['ignore', 'ignore', 'inherit'] });
    const png = PNG.sync.read(fs.readFileSync(file));
    if (png.width !== WIDTH || png.height !== HEIGHT) {
      throw new Error(file + ' is ' + png.width + ' x ' + png.height);
    }
    this.pictures.set(name, png.data);
    return png.data;
  }

  get(name) {
    const picture = this.pictures.get(name);
    if (!picture) throw new Error('no reference picture ' + name);
    return picture;
  }

  // Keeps `rgba` (the canvas, or a screenshot of the page) beside the picture it should have
  // shown, with the count of differing pixels; says so in a line for a failed check.
  saveMismatch(name, rgba, region, count, what = 'canvas') {
    this.mismatches++;
    const stem = path.join(this.work, 'mismatch-' + this.mismatches + '-' + name);
    writePng(stem + '-' + what + '.png', rgba);
    writePng(stem + '-expected.png', this.get(name));
    const where = (region ? region.w + 'x' + region.h + '+' + region.x + '+' + region.y : 'the whole frame') +
      ' of the ' + what;
    fs.writeFileSync(stem + '-differences.txt', count + ' pixels differ in ' + where + '\n');
    return count + ' pixels of ' + where + ' differ from ' + name + '; see ' + stem + '-{' + what + ',expected}.png';
  }
}

// --- the browsers -------------------------------------------------------------------------------
// Everything that differs between the browsers. Each entry says where Debian installs the
// browser, how to launch it off the network, and how to send a key by its code.

// Over WebDriver BiDi a key is sent as its WebDriver key value: a character, or one of the
// private-use values WebDriver gives the special keys. puppeteer's own names give the keypad's
// digits, the left Shift and the right Shift; these are the ones it names otherwise or not at
// all ("Enter" is the keypad's U+E007, "Space" it does not know).
const WEBDRIVER_KEYS = {
  Enter: '\uE006',
  Space: ' ',
  'Numpad4': '\uE01E',
  'Numpad4:ArrowLeft': '\uE058',
  'Numpad6:ArrowRight': '\uE05A',
};

// The DevTools protocol sends any key with its code, key and Windows key code; puppeteer's own
// table has the keypad's digits only as digits, so the keypad's keys are sent directly.
const DEVTOOLS_KEYPAD = {
  'Numpad4': { code: 'Numpad4', key: '4', windowsVirtualKeyCode: 100 },
  'Numpad4:ArrowLeft': { code: 'Numpad4', key: 'ArrowLeft', windowsVirtualKeyCode: 37 },
  'Numpad6:ArrowRight': { code: 'Numpad6', key: 'ArrowRight', windowsVirtualKeyCode: 39 },
};


// The address of a port nothing listens on, for the services a browser must not reach.
const DEAD_ADDRESS = 'http://127.0.0.1:9/';

const BROWSERS = {
  chromium: {
    executable: '/usr/bin/chromium',
    package: 'chromium',
    // No sandbox: it cannot start as root. The rest keep Chromium off the network, which it would
    // otherwise reach at start-up: Debian's build has Google's keys, so it asks for accounts
    // (gaia), components, the network time and autofill data. Anything left goes to the proxy.
    launchOptions: ({ profile, proxy }) => ({
      browser: 'chrome',
      userDataDir: profile,
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--component-updater=url-source=' + DEAD_ADDRESS, '--gaia-url=' + DEAD_ADDRESS,
        '--disable-features=AutofillServerCommunication,NetworkTimeServiceQuerying',
        '--proxy-server=' + proxy, '--proxy-bypass-list=<-loopback>;127.0.0.1'],
    }),
    async sendKey(page, name, direction) {
      const keypad = DEVTOOLS_KEYPAD[name];
      if (!keypad) return page.keyboard[direction](name);
      if (!page.quillmereKeypad) page.quillmereKeypad = await page.createCDPSession();
      return page.quillmereKeypad.send('Input.dispatchKeyEvent',
        { type: direction === 'down' ? 'rawKeyDown' : 'keyUp', location: 3, ...keypad });
    },
  },
  firefox: {
    executable: '/usr/bin/firefox-esr',
    package: 'firefox-esr',
    // puppeteer's own profile already turns off updates, safe browsing, telemetry uploads and the
    // like; these stop the rest of Firefox's background connections. Any left go to the proxy.
    launchOptions: ({ profile, proxy }) => {
      const { hostname, port } = new URL(proxy);
      return {
        browser: 'firefox',
        userDataDir: profile,
        env: { ...process.env, MOZ_REMOTE_SETTINGS_DEVTOOLS: '1' },
        extraPrefsFirefox: {
          'services.settings.server': DEAD_ADDRESS,
          'network.connectivity-service.enabled': false,
          'network.captive-portal-service.enabled': false,
          'captivedetect.canonicalURL': '',
          'network.trr.mode': 5,
          'network.dns.disablePrefetch': true,
          'network.prefetch-next': false,
          'network.predictor.enabled': false,
          'dom.push.enabled': false,
          'dom.push.connection.enabled': false,
          'toolkit.telemetry.enabled': false,
          'toolkit.telemetry.server': '',
          'app.normandy.enabled': false,
          'app.update.auto': false,
          'app.update.url': '',
          'browser.region.network.url': '',
          'browser.region.update.enabled': false,
          'browser.search.geoip.url': '',
          'geo.provider.network.url': '',
          'extensions.blocklist.enabled': false,
          'extensions.systemAddon.update.enabled': false,
          'extensions.systemAddon.update.url': '',
          'media.gmp-gmpopenh264.enabled': false,
          'media.gmp-manager.url': '',
          'security.OCSP.enabled': 0,
          'security.remote_settings.crlite_filters.enabled': false,
          'security.remote_settings.intermediates.enabled': false,
          'messaging-system.rsexperimentloader.enabled': false,
          'browser.newtabpage.activity-stream.feeds.topsites': false,
          'browser.topsites.contile.enabled': false,
          'identity.fxaccounts.enabled': false,
          'network.proxy.type': 1,
          'network.proxy.http': hostname,
          'network.proxy.http_port': Number(port),
          'network.proxy.ssl': hostname,
          'network.proxy.ssl_port': Number(port),
          'network.proxy.no_proxies_on': '127.0.0.1',
        },
      };
    },
    sendKey: (page, name, direction) => page.keyboard[direction](WEBDRIVER_KEYS[name] || name),
  },
};

// A proxy that forwards nothing: it notes every host a browser tries to reach past the page's
// server (whose address the browsers are told to reach directly) and refuses it.
function startTrap() {
  const reached = new Set();
  const server = http.createServer((request, response) => {
    reached.add(request.headers.host || request.url);
    response.writeHead(403);
    response.end();
  });
  server.on('connect', (request, socket) => {
    reached.add(request.url);
    socket.end('HTTP/1.1 403 Forbidden\r\n\r\n');
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({ server, reached, url: 'http://127.0.0.1:' + server.address().port });
    });
  });
}

// --- a session: one browser and the page's server -----------------------------------------------
class Session {
  // Serves `web` and launches the browser named (a key of BROWSERS) headless, with a fresh
  // profile that close() removes.
  static async start(name, { web }) {
    const kind = BROWSERS[name];
    if (!kind) throw new Error('no browser called ' + name + ' (' + Object.keys(BROWSERS).join(', ') + ')');
    if (!fs.existsSync(kind.executable)) {
      throw new Error(name + ' is not installed: no ' + kind.executable + ' (apt-get install ' + kind.package + ')');
    }
    const session = new Session();
    session.name = name;
    session.kind = kind;
    session.trap = await startTrap();
    ({ server: session.server, url: session.url } = await serve(web));
    session.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-' + name + '-'));
    session.browser = await puppeteer.launch({
      executablePath: kind.executable,
      headless: true,
      // The page's service workers are left alone: one that DevTools is attached to never counts
      // as idle, and a newer worker would wait for it to the end of the test.
      targetFilter: (target) => target.type() !== 'service_worker',
      ...kind.launchOptions({ profile: session.profile, proxy: session.trap.url }),
    });
    session.startTabs = await session.browser.pages();
    return session;
  }

  // The hosts the browser tried to reach other than the page's server.
  reachedOutside() {
    return [...this.trap.reached];
  }

  // Opens the page (with `query`, e.g. '?G=200&planets=12') in a new tab of the viewport's size.
  // `viewport` is puppeteer's: Chromium's touch emulation is its hasTouch and isMobile. Resolves
  // to a Tab whose pictures are `references`. `url` opens another address than the page's server
  // (a file:// one, a page in a sub-folder).
  async open({ url = this.url, query = '', viewport = { width: 1000, height: 700 }, references = null } = {}) {
    // A new tab: headless Firefox never focuses the tab it starts with.
    const page = await this.browser.newPage();
    const tab = new Tab(this, page, references);
    page.on('console', (message) => tab.log.push(message.type() + ': ' + message.text()));
    page.on('pageerror', (error) => tab.log.push('page error: ' + error.message));
    await page.setViewport({ deviceScaleFactor: 1, ...viewport });
    // The tabs the browser started with go: none can come to the front over this one.
    for (const other of this.startTabs.splice(0)) await other.close();
    await page.goto(url + query);
    await tab.focus();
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
    await this.browser.close().catch(() => {});
    this.server.close();
    this.trap.server.close();
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

// --- a tab: the page, its keys, its mouse and its canvas ----------------------------------------
class Tab {
  constructor(session, page, references) {
    this.session = session;
    this.page = page;
    this.references = references;
    this.log = []; // the page's console and errors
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

  // Hands the page a reference picture (one rendered after the tab was opened).
  addReference(name) {
    const base64 = Buffer.from(this.references.get(name)).toString('base64');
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
    for (const name of keys) await this.key(name, 'down');
  }
  async up(keys) {
    for (const name of [...keys].reverse()) await this.key(name, 'up');
  }
  // Holds the keys together for `hold` ms, as a person does.
  async press(keys, hold = 150) {
    await this.down(keys);
    await sleep(hold);
    await this.up(keys);
    await sleep(300);
  }

  // The program polls its keys, so a press can pass unseen between two turns of a busy machine: a
  // press whose effect does not show is repeated, at most three times. A key that acts twice
  // shows something else and fails. The picture must not show before the keys go down: a tap
  // that had nothing to do proves nothing.
  async tap(name, keys, { hold = 150, region = null } = {}) {
    if ((await this.differences(name, region)) === 0) {
      return 'the canvas showed ' + name + ' before ' + keys.join('+') + ' went down';
    }
    const outcome = await retry(() => this.shows(name, region, 3), { act: () => this.press(keys, hold), attempts: 3 });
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
}

module.exports = { WIDTH, HEIGHT, BROWSERS, Checks, References, Session, Tab, retry, sleep, scan, differs, hasColour };

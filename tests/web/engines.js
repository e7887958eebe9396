// The browser engines the tests run the page in, and everything that differs between them: where
// Debian installs each, how it is launched (puppeteer for Chromium over the DevTools protocol and
// for Firefox over WebDriver BiDi; WebKitGTK's MiniBrowser through WebKitWebDriver, WebDriver
// classic, on an X server of its own), how it is kept off the network, how a key is sent by its
// code and how a finger touches the page. A fourth engine is one more entry of ENGINES; the
// lists that name the engines outside this file are tests/CMakeLists.txt's browser tests and
// tools/install-deps.sh's web packages.
//
// Keys are named by KeyboardEvent.code ('ArrowUp', 'ShiftRight', 'Enter', 'Space', 'KeyM'); a
// keypad key by its code with Num Lock on ('Numpad4', key "4"), or by code and key with Num Lock
// off ('Numpad4:ArrowLeft').
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const puppeteer = require('puppeteer-core');
const { WebDriverBrowser, spawnOwned } = require('./webdriver.js');

// The address of a port nothing listens on, for the services a browser must not reach.
const DEAD_ADDRESS = 'http://127.0.0.1:9/';

// --- keys ---------------------------------------------------------------------------------------
// Over WebDriver a key is sent as its WebDriver key value: a character, or one of the private-use
// values WebDriver gives the special keys.
function webDriverKey(table) {
  return (name) => {
    if (table[name] !== undefined) return table[name];
    if (/^Key[A-Z]$/.test(name)) return name.slice(3).toLowerCase();
    throw new Error('no WebDriver value for the key ' + name);
  };
}

// The DevTools protocol sends any key with its code, key and Windows key code; puppeteer's own
// table has the keypad's digits only as digits, so the keypad's keys are sent directly.
const DEVTOOLS_KEYPAD = {
  'Numpad4': { code: 'Numpad4', key: '4', windowsVirtualKeyCode: 100 },
  'Numpad4:ArrowLeft': { code: 'Numpad4', key: 'ArrowLeft', windowsVirtualKeyCode: 37 },
  'Numpad6:ArrowRight': { code: 'Numpad6', key: 'ArrowRight', windowsVirtualKeyCode: 39 },
};

// --- fingers ------------------------------------------------------------------------------------
// A finger is { id, x, y } in CSS pixels of the viewport. `touch(page, type, fingers, down)` tells
// the page that `fingers` went 'down' together, went 'up' together, or (an empty list) that every
// finger was 'cancel'led by the system; `down` is every finger down after the change.

// Chromium: touch points through the DevTools protocol. A touchStart carries every finger down; a
// touchEnd names the fingers lifted, and the others stay.
async function devtoolsTouch(page, type, fingers, down) {
  // One session for every touch of the page, made once even when a lift is sent before the
  // first touch's start has gone out: the two then keep their order.
  if (!page.quillmereTouch) page.quillmereTouch = page.createCDPSession();
  const session = await page.quillmereTouch;
  const point = (f) => ({ id: f.id, x: f.x, y: f.y, radiusX: 1, radiusY: 1, force: 1 });
  const event = type === 'down' ? { type: 'touchStart', touchPoints: down.map(point) }
    : type === 'up' ? { type: 'touchEnd', touchPoints: fingers.map(point) }
      : { type: 'touchCancel', touchPoints: [] };
  await session.send('Input.dispatchTouchEvent', event);
}

// Elsewhere: the pointer events fingers make, dispatched in the page (in one task, so that the
// program sees the fingers land together) to the element under each, with pointerType 'touch'
// (WebKitGTK's WebDriver has no touch input: its "touch" pointer arrives as the mouse). As with a
// real finger, the element it landed on gets its pointerup.
async function pageTouch(page, type, fingers) {
  await page.evaluate((type, fingers) => {
    const held = window.quillmereFingers || (window.quillmereFingers = new Map());
    const send = (name, target, f, buttons) => target.dispatchEvent(new PointerEvent(name, {
      pointerId: f.id, pointerType: 'touch', isPrimary: f.primary, clientX: f.x, clientY: f.y,
      button: 0, buttons, width: 2, height: 2, pressure: buttons ? 0.5 : 0,
      bubbles: true, cancelable: true, composed: true,
    }));
    if (type === 'cancel') {
      for (const { target, finger } of held.values()) send('pointercancel', target, finger, 0);
      held.clear();
    }
    for (const f of fingers) {
      if (type === 'down') {
        const finger = { ...f, primary: held.size === 0 };
        const target = document.elementFromPoint(f.x, f.y) || document.documentElement;
        held.set(f.id, { target, finger });
        send('pointerdown', target, finger, 1);
      } else {
        const { target, finger } = held.get(f.id);
        held.delete(f.id);
        send('pointerup', target, finger, 0);
      }
    }
  }, type, fingers);
}

// --- the engines ------------------------------------------------------------------------------
// Each entry: `package`, the Debian package; `executable()`, the browser's path (its driver's for
// WebDriver classic); `launch({ executable, profile, proxy })`, resolving to { browser, stop }
// where browser has puppeteer's newPage() and pages() and stop() ends everything launched;
// `sendKey(page, name, direction)`, and `sendKeys(page, names, direction)` where keys can go down
// together in one command; `touch`, above; `touchScreens`, whether a viewport can be a touch
// screen's (puppeteer's hasTouch and isMobile).
const ENGINES = {
  chromium: {
    package: 'chromium',
    executable: () => '/usr/bin/chromium',
    // No sandbox: it cannot start as root. The rest keep Chromium off the network, which it would
    // otherwise reach at start-up: Debian's build has Google's keys, so it asks for accounts
    // (gaia), components, the network time and autofill data. Anything left goes to the proxy.
    launch: async ({ executable, profile, proxy }) => {
      const browser = await puppeteer.launch({
        executablePath: executable,
        headless: true,
        // The page's service workers are left alone: one that DevTools is attached to never
        // counts as idle, and a newer worker would wait for it to the end of the test.
        targetFilter: (target) => target.type() !== 'service_worker',
        browser: 'chrome',
        userDataDir: profile,
        args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
          '--disable-background-networking', '--disable-component-update', '--disable-sync',
          '--component-updater=url-source=' + DEAD_ADDRESS, '--gaia-url=' + DEAD_ADDRESS,
          '--disable-features=AutofillServerCommunication,NetworkTimeServiceQuerying',
          '--proxy-server=' + proxy, '--proxy-bypass-list=<-loopback>;127.0.0.1'],
      });
      return { browser, stop: () => browser.close() };
    },
    async sendKey(page, name, direction) {
      const keypad = DEVTOOLS_KEYPAD[name];
      if (!keypad) return page.keyboard[direction](name);
      if (!page.quillmereKeypad) page.quillmereKeypad = await page.createCDPSession();
      return page.quillmereKeypad.send('Input.dispatchKeyEvent',
        { type: direction === 'down' ? 'rawKeyDown' : 'keyUp', location: 3, ...keypad });
    },
    touch: devtoolsTouch,
    touchScreens: true,
  },

  firefox: {
    package: 'firefox-esr',
    executable: () => '/usr/bin/firefox-esr',
    // puppeteer's own profile already turns off updates, safe browsing, telemetry uploads and the
    // like; these stop the rest of Firefox's background connections. Any left go to the proxy.
    launch: async ({ executable, profile, proxy }) => {
      const { hostname, port } = new URL(proxy);
      const browser = await puppeteer.launch({
        executablePath: executable,
        headless: true,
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
      });
      return { browser, stop: () => browser.close() };
    },
    // Over WebDriver BiDi: puppeteer's own names give the keypad's digits, the left Shift and the
    // right Shift; these are the ones it names otherwise or not at all ("Enter" is the keypad's
    // U+E007, "Space" it does not know).
    sendKey(page, name, direction) {
      const value = {
        Enter: '\uE006',
        Space: ' ',
        'Numpad4': '\uE01E',
        'Numpad4:ArrowLeft': '\uE058',
        'Numpad6:ArrowRight': '\uE05A',
      }[name];
      return page.keyboard[direction](value || name);
    },
    touch: pageTouch,
    touchScreens: false,
  },

  webkit: {
    package: 'webkit2gtk-driver',
    executable: () => '/usr/bin/WebKitWebDriver',
    // MiniBrowser, WebKitGTK's own browser, through its WebDriver on an X server of its own; the
    // page is kept off the network by WebDriver's proxy, the trap.
    launch: async ({ executable, proxy }) => {
      const xserver = await startXvfb();
      const trap = new URL(proxy).host;
      try {
        const browser = await WebDriverBrowser.launch({
          driver: executable,
          // WebKitGTK's DMA-BUF renderer needs a GPU: without one its web process crashes within
          // seconds on a page that redraws a canvas often.
          env: { ...process.env, DISPLAY: xserver.display, WEBKIT_DISABLE_DMABUF_RENDERER: '1' },
          capabilities: {
            browserName: 'MiniBrowser',
            // "eager" hands back the page before its scripts are ready to be called.
            pageLoadStrategy: 'normal',
            proxy: { proxyType: 'manual', httpProxy: trap, sslProxy: trap, noProxy: ['127.0.0.1'] },
            'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] },
          },
        });
        return { browser, stop: async () => { await browser.close(); await xserver.stop(); } };
      } catch (error) {
        await xserver.stop();
        throw error;
      }
    },
    // WebDriver (classic) key values: Enter and not the keypad's Enter (U+E007), the right Shift
    // apart from the left one, the keypad's keys with and without Num Lock. Keys that go down
    // together go in one command: a command takes long enough for a turn to pass between two.
    sendKey(page, name, direction) {
      return this.sendKeys(page, [name], direction);
    },
    sendKeys(page, names, direction) {
      const value = webDriverKey({
        Enter: '\uE006',
        Escape: '\uE00C',
        Space: ' ',
        ShiftLeft: '\uE008',
        ShiftRight: '\uE050',
        ArrowLeft: '\uE012',
        ArrowUp: '\uE013',
        ArrowRight: '\uE014',
        ArrowDown: '\uE015',
        'Numpad4': '\uE01E',
        'Numpad4:ArrowLeft': '\uE058',
        'Numpad6:ArrowRight': '\uE05A',
      });
      return page.keyboard[direction + 'All'](names.map(value));
    },
    touch: pageTouch,
    touchScreens: false,
  },
};

// MiniBrowser lives in the multiarch folder of WebKitGTK's API version.
function miniBrowser() {
  const triplet = execFileSync('dpkg-architecture', ['-qDEB_HOST_MULTIARCH'], { encoding: 'utf8' }).trim();
  const file = '/usr/lib/' + triplet + '/webkit2gtk-4.1/MiniBrowser';
  if (!fs.existsSync(file)) throw new Error('no MiniBrowser at ' + file + ' (apt-get install webkit2gtk-driver)');
  return file;
}

// Xvfb on a display it picks itself, large enough for the biggest viewport the tests ask for.
function startXvfb() {
  const xvfb = spawnOwned('Xvfb', ['-displayfd', '3', '-screen', '0', '2600x1600x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  const errors = [];
  xvfb.stderr.on('data', (chunk) => errors.push(chunk.toString()));
  const exited = new Promise((resolve) => xvfb.once('exit', resolve));
  const stop = async () => {
    if (xvfb.exitCode === null) xvfb.endGroup();
    await exited;
  };
  return new Promise((resolve, reject) => {
    let number = '';
    xvfb.once('error', (error) => reject(new Error('Xvfb did not start: ' + error.message + ' (apt-get install xvfb)')));
    xvfb.stdio[3].on('data', (chunk) => {
      number += chunk.toString();
      if (number.includes('\n')) resolve({ display: ':' + number.trim(), stop });
    });
    exited.then(() => reject(new Error('Xvfb ended: ' + errors.join(''))));
  });
}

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

module.exports = { ENGINES, startTrap };

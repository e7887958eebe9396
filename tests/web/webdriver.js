// A small WebDriver (classic) client over HTTP, for a browser that puppeteer cannot launch
// (WebKitGTK through WebKitWebDriver), shaped as the part of puppeteer's Browser and Page that
// the harness and the test scripts use: pages (the driver's windows), evaluate, waitForSelector,
// type, screenshot, setViewport, bringToFront, close, keyboard and mouse, and the page's console
// and errors as 'console' and 'pageerror' events.
//
// Keys are sent as WebDriver key values (a character, or one of the private-use values WebDriver
// gives the special keys), the mouse as pointer actions at whole CSS pixels of the viewport.
'use strict';

const { spawn } = require('child_process');
const http = require('http');
const net = require('net');
const { PNG } = require('pngjs');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One request to the driver; resolves to the response's value, or fails with the driver's error.
function request(base, method, path, body) {
  const data = body === undefined ? null : Buffer.from(JSON.stringify(body));
  const url = new URL(path, base);
  return new Promise((resolve, reject) => {
    const req = http.request(url, {
      method,
      headers: data ? { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': data.length } : {},
    }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => {
        let parsed;
        try {
          parsed = JSON.parse(Buffer.concat(chunks).toString('utf8') || '{}');
        } catch (error) {
          reject(new Error(method + ' ' + path + ': not JSON (HTTP ' + response.statusCode + ')'));
          return;
        }
        const value = parsed.value;
        if (response.statusCode >= 400 || (value && value.error)) {
          reject(new Error(method + ' ' + path + ': ' + (value ? value.error + ': ' + value.message : response.statusCode)));
        } else {
          resolve(value);
        }
      });
    });
    req.on('error', reject);
    if (data) req.write(data);
    req.end();
  });
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Installed in every document the driver opens: the page's console and its uncaught errors kept
// until the next command takes them. WebDriver classic has no events of its own.
const COLLECTOR = `(() => {
  if (window.__quillmereLog) return;
  const log = window.__quillmereLog = [];
  for (const type of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[type].bind(console);
    console[type] = (...args) => { log.push({ type, text: args.map(String).join(' ') }); original(...args); };
  }
  window.addEventListener('error', (e) => log.push({ type: 'pageerror', text: e.error && e.error.message ? e.error.name + ': ' + e.error.message : e.message }));
  window.addEventListener('unhandledrejection', (e) => log.push({ type: 'pageerror', text: 'unhandled rejection: ' + (e.reason && e.reason.stack ? e.reason.stack : e.reason) }));
})()`;

// Runs `source` (an expression, or a function's source called with `args`) in the page and hands
// back its value (awaited) and the log collected since the last call.
const RUNNER = `const done = arguments[arguments.length - 1];
const [source, isFunction, args] = arguments;
(${COLLECTOR});
Promise.resolve().then(() => isFunction ? (0, eval)('(' + source + ')')(...args) : (0, eval)(source)).then(
  (value) => done({ value: value === undefined ? null : value, log: window.__quillmereLog.splice(0) }),
  (error) => done({ error: String(error && error.stack ? error.stack : error), log: window.__quillmereLog.splice(0) }));`;

class WebDriverBrowser {
  // Starts `driver` (its port added to `args`) with `env`, and a session with `capabilities`.
  static async launch({ driver, args = [], env = process.env, capabilities }) {
    const browser = new WebDriverBrowser();
    const port = await freePort();
    browser.output = [];
    browser.process = spawn(driver, ['--port=' + port, ...args], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    for (const stream of [browser.process.stdout, browser.process.stderr]) {
      stream.on('data', (chunk) => browser.output.push(chunk.toString()));
    }
    browser.exited = new Promise((resolve) => browser.process.once('exit', resolve));
    browser.base = 'http://127.0.0.1:' + port + '/';
    let ready = false;
    for (let i = 0; i < 100 && !ready && browser.process.exitCode === null; i++) {
      ready = await request(browser.base, 'GET', 'status').then((s) => s.ready !== false, () => false);
      if (!ready) await sleep(100);
    }
    if (!ready) {
      browser.process.kill();
      throw new Error(driver + ' did not start: ' + browser.output.join(''));
    }
    try {
      const session = await request(browser.base, 'POST', 'session', { capabilities: { alwaysMatch: capabilities } });
      browser.session = 'session/' + session.sessionId + '/';
    } catch (error) {
      browser.process.kill();
      throw new Error('no WebDriver session: ' + error.message + '\n' + browser.output.join(''));
    }
    // Long enough for a page's start and a poll of a busy one; no implicit waits.
    await browser.command('POST', 'timeouts', { script: 120000, pageLoad: 120000, implicit: 0 });
    browser.current = await browser.command('GET', 'window');
    browser.open = [new WebDriverPage(browser, browser.current)];
    return browser;
  }

  command(method, path, body) {
    return request(this.base, method, this.session + path, body);
  }

  // Makes `handle` the window the next commands go to.
  async switchTo(handle) {
    if (this.current === handle) return;
    await this.command('POST', 'window', { handle });
    this.current = handle;
  }

  async pages() {
    return [...this.open];
  }

  async newPage() {
    const { handle } = await this.command('POST', 'window/new', { type: 'tab' });
    const page = new WebDriverPage(this, handle);
    this.open.push(page);
    await this.switchTo(handle);
    return page;
  }

  async close() {
    if (this.session) await this.command('DELETE', '').catch(() => {});
    this.session = null;
    if (this.process.exitCode === null) {
      this.process.kill();
      await Promise.race([this.exited, sleep(5000)]);
    }
  }
}

class WebDriverPage {
  constructor(browser, handle) {
    this.browser = browser;
    this.handle = handle;
    this.listeners = { console: [], pageerror: [] };
    // The WebDriver key values and pointer actions, as puppeteer's page.keyboard and page.mouse.
    this.keyboard = {
      down: (value) => this.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }] }]),
      up: (value) => this.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyUp', value }] }]),
    };
    const mouse = (actions) => this.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }]);
    this.mouse = {
      move: (x, y) => mouse([{ type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y), duration: 0 }]),
      down: () => mouse([{ type: 'pointerDown', button: 0 }]),
      up: () => mouse([{ type: 'pointerUp', button: 0 }]),
    };
  }

  on(event, listener) {
    if (this.listeners[event]) this.listeners[event].push(listener);
  }

  async command(method, path, body) {
    await this.browser.switchTo(this.handle);
    return this.browser.command(method, path, body);
  }

  actions(actions) {
    return this.command('POST', 'actions', { actions });
  }

  async goto(url) {
    await this.command('POST', 'url', { url });
    await this.evaluate(() => true); // the collector, from the start
  }

  // As puppeteer's: a function called with `args` (each JSON), or an expression; resolves to the
  // value, awaited. The page's console and errors since the last call go to the listeners.
  async evaluate(fn, ...args) {
    const isFunction = typeof fn === 'function';
    const result = await this.command('POST', 'execute/async', { script: RUNNER, args: [String(fn), isFunction, args] });
    for (const entry of result.log || []) {
      if (entry.type === 'pageerror') {
        for (const listener of this.listeners.pageerror) listener(new Error(entry.text));
      } else {
        for (const listener of this.listeners.console) listener({ type: () => entry.type, text: () => entry.text });
      }
    }
    if (result.error !== undefined) throw new Error('in the page: ' + result.error);
    return result.value;
  }

  async waitForSelector(selector, { visible = false, timeout = 30000 } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const found = await this.evaluate((s, v) => {
        const e = document.querySelector(s);
        if (!e || !v) return !!e;
        // Shown as puppeteer means it: a box of some size, not hidden.
        const r = e.getBoundingClientRect();
        return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden';
      }, selector, visible);
      if (found) return;
      if (Date.now() > end) throw new Error('waiting for ' + selector + ' timed out after ' + timeout + ' ms');
      await sleep(50);
    }
  }

  // Types `text` into the element, as keys.
  async type(selector, text) {
    const element = await this.command('POST', 'element', { using: 'css selector', value: selector });
    // The element's reference is the response's one value (its key differs between drivers).
    await this.command('POST', 'element/' + Object.values(element)[0] + '/value', { text });
  }

  // A PNG of the viewport, or of `clip` in it (CSS pixels, the device's scale 1).
  async screenshot({ clip = null } = {}) {
    const whole = Buffer.from(await this.command('GET', 'screenshot'), 'base64');
    if (!clip) return whole;
    const png = PNG.sync.read(whole);
    const part = new PNG({ width: clip.width, height: clip.height });
    PNG.bitblt(png, part, clip.x, clip.y, clip.width, clip.height, 0, 0);
    return PNG.sync.write(part);
  }

  // Sizes the window so that its viewport is `width` x `height` CSS pixels (the window's frame and
  // toolbar are measured and added), centred on the screen. On an X server without a window
  // manager the keyboard's focus follows the pointer, which rests in the middle of the screen:
  // there the window in front has it.
  async setViewport({ width, height, deviceScaleFactor = 1 }) {
    if (deviceScaleFactor !== 1) throw new Error('WebDriver cannot set the device\'s scale');
    for (let attempt = 0; attempt < 3; attempt++) {
      const inner = await this.evaluate(() => ({ w: innerWidth, h: innerHeight, sw: screen.width, sh: screen.height }));
      const outer = await this.command('GET', 'window/rect');
      const w = outer.width + width - inner.w;
      const h = outer.height + height - inner.h;
      const x = Math.round((inner.sw - w) / 2);
      const y = Math.round((inner.sh - h) / 2);
      if (inner.w === width && inner.h === height && outer.x === x && outer.y === y) return;
      await this.command('POST', 'window/rect', { x, y, width: w, height: h });
      await sleep(100);
    }
    const inner = await this.evaluate(() => ({ w: window.innerWidth, h: window.innerHeight }));
    if (inner.w !== width || inner.h !== height) {
      throw new Error('the viewport is ' + inner.w + ' x ' + inner.h + ', not ' + width + ' x ' + height);
    }
  }

  async bringToFront() {
    await this.browser.switchTo(this.handle);
  }

  async close() {
    await this.command('DELETE', 'window');
    this.browser.current = null;
    this.browser.open = this.browser.open.filter((p) => p !== this);
  }
}

module.exports = { WebDriverBrowser };

// Turns a second of the page in one browser: the page served on 127.0.0.1, opened with a link's
// answers, and the program's turns counted from outside it for SECONDS. Every turn ends with the
// program's 5 ms sleep, which in the page is one setTimeout(…, 5) (the sleep hands the page back
// to the browser); the count wraps the page's setTimeout once the canvas shows and counts those
// calls, in any build of the page. Prints the turns a second. tools/web/turns.sh runs it.
//
// Usage: node turns.js WEB-FOLDER BROWSER QUERY SECONDS
//   BROWSER  chromium or firefox (headless, through puppeteer-core), or webkit (MiniBrowser
//            through WebKitWebDriver, under the X display in DISPLAY)
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { serve } = require('../../tests/web/server.js');

const [web, browser, query, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Run in the page: counts the program's turn-ending sleeps from now on.
const START = `(() => {
  const original = window.setTimeout;
  window.quillmereTurnCount = 0;
  window.setTimeout = function (f, ms, ...rest) {
    if (ms === 5) window.quillmereTurnCount++;
    return original.call(window, f, ms, ...rest);
  };
  window.quillmereTurnStart = performance.now();
})()`;
const READ = `return [window.quillmereTurnCount, (performance.now() - window.quillmereTurnStart) / 1000];`;
const CANVAS_SHOWN = `return !!document.getElementById('canvas') && !document.getElementById('canvas').hidden;`;

async function measure(evaluate) {
  const end = Date.now() + 60000;
  while (!(await evaluate(CANVAS_SHOWN))) {
    if (Date.now() > end) throw new Error('the canvas never showed');
    await sleep(200);
  }
  await sleep(2000); // past the first frames
  await evaluate(START + '; return true;');
  await sleep(seconds * 1000);
  const [count, elapsed] = await evaluate(READ);
  return count / elapsed;
}

async function puppeteerBrowser(url) {
  const puppeteer = require('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmere-turns-'));
  const options = browser === 'chromium'
    ? { browser: 'chrome', executablePath: '/usr/bin/chromium',
      args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--proxy-server=http://127.0.0.1:9', '--proxy-bypass-list=<-loopback>;127.0.0.1'] }
    : { browser: 'firefox', executablePath: '/usr/bin/firefox-esr',
      extraPrefsFirefox: { 'network.proxy.type': 1, 'network.proxy.http': '127.0.0.1', 'network.proxy.http_port': 9,
        'network.proxy.ssl': '127.0.0.1', 'network.proxy.ssl_port': 9, 'network.proxy.no_proxies_on': '127.0.0.1' } };
  const b = await puppeteer.launch({ headless: true, userDataDir: profile, ...options });
  try {
    const page = await b.newPage();
    await page.setViewport({ width: 1000, height: 700 });
    await page.goto(url);
    await page.bringToFront();
    return await measure((body) => page.evaluate(`(() => { ${body} })()`));
  } finally {
    await b.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// WebDriver (classic) over HTTP, one JSON request at a time.
function webdriver(port, method, route, body) {
  return new Promise((resolve, reject) => {
    const data = body ? JSON.stringify(body) : '';
    const request = http.request({ host: '127.0.0.1', port, method, path: route,
      headers: { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(data) } }, (response) => {
      let text = '';
      response.on('data', (chunk) => (text += chunk));
      response.on('end', () => {
        const reply = JSON.parse(text || '{}');
        if (response.statusCode !== 200) reject(new Error(route + ': ' + text));
        else resolve(reply.value);
      });
    });
    request.on('error', reject);
    request.end(data);
  });
}

function miniBrowser() {
  for (const dir of fs.readdirSync('/usr/lib')) {
    const candidate = path.join('/usr/lib', dir, 'webkit2gtk-4.1', 'MiniBrowser');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no MiniBrowser (apt-get install webkit2gtk-driver)');
}

async function webkit(url) {
  const { spawn } = require('child_process');
  const port = 4444 + Math.floor(Math.random() * 1000);
  // WebKitGTK's DMA-BUF renderer crashes the web process on a machine without a GPU.
  const driver = spawn('WebKitWebDriver', ['--port=' + port],
    { stdio: 'ignore', env: { ...process.env, WEBKIT_DISABLE_DMABUF_RENDERER: '1' } });
  try {
    let session;
    for (let attempt = 0; !session; attempt++) {
      try {
        session = await webdriver(port, 'POST', '/session', { capabilities: { alwaysMatch: {
          'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation'] } } } });
      } catch (error) {
        if (attempt > 50) throw error;
        await sleep(200);
      }
    }
    const id = session.sessionId;
    try {
      await webdriver(port, 'POST', `/session/${id}/url`, { url });
      return await measure((body) => webdriver(port, 'POST', `/session/${id}/execute/sync`, { script: body, args: [] }));
    } finally {
      await webdriver(port, 'DELETE', `/session/${id}`).catch(() => {});
    }
  } finally {
    driver.kill();
  }
}

async function main() {
  const { server, url } = await serve(web);
  try {
    const rate = browser === 'webkit' ? await webkit(url + query) : await puppeteerBrowser(url + query);
    console.log(rate.toFixed(1));
  } finally {
    server.close();
  }
}

main().then(() => process.exit(0), (error) => {
  console.error(error && error.stack ? error.stack : error);
  process.exit(1);
});

// The page without a server or a network. In every browser: quillmere.html, the single file,
// opened from disk alone in a folder, asks the questions, draws the Linux pixels, answers its
// keys and a link's answers, and asks for nothing outside itself. In Chromium also the served
// page, from a sub-folder as a host may put it: installable (the DevTools protocol's own check),
// its manifest's start and scope its folder, its icons at their sizes; a newer build served
// after a visit takes over whole, never mixed with the old one; and with the server stopped the
// page starts and plays from its service worker alone.
//
// Usage: node offline_test.js WEB-FOLDER SCREENSHOT-TOOL WORK-FOLDER BROWSER
// BROWSER is chromium or firefox. The pictures, any mismatch and the copies of the page served
// are left in WORK-FOLDER/BROWSER.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { PNG } = require('pngjs');
const { Checks, References, Session, retry } = require('./harness.js');
const { serviceWorker } = require('../../tools/web/pack-page.js');

const [webDir, screenshotTool, workRoot, browserName] = process.argv.slice(2);
if (!browserName) {
  console.error('usage: node offline_test.js WEB-FOLDER SCREENSHOT-TOOL WORK-FOLDER BROWSER');
  process.exit(2);
}
const work = path.join(workRoot, browserName);

const WORLD = ['G=200', 'planetCount=12'];
const LINK = '?G=200&planets=12';
const FIRST_QUESTION = '请输入引力常数 G : ';
const STATUS = { x: 10, y: 8, w: 330, h: 18 }; // G, time speed, planet count
const ASTEROID = [150, 150, 150];
// Where the served page lives on its host.
const SUB_FOLDER = 'games/quillmere/';

const checks = new Checks();
const check = (name, judge) => checks.run(name, judge);
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

// Opens `url` in a new tab, noting every request and, where `served` (Chromium only), every
// response with the SHA-256 of its body, each load of a document starting a new entry of
// tab.loads.
async function visit(session, url, pictures, { served = false } = {}) {
  const tab = await session.blankTab(undefined, pictures);
  watch(tab, served);
  await tab.page.goto(url);
  await tab.focus();
  return tab;
}

function watch(tab, served) {
  tab.requests = [];
  tab.failed = [];
  tab.loads = [];
  tab.page.on('request', (request) => tab.requests.push(request.url()));
  tab.page.on('requestfailed', (request) => tab.failed.push(request.url()));
  if (!served) return;
  tab.page.on('response', (response) => {
    const request = response.request();
    if (request.resourceType() === 'document') tab.loads.push([]);
    if (tab.loads.length === 0) return;
    const seen = { url: response.url(), status: response.status(), fromWorker: response.fromServiceWorker(),
      type: response.headers()['content-type'] };
    seen.hash = response.buffer().then(sha256, () => null);
    tab.loads[tab.loads.length - 1].push(seen);
  });
}

// Waits for the first question, through any reloads the page makes on its own; true, or what the
// page showed.
function asksFirst(tab) {
  return retry(async () => {
    try {
      const text = await tab.dialogueText();
      return text === FIRST_QUESTION || 'the dialogue reads ' + JSON.stringify(text);
    } catch (error) {
      return 'the page was between loads: ' + error.message;
    }
  }, { seconds: 60, pause: 100 });
}

// Answers the questions as they are asked and waits for the canvas.
async function answered(tab) {
  const asked = await asksFirst(tab);
  if (asked !== true) return 'the first question was not asked: ' + asked;
  await tab.answer(['200', '12']);
  await tab.canvasUp(60);
  return true;
}

// The program plays: the initial system of the answers, paused, as Linux draws it (the Sun and
// the planets where they start, the status line, every text), and F launches an asteroid.
async function plays(tab, where) {
  await check('Enter and Escape: the initial system, the Sun and 12 planets, as Linux draws it' + where, () =>
    tab.tap('paused', ['Enter', 'Escape'], { hold: 400 }));
  await check('F launches an asteroid: 13 bodies on the status line' + where, async () => {
    const outcome = await tab.tap('asteroid', ['KeyF'], { region: STATUS });
    // The asteroid may have landed on the status line itself.
    return outcome === true || (await tab.count(STATUS, ASTEROID)) > 0 || outcome;
  });
}

// --- the single file, from disk ---------------------------------------------------------------
async function singleFile(session, pictures) {
  const alone = path.join(work, 'alone');
  fs.rmSync(alone, { recursive: true, force: true });
  fs.mkdirSync(alone, { recursive: true });
  fs.copyFileSync(path.join(webDir, 'quillmere.html'), path.join(alone, 'quillmere.html'));
  const file = pathToFileURL(path.join(alone, 'quillmere.html')).href;
  const where = ' (quillmere.html from disk)';

  const tab = await visit(session, file, pictures);
  const started = await check('the single file alone in a folder asks both questions and shows the canvas' + where,
    () => answered(tab));
  if (started) await plays(tab, where);
  await check('the tab shows the icon the file holds' + where, async () => {
    const icon = await tab.page.evaluate(() => document.getElementById('tab-icon').href);
    return icon.startsWith('data:image/png;base64,') || 'the tab\'s icon is ' + icon.slice(0, 40);
  });

  // One program at a time (a busy machine would hold keys down longer than they were): the first
  // tab closes once the next is open (closing a browser's last tab may end it).
  const link = await session.blankTab(undefined, pictures);
  watch(link, false);
  await tab.page.close();
  await link.page.goto(file + LINK);
  await link.focus();
  await check('a link\'s answers: ' + LINK + ' asks nothing and starts that system' + where, async () => {
    await link.canvasUp(60);
    const asked = await link.page.evaluate(() => !document.getElementById('answer-form').hidden);
    if (asked) return 'the answer field was shown';
    return link.tap('paused', ['Enter', 'Escape'], { hold: 400 });
  });

  await check('the single file asked for nothing outside itself' + where, () => {
    const outside = [...tab.requests, ...link.requests].filter((url) =>
      !url.startsWith(file) && !/^(data|blob|about):/.test(url));
    return outside.length === 0 || 'it asked for ' + [...new Set(outside)].join(', ');
  });
}

// --- the served page: installing, updating, offline ------------------------------------------
// The build a set of files belongs to, from the sets' hashes; null for a file both share.
function buildOf(seen, builds) {
  const file = new URL(seen.url).pathname.split('/' + SUB_FOLDER)[1] || 'index.html';
  const owners = builds.filter((b) => b.files[file] === seen.hash && !builds.every((o) => o.files[file] === seen.hash));
  return owners.length === 1 ? owners[0].label : null;
}

// The set a built sw.js keeps: { name, files }.
function setOf(folder) {
  const text = fs.readFileSync(path.join(folder, 'sw.js'), 'utf8');
  return JSON.parse(/const BUILD = (\{[\s\S]*?\n\});/.exec(text)[1]);
}

// Build B: build A with another page, script and program (a custom section added to the
// WebAssembly, which changes no code), and its service worker written by the build's own step.
function makeBuildB(folder) {
  const a = setOf(folder);
  const index = path.join(folder, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>', '<!-- build B -->\n<title>'));
  fs.appendFileSync(path.join(folder, 'quillmere.js'), '\n// build B\n');
  const name = Buffer.from('build-b');
  fs.appendFileSync(path.join(folder, 'quillmere.wasm'), Buffer.from([0, name.length + 1, name.length, ...name]));
  serviceWorker(folder, path.join(__dirname, '../../platform/web/sw.js'), a.name.replace(/-[0-9a-f]{16}$/, ''),
    Object.keys(a.files));
  return setOf(folder);
}

// Waits for this page's service worker to be active with its set kept; true, or what it is.
function workerActive(tab) {
  return retry(() => tab.page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const state = registration && registration.active && registration.active.state;
    return state === 'activated' || 'the service worker is ' + (state || 'not there');
  }), { seconds: 30, pause: 200 });
}

async function served(session, pictures) {
  const root = path.join(work, 'host');
  const site = path.join(root, SUB_FOLDER);
  fs.rmSync(root, { recursive: true, force: true });
  fs.cpSync(webDir, site, { recursive: true });
  const url = session.url + SUB_FOLDER;
  const where = ' (served from /' + SUB_FOLDER + ')';
  const a = { label: 'A', ...setOf(site) };

  const tab = await visit(session, url, pictures, { served: true });
  const installed = await check('the first visit installs the service worker' + where, () => workerActive(tab));

  if (!installed) return;

  // --- a newer build served ------------------------------------------------------------------
  // Reloads needed: one that runs A from A's set while B's worker fetches and keeps B's, and one
  // that hands over to B before anything of A's program loads, which the page follows with one
  // reload of its own.
  const b = { label: 'B', ...makeBuildB(site) };
  const builds = [a, b];
  const labelsOf = async (load) => {
    const labels = new Set(await Promise.all(load.map(async (s) => buildOf({ ...s, hash: await s.hash }, builds))));
    labels.delete(null);
    return [...labels].sort().join('+');
  };
  await tab.page.reload();
  await check('build B served: the next start runs build A whole, while B\'s worker keeps B\'s files in a set of its own' + where, async () => {
    const asked = await asksFirst(tab);
    if (asked !== true) return 'build A did not start: ' + asked;
    const waiting = await retry(() => tab.page.evaluate(async () =>
      !!(await navigator.serviceWorker.getRegistration()).waiting || 'no worker waits'), { seconds: 30, pause: 200 });
    if (waiting !== true) return 'build B is not waiting: ' + waiting;
    const started = await labelsOf(tab.loads[tab.loads.length - 1]);
    if (started !== 'A') return 'the start loaded files of build ' + started;
    // Each set's index.html, by its hash: A's must be untouched beside B's.
    const sets = await tab.page.evaluate(async () => {
      const hex = (buffer) => Array.from(new Uint8Array(buffer), (x) => x.toString(16).padStart(2, '0')).join('');
      const found = [];
      for (const name of await caches.keys()) {
        const index = await (await caches.open(name)).match(new URL('index.html', location.href).href);
        found.push(index ? hex(await crypto.subtle.digest('SHA-256', await index.arrayBuffer())) : 'no index.html');
      }
      return found;
    });
    const named = sets.map((h) => builds.find((x) => x.files['index.html'] === h)?.label || h).sort();
    return named.join(', ') === 'A, B' || 'the cached sets hold the index.html of ' + named.join(', ') + ', not A, B';
  });
  // The page asks B's worker to take over before it loads any program, and follows with one
  // reload of its own. Chromium lets the worker take over only once the old one has nothing under
  // way, which the browser's own fetches for the page may delay: until then the page starts again
  // by itself every 5 s (at most four times, then it runs A). B must run within three reloads.
  let reloads = 0;
  await check('build B runs, whole, after at most three reloads' + where, async () => {
    let last = '';
    let asked;
    while (reloads < 3 && last !== 'B') {
      const before = tab.loads.length;
      await tab.page.reload();
      reloads++;
      asked = await asksFirst(tab);
      last = await labelsOf(tab.loads[tab.loads.length - 1]);
      if (tab.loads.length - before > 1) console.log('      (the page started again by itself after reload ' + reloads + ')');
    }
    console.log('      (build B ran after ' + reloads + ' reload' + (reloads === 1 ? '' : 's') + ' once it waited)');
    return (asked === true && last === 'B') || 'build B did not start: ' + asked + ', the last start loaded ' + (last || 'no build');
  });
  await check('no start at any point loaded files of two builds' + where, async () => {
    for (const load of tab.loads) {
      const labels = await labelsOf(load);
      if (labels.includes('+')) {
        const files = await Promise.all(load.map(async (s) => path.basename(new URL(s.url).pathname) + ' (' +
          (buildOf({ ...s, hash: await s.hash }, builds) || 'either') + ')'));
        return 'a start loaded ' + files.join(', ');
      }
    }
    return true;
  });

  // --- installing: Chromium's own check, after the update (while it runs it keeps the service
  // worker busy, and so a newer one waiting) -----------------------------------------------------
  const cdp = await tab.page.createCDPSession();
  await check('Chromium finds the page installable: no installability error' + where, async () => {
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    return installabilityErrors.length === 0 || JSON.stringify(installabilityErrors);
  });
  await check('the manifest\'s start, scope and id are the page\'s folder, as is the worker\'s scope' + where, async () => {
    const { url: manifestUrl, data, errors } = await cdp.send('Page.getAppManifest');
    if (!data) return 'no manifest: ' + JSON.stringify(errors);
    const manifest = JSON.parse(data);
    const scope = await tab.page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).scope);
    const got = {
      start: new URL(manifest.start_url, manifestUrl).href, scope: new URL(manifest.scope, manifestUrl).href,
      id: new URL(manifest.id, manifestUrl).href, worker: scope,
    };
    return Object.values(got).every((u) => u === url) || JSON.stringify(got) + ' for a page at ' + url;
  });
  await check('the manifest names Quillmere on black, standalone, with icons at their sizes: 192, 512 and a maskable one', () => {
    const manifest = JSON.parse(fs.readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
    const wrong = [];
    if (manifest.name !== 'Quillmere') wrong.push('name ' + manifest.name);
    if (manifest.background_color !== '#000000' || manifest.theme_color !== '#000000') wrong.push('colours');
    if (manifest.display !== 'standalone') wrong.push('display ' + manifest.display);
    for (const icon of manifest.icons) {
      const png = PNG.sync.read(fs.readFileSync(path.join(site, icon.src)));
      if (icon.sizes !== png.width + 'x' + png.height) wrong.push(icon.src + ' is ' + png.width + 'x' + png.height + ', not ' + icon.sizes);
    }
    const has = (size, purpose) => manifest.icons.some((i) => i.sizes === size && (i.purpose || 'any').split(' ').includes(purpose));
    for (const [size, purpose] of [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']]) {
      if (!has(size, purpose)) wrong.push('no ' + purpose + ' icon of ' + size);
    }
    return wrong.length === 0 || wrong.join('; ');
  });

  // --- offline -------------------------------------------------------------------------------
  session.server.close();
  session.server.closeAllConnections();
  const offline = await visit(session, url, pictures, { served: true });
  const startedOffline = await check('with the server stopped the page starts: the questions, then the canvas' + where,
    () => answered(offline));
  if (startedOffline) await plays(offline, ' (offline)');
  await check('offline, every file came from the service worker, the program as application/wasm' + where, () => {
    const load = offline.loads[offline.loads.length - 1];
    const names = load.map((s) => path.basename(new URL(s.url).pathname) || '(folder)');
    const wrong = load.filter((s) => !s.fromWorker || s.status !== 200).map((s) => s.url + ' ' + s.status);
    wrong.push(...offline.failed.map((u) => u + ' failed'));
    const wasm = load.find((s) => s.url.endsWith('.wasm'));
    if (!wasm || wasm.type !== 'application/wasm') wrong.push('quillmere.wasm as ' + (wasm && wasm.type));
    return wrong.length === 0 || wrong.join('; ') + ' (loaded: ' + names.join(', ') + ')';
  });
  const link = await visit(session, url + LINK, pictures);
  await check('offline, a link\'s answers start that system: ' + LINK + where, async () => {
    await link.canvasUp(60);
    return link.tap('paused', ['Enter', 'Escape'], { hold: 400 });
  });
}

async function main() {
  const pictures = new References(screenshotTool, work, WORLD);
  pictures.render('paused', 'paused=1');
  pictures.render('asteroid', 'paused=1', 'asteroids=1');

  const host = path.join(work, 'host');
  fs.mkdirSync(host, { recursive: true });
  const session = await Session.start(browserName, { web: host });
  const tabs = [];
  const blankTab = session.blankTab.bind(session);
  session.blankTab = async (...args) => {
    const tab = await blankTab(...args);
    tabs.push(tab);
    return tab;
  };
  try {
    await singleFile(session, pictures);
    if (browserName === 'chromium') await served(session, pictures);
    await check('the browser reached nothing but the page\'s server on 127.0.0.1', () => {
      const outside = session.reachedOutside();
      return outside.length === 0 || 'it tried ' + outside.join(', ');
    });
  } finally {
    await session.close();
  }
  return tabs;
}

checks.exitWith(main);

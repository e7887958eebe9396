// The page's service worker: it keeps one build's files in a cache of their own, so that every
// start after the first needs no network, and passes to a newer build only as a whole.
//
// The build writes BUILD below: the files the page loads, each with the SHA-256 of its bytes,
// and the name of the set, which ends in a hash over them (tools/web/pack-page.js): two builds
// of one version are two sets, and a new build always brings a new worker. A new worker fetches
// its files, takes each only if its hash is the one the build wrote (a host halfway through an
// upload fails the check, and the browser tries again at a later visit), and then waits. The
// page that finds it waiting (index.html) asks it to take over before it loads anything of its
// program, and starts again from the new set; until then the old worker serves the old set,
// untouched, so a page never runs a new script with an old program.
'use strict';

// { name, files: { 'index.html': '<SHA-256 in hex>', ... } }, the names relative to this file.
const BUILD = @QUILLMERE_WEB_BUILD@;

// Where the page lives is part of the name: two copies of the page on one host keep apart.
const SCOPE = self.registration.scope;
const PREFIX = 'quillmere ' + SCOPE + ' ';
const CACHE = PREFIX + BUILD.name;

// Each file is kept with the type its name gives it, whatever the host sent (the program's .wasm
// compiles while it streams in only as application/wasm), and its length, which the page's
// loading line counts against.
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.ttf': 'font/ttf',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.webmanifest': 'application/manifest+json',
};
const typeOf = (file) => TYPES[file.slice(file.lastIndexOf('.'))] || 'application/octet-stream';
const urlOf = (file) => new URL(file, self.location).href;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The whole set, or nothing: every file is fetched and checked before the first is kept.
async function keepSet() {
  const files = await Promise.all(Object.entries(BUILD.files).map(async ([file, sha256]) => {
    // Past the browser's HTTP cache, which may hold the build before.
    const response = await fetch(urlOf(file), { cache: 'no-cache' });
    if (!response.ok) throw new Error(file + ': ' + response.status + ' ' + response.statusText);
    const bytes = await response.arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== sha256) {
      throw new Error(file + ' is not the file of build ' + BUILD.name);
    }
    return { file, bytes };
  }));
  const cache = await caches.open(CACHE);
  try {
    for (const { file, bytes } of files) {
      // Server-Timing tells a page which set it came from (index.html checks it).
      const headers = { 'Content-Type': typeOf(file), 'Content-Length': String(bytes.byteLength),
        'Server-Timing': 'quillmere;desc="' + BUILD.name + '"' };
      await cache.put(urlOf(file), new Response(bytes, { headers }));
    }
  } catch (error) {
    await caches.delete(CACHE);
    throw error;
  }
}

self.addEventListener('install', (event) => event.waitUntil(keepSet()));

// Once this set serves, the sets of earlier builds of this page go.
self.addEventListener('activate', (event) => event.waitUntil((async () => {
  for (const name of await caches.keys()) {
    if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
  }
})()));

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') event.waitUntil(self.skipWaiting());
});

// The set's files from the set, the page's folder as its index.html, a link's answers
// (index.html?G=200) with them; anything else (the licences, the single file) from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(SCOPE)) return;
  let file = decodeURIComponent(new URL(request.url).pathname.slice(new URL(SCOPE).pathname.length));
  // Which set this worker serves, for a page to compare with the set it came from.
  if (file === 'quillmere-set') {
    event.respondWith(new Response(BUILD.name, { headers: { 'Content-Type': 'text/plain' } }));
    return;
  }
  if (file === '' && request.mode === 'navigate') file = 'index.html';
  if (!Object.prototype.hasOwnProperty.call(BUILD.files, file)) return;
  event.respondWith((async () => {
    const kept = await caches.match(urlOf(file), { cacheName: CACHE });
    return kept || fetch(request);
  })());
});

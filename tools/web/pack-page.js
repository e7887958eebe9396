// The two files of the page that are made from the others once they are built
// (cmake/web-page.cmake runs this with the node Emscripten runs on):
//
//   node pack-page.js service-worker FOLDER TEMPLATE PREFIX FILE...
//     FOLDER/sw.js from TEMPLATE, its @QUILLMERE_WEB_BUILD@ replaced by the set it keeps: each
//     FILE (relative to FOLDER) with the SHA-256 of its bytes, and the set's name, PREFIX and the
//     first 16 hex digits of a SHA-256 over those names and hashes.
//
//   node pack-page.js single-file FOLDER PROGRAM OUTPUT
//     OUTPUT, one file that runs from disk, made from FOLDER/index.html by rules that know no
//     file by name: each <script src="F"></script> becomes a <script> holding F; each
//     <link href="F"> becomes a data: URL, except the manifest's, which goes (a page opened from
//     disk cannot be installed); and PROGRAM (the program built with its WebAssembly and font
//     inside) goes in as the data block #quillmere-program, which index.html runs in place of
//     fetching quillmere.js.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.css': 'text/css',
  '.ttf': 'font/ttf',
};

function fail(message) {
  throw new Error(message);
}

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

function serviceWorker(folder, template, prefix, files) {
  const hashes = {};
  for (const file of files) {
    const where = path.join(folder, file);
    if (!fs.existsSync(where)) fail('the page has no ' + file + ' for the service worker to keep');
    hashes[file] = sha256(fs.readFileSync(where));
  }
  const set = Object.entries(hashes).map(([file, hash]) => file + ' ' + hash + '\n').join('');
  const build = { name: prefix + '-' + sha256(set).slice(0, 16), files: hashes };
  const text = fs.readFileSync(template, 'utf8');
  if (!text.includes('@QUILLMERE_WEB_BUILD@')) fail(template + ' has no @QUILLMERE_WEB_BUILD@');
  fs.writeFileSync(path.join(folder, 'sw.js'), text.replace('@QUILLMERE_WEB_BUILD@', JSON.stringify(build, null, 2)));
}

// The text of a script, as it may stand between <script> and </script>: the HTML parser would end
// the element at a "</script" inside it, or change how it reads after a "<!--".
function inlineScript(text, name) {
  if (/<\/script|<!--/i.test(text)) fail(name + ' holds "</script" or "<!--" and cannot be put inside the page');
  return text;
}

// A file beside index.html, named as a page names it; only relative names are beside it.
function local(folder, name) {
  if (/^[a-z][a-z0-9+.-]*:|^\/\//i.test(name)) return null;
  const where = path.join(folder, decodeURI(name.replace(/[?#].*/, '')));
  if (!fs.existsSync(where)) fail('index.html refers to ' + name + ', which is not in ' + folder);
  return where;
}

function singleFile(folder, program, output) {
  let page = fs.readFileSync(path.join(folder, 'index.html'), 'utf8');
  page = page.replace(/<script\b([^>]*?)\ssrc="([^"]+)"([^>]*)><\/script>/g, (whole, before, name, after) => {
    const where = local(folder, name);
    if (!where) fail('index.html loads a script from elsewhere: ' + name);
    return '<script' + before + after + '>' + inlineScript(fs.readFileSync(where, 'utf8'), name) + '</script>';
  });
  page = page.replace(/<link\b[^>]*>/g, (link) => {
    const href = /\shref="([^"]+)"/.exec(link);
    if (!href) return link;
    const where = local(folder, href[1]);
    if (!where) return link;
    if (/\srel="manifest"/.test(link)) return '';
    const type = TYPES[path.extname(where).toLowerCase()];
    if (!type) fail('index.html links ' + href[1] + ', of a type this script cannot put inside it');
    return link.replace(href[0], ' href="data:' + type + ';base64,' + fs.readFileSync(where).toString('base64') + '"');
  });
  if (/\s(src|href)="(?![a-z][a-z0-9+.-]*:|#)[^"]+"/i.test(page)) {
    fail('index.html still refers to a file beside it: ' + /\s(src|href)="(?![a-z][a-z0-9+.-]*:|#)[^"]+"/i.exec(page)[0]);
  }
  const block = '<script type="text/plain" id="quillmere-program">' +
    inlineScript(fs.readFileSync(program, 'utf8'), path.basename(program)) + '</script>\n';
  if (!page.includes('</head>')) fail('index.html has no </head>');
  page = page.replace('</head>', () => block + '</head>');
  fs.writeFileSync(output, page);
}

module.exports = { serviceWorker, singleFile };

if (require.main === module) {
  const [command, ...args] = process.argv.slice(2);
  try {
    if (command === 'service-worker' && args.length >= 4) {
      serviceWorker(args[0], args[1], args[2], args.slice(3));
    } else if (command === 'single-file' && args.length === 3) {
      singleFile(...args);
    } else {
      fail('usage: pack-page.js service-worker FOLDER TEMPLATE PREFIX FILE... | single-file FOLDER PROGRAM OUTPUT');
    }
  } catch (error) {
    console.error('pack-page.js: ' + error.message);
    process.exit(1);
  }
}

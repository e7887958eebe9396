// The browser tests' pictures: the screen's geometry the scripts share, the pixel tools (the same
// code in node and in the page), and the Linux program's headless pictures (quillmere-screenshot)
// the canvas is compared with.
'use strict';

const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { PNG } = require('pngjs');

// --- the screen ---------------------------------------------------------------------------------
// The canvas, and where the things the checks look for are on it (canvas pixels; a region is
// { x, y, w, h }).
const WIDTH = 800;
const HEIGHT = 600;
const SCREEN = {
  SUN: [255, 255, 85],
  RED: [200, 50, 50], // the first planet and its trail
  BLUE: [50, 50, 200], // the third planet
  SCENE: { x: 0, y: 0, w: 680, h: 600 }, // the surface left of the minimap
  BANNER: { x: 10, y: 90, w: 90, h: 14 }, // the pause banner's line
  STATUS: { x: 10, y: 8, w: 330, h: 18 }, // G, time speed, planet count
  // Away from the Sun and the planets, at an odd point, so that a cursor off by a pixel shows.
  BLACK_HOLE: { x: 253, y: 427 },
};

// --- pixels -------------------------------------------------------------------------------------
// The pixel tools, self-contained so that the page gets the same code (installed from this
// source) as the test: the page compares its canvas there, and a poll moves a number across, not
// a frame. Pictures are RGBA bytes, `width` pixels a row.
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
    // A picture as the test hands it over: its RGBA bytes deflated (zlib), in base64. Mostly
    // black, a picture deflates to a hundredth of its size, and the browser inflates it itself.
    async setReference(name, base64) {
      const text = atob(base64);
      const packed = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) packed[i] = text.charCodeAt(i);
      const inflated = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate'));
      refs[name] = new Uint8ClampedArray(await new Response(inflated).arrayBuffer());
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

// The tool's bytes, hashed once per process: a rebuilt tool may draw other pictures.
const toolHashes = new Map();
function toolHash(tool) {
  if (!toolHashes.has(tool)) {
    toolHashes.set(tool, crypto.createHash('sha256').update(fs.readFileSync(tool)).digest('hex').slice(0, 16));
  }
  return toolHashes.get(tool);
}

// --- reference pictures -------------------------------------------------------------------------
// The Linux program's headless pictures of given states of one world, kept in `work` as
// expected-NAME.png (a run starts by clearing those and any mismatch of the run before).
//
// Every picture is drawn once per build of the tool: where QUILLMERE_PICTURE_CACHE names a folder
// (browser_test.sh names one in its work folder, shared by every script and engine), a picture is
// kept there under the hash of the tool's bytes and the settings it was drawn with, and taken from
// there by any later run that asks for the same. A rebuilt tool starts a folder of its own.
class References {
  constructor(screenshotTool, work, world, cache = process.env.QUILLMERE_PICTURE_CACHE || null) {
    this.tool = screenshotTool;
    this.work = work;
    this.world = world;
    this.cache = cache && path.join(cache, toolHash(screenshotTool));
    this.pictures = new Map(); // name -> RGBA bytes
    this.mismatches = 0;
    fs.mkdirSync(work, { recursive: true });
    for (const file of fs.readdirSync(work)) {
      if (file.startsWith('mismatch-') || file.startsWith('expected-')) fs.rmSync(path.join(work, file));
    }
    if (this.cache) {
      fs.mkdirSync(this.cache, { recursive: true });
      // The pictures of earlier builds of the tool go.
      for (const other of fs.readdirSync(cache)) {
        if (other !== path.basename(this.cache)) fs.rmSync(path.join(cache, other), { recursive: true, force: true });
      }
    }
  }

  // Draws the world with the settings (`paused=1`, `mapScale=0.1` ...) as picture `name`.
  render(name, ...settings) {
    const file = path.join(this.work, 'expected-' + name + '.png');
    const args = [...this.world, ...settings];
    const draw = (into) => execFileSync(this.tool, [into, ...args], { stdio: ['ignore', 'ignore', 'inherit'] });
    if (this.cache) {
      const kept = path.join(this.cache, crypto.createHash('sha256').update(JSON.stringify(args)).digest('hex') + '.png');
      if (!fs.existsSync(kept)) {
        // Drawn under a name of this process's own and then renamed: a test beside this one that
        // asks for the same picture reads it whole or not at all.
        const drawing = kept + '.' + process.pid + '.png';
        draw(drawing);
        fs.renameSync(drawing, kept);
      }
      fs.copyFileSync(kept, file);
    } else {
      draw(file);
    }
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

module.exports = { WIDTH, HEIGHT, SCREEN, pixelTools, pageSide, writePng, References, scan, differs, hasColour };

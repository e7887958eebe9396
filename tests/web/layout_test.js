// The page's layout (platform/web/layout.js) over the viewports of phones, folded phones and
// tablets in both orientations, as plain code under node: no two controls overlap, none lies
// outside the viewport or over the canvas, the cells stay finger-sized, the frame's texts and the
// canvas keep clear of each other, and a phone turned sideways shows the canvas no smaller.
//
// Usage: node layout_test.js
'use strict';

const path = require('path');
const L = require(path.join(__dirname, '..', '..', 'platform', 'web', 'layout.js'));

// The status lines as page text: five lines of 14 CSS pixels, seven where the longest wraps.
const statusHeight = (width) => (width < 330 ? 7 : 5) * 14 + 4;

const VIEWPORTS = [
  [280, 480], [280, 653], [320, 568], [360, 640], [375, 667], [390, 844], [414, 896], [430, 932],
  [600, 960], [744, 1133], [768, 1024], [820, 1180], [1024, 1366],
  [1280, 720], [1366, 768], [1920, 1080], [800, 600], [2560, 1440],
];

let failures = 0;
function fail(what) {
  failures++;
  console.log('FAIL ' + what);
}
const show = (r) => `${r.left},${r.top} ${r.width}x${r.height}`;

for (const [w, h] of VIEWPORTS) {
  for (const [vw, vh] of w === h ? [[w, h]] : [[w, h], [h, w]]) {
    for (const controls of [true, false]) {
      const where = `${vw}x${vh}${controls ? '' : ' without controls'}`;
      const a = L.layout(vw, vh, controls, statusHeight);
      if (!(a.canvas.width > 0)) {
        fail(`${where}: no canvas`);
        continue;
      }
      const boxes = Object.entries(L.controlBoxes(a));
      if (controls && boxes.length !== L.CONTROLS.length + 1) fail(`${where}: ${boxes.length} controls placed`);
      if (controls && a.cell < L.SIZES.cellSmallest) fail(`${where}: cells of ${a.cell} px`);
      for (const [code, box] of boxes) {
        if (!L.inside(box, vw, vh)) fail(`${where}: ${code} at ${show(box)} outside the viewport`);
        if (L.overlaps(box, a.canvas)) fail(`${where}: ${code} over the canvas`);
        // The status lines never cover a control; a sheet may, but never the lower groups,
        // where the commands (E, Q, Esc) and the switch are.
        if (a.status && L.overlaps(box, a.status)) fail(`${where}: the status lines over ${code}`);
        const group = L.CONTROLS.find((c) => c.code === code);
        const lower = !group || group.group === 'commands' || group.group === 'menu';
        if (a.sheet && lower && L.overlaps(box, a.sheet)) fail(`${where}: the sheet over ${code}`);
      }
      for (let i = 0; i < boxes.length; i++) {
        for (let j = i + 1; j < boxes.length; j++) {
          if (L.overlaps(boxes[i][1], boxes[j][1])) fail(`${where}: ${boxes[i][0]} over ${boxes[j][0]}`);
        }
      }
      if (!L.inside(a.canvas, vw, vh)) fail(`${where}: the canvas at ${show(a.canvas)} outside the viewport`);
      // The texts are page text exactly when the canvas shows smaller than its own size.
      if (a.mirror !== a.canvas.width < L.WIDTH) fail(`${where}: texts mirrored ${a.mirror} at ${a.canvas.width} px`);
      for (const [name, r] of [['status lines', a.status], ['sheet', a.sheet]]) {
        if (!r) continue;
        if (!L.inside(r, vw, vh)) fail(`${where}: the ${name} at ${show(r)} outside the viewport`);
        if (L.overlaps(r, a.canvas)) fail(`${where}: the ${name} over the canvas`);
      }
      if (a.status && a.status.height < statusHeight(a.status.width)) fail(`${where}: the status lines cut short`);
      // Where the texts are mirrored, the menu's and the manual's have a sheet a finger can use.
      if (a.mirror && !(a.sheet && a.sheet.width >= L.SHEET_SMALLEST && a.sheet.height >= L.SHEET_SMALLEST)) {
        fail(`${where}: a sheet of ${a.sheet ? show(a.sheet) : 'nothing'}`);
      }
    }
  }
}

// A phone turned sideways: the canvas is at least as large as upright. A folded phone's 280 px
// are too low for the canvas, its texts and the controls, and are left out.
for (const [w, h] of [[320, 568], [360, 640], [375, 667], [390, 844], [414, 896], [430, 932]]) {
  const upright = L.layout(w, h, true, statusHeight).canvas.width;
  const sideways = L.layout(h, w, true, statusHeight).canvas.width;
  if (sideways < upright) fail(`${w}x${h}: ${sideways} px wide sideways, ${upright} upright`);
}

console.log(failures === 0 ? 'passed' : `failed: ${failures}`);
process.exit(failures === 0 ? 0 : 1);

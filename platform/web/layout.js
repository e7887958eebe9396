// Where the page puts the canvas, the on-screen controls and the frame's texts: a plain function
// of the viewport's size, whether the controls are shown and how tall the status lines are at a
// width. Nothing here touches the page, so the same code runs under node (tests/web/
// layout_test.js) and in the browser, where shell.js applies what it computes.
//
// The canvas is as large as the rest leaves room for: centred at a whole multiple of its size
// where that fits; shrunk on a small screen, with the controls beside it (landscape) or under it
// (portrait), the cells from 48 CSS pixels down to 40 where that gives a larger canvas; and,
// once it shows smaller than its own 800 x 600, the texts of the frame as page text under it
// (the status lines), with a sheet for the menu's or the manual's texts while one is open.
'use strict';
(function (root) {
  const WIDTH = 800; // the canvas's pixels, which never change; only its size on the screen does
  const HEIGHT = 600;

  // Sizes in CSS pixels, written here once: the page's CSS takes them from the layout.
  const SIZES = {
    cellLargest: 48, // a cell is large enough for a finger
    cellSmallest: 40,
    title: 18, // a group's title line
    groupGap: 10, // between the groups of a panel
    toggle: { width: 96, height: 44 }, // the switch, where it stands on its own
    sheetLeast: 160, // a sheet lower than this covers the upper groups of the controls instead
  };
  const TOGGLE_MARGIN = 4; // the switch alone, from the viewport's edges
  const SHEET_SMALLEST = 120; // a sheet smaller than this either way is not shown
  // Narrow cells sit closer together.
  const spacing = (cell) => (cell >= 44 ? { gap: 6, margin: 8 } : { gap: 4, margin: 6 });

  // The groups of controls, each a grid of cells, and the two panels they are stacked in: beside
  // the canvas (left and right) on a wide screen, under it on a tall one. The upper group of each
  // panel may lie under a sheet; the lower ones (the commands, the menu's keys and the switch)
  // never do.
  const GROUPS = [
    { id: 'time', title: '时间流速 ↑↓ · 缩放 ←→', panel: 0, rows: 3, columns: 3 },
    { id: 'commands', title: '命令', panel: 0, rows: 2, columns: 3 },
    { id: 'pan', title: '移动', panel: 1, rows: 3, columns: 3 },
    // These act only while the menu is open; they are dimmed while it is closed.
    { id: 'menu', title: '菜单中', panel: 1, rows: 2, columns: 3, dimmed: true },
  ];

  // One control per key the program reads: its KeyboardEvent.code, the symbol on it, the word
  // the program's own help gives the key (if any), its group and its cell there. The menu's S is
  // W A S D's S.
  const CONTROLS = [
    { code: 'ArrowUp', symbol: '↑', word: '', group: 'time', row: 0, column: 1 },
    { code: 'ArrowLeft', symbol: '←', word: '', group: 'time', row: 1, column: 0 },
    { code: 'ArrowRight', symbol: '→', word: '', group: 'time', row: 1, column: 2 },
    { code: 'ArrowDown', symbol: '↓', word: '', group: 'time', row: 2, column: 1 },
    { code: 'ShiftRight', symbol: '⇧', word: '右Shift', group: 'time', row: 2, column: 0 },
    { code: 'Escape', symbol: 'Esc', word: '暂停', group: 'commands', row: 0, column: 0 },
    { code: 'Enter', symbol: 'Enter', word: '重开', group: 'commands', row: 0, column: 1 },
    { code: 'Space', symbol: 'Space', word: '清除轨迹', group: 'commands', row: 0, column: 2 },
    { code: 'KeyF', symbol: 'F', word: '小行星', group: 'commands', row: 1, column: 0 },
    { code: 'KeyE', symbol: 'E', word: '菜单', group: 'commands', row: 1, column: 1 },
    { code: 'KeyQ', symbol: 'Q', word: '手册', group: 'commands', row: 1, column: 2 },
    { code: 'KeyW', symbol: 'W', word: '', group: 'pan', row: 0, column: 1 },
    { code: 'KeyA', symbol: 'A', word: '', group: 'pan', row: 1, column: 0 },
    { code: 'KeyM', symbol: 'M', word: '回太阳', group: 'pan', row: 1, column: 1 },
    { code: 'KeyD', symbol: 'D', word: '', group: 'pan', row: 1, column: 2 },
    { code: 'KeyS', symbol: 'S', word: '', group: 'pan', row: 2, column: 1 },
    { code: 'KeyB', symbol: 'B', word: '放置黑洞', group: 'menu', row: 0, column: 0 },
    { code: 'KeyN', symbol: 'N', word: '清除黑洞', group: 'menu', row: 0, column: 1 },
    { code: 'KeyX', symbol: 'X', word: '减小太阳', group: 'menu', row: 0, column: 2 },
    { code: 'KeyR', symbol: 'R', word: '重置轨道', group: 'menu', row: 1, column: 0 },
  ];
  // The switch that shows or hides the controls, in a free cell of the menu's group.
  const TOGGLE_CELL = { group: 'menu', row: 1, column: 2 };

  const rect = (left, top, width, height) => ({ left, top, width, height });
  const overlaps = (a, b) =>
    a.left < b.left + b.width && b.left < a.left + a.width &&
    a.top < b.top + b.height && b.top < a.top + a.height;
  const inside = (a, vw, vh) =>
    a.left >= 0 && a.top >= 0 && a.left + a.width <= vw && a.top + a.height <= vh;

  // A panel's size and each of its groups' top in it, at a cell size.
  function panelShape(index, cell, gap) {
    let width = 0;
    let height = 0;
    const groupTops = {};
    let lowerTop = 0; // where its last group begins
    for (const g of GROUPS.filter((g) => g.panel === index)) {
      if (height > 0) height += SIZES.groupGap;
      groupTops[g.id] = height;
      lowerTop = height;
      width = Math.max(width, g.columns * cell + (g.columns - 1) * gap);
      height += SIZES.title + g.rows * cell + (g.rows - 1) * gap;
    }
    return { width, height, groupTops, lowerTop };
  }

  // The canvas's scale in a box of w x h CSS pixels: the largest whole number when that is 2 or
  // more, 1 when the canvas fits at its own size, and below 1 just what fits.
  function scaleIn(w, h) {
    const s = Math.min(w / WIDTH, h / HEIGHT);
    if (s >= 2) return Math.floor(s);
    if (s >= 1) return 1;
    return s;
  }

  // One way of placing everything, or null where it does not fit.
  function arrange(vw, vh, arrangement, cell, mirror, statusHeight) {
    const { gap, margin } = cell ? spacing(cell) : spacing(SIZES.cellLargest);
    const shapes = cell ? [panelShape(0, cell, gap), panelShape(1, cell, gap)] : [];
    const pw = cell ? Math.max(shapes[0].width, shapes[1].width) : 0;
    const ph = cell ? Math.max(shapes[0].height, shapes[1].height) : 0;

    let columnWidth = vw; // where the canvas and the status lines go
    let canvasHeight = vh;
    if (arrangement === 'under') {
      if (2 * pw + 3 * margin > vw) return null;
      canvasHeight = vh - ph - 2 * margin;
    } else if (arrangement === 'beside') {
      columnWidth = vw - 2 * pw - 4 * margin;
      if (ph + 2 * margin > vh) return null;
      canvasHeight = vh - 2 * margin;
    }
    // With the texts under it, the canvas stands at the top: the margin above goes to them.
    const free = canvasHeight - (arrangement === 'beside' ? 0 : margin);
    const fit = (sh) => {
      const scale = mirror
        ? Math.min(columnWidth / WIDTH, (free - sh) / HEIGHT, 1)
        : scaleIn(columnWidth, canvasHeight);
      return { sh, scale, cw: Math.floor(WIDTH * scale), ch: Math.floor(HEIGHT * scale) };
    };
    let f = fit(mirror ? statusHeight(columnWidth - 2 * margin) : 0);
    // Beside the controls the status lines are as wide as the canvas, so they may wrap more.
    if (mirror && arrangement === 'beside' && statusHeight(f.cw) > f.sh) f = fit(statusHeight(f.cw));
    if (columnWidth <= 0 || f.scale <= 0) return null;
    const { sh, scale, cw, ch } = f;
    if (mirror !== scale < 1) return null; // the texts are mirrored exactly when they are small

    const out = {
      arrangement, scale, cell, gap, margin, mirror,
      canvas: null, panels: [], status: null, sheet: null, toggle: null,
    };
    const panelAt = (i, left, top) => ({
      ...rect(left, top, shapes[i].width, shapes[i].height),
      groupTops: shapes[i].groupTops,
      lowerTop: shapes[i].lowerTop,
    });
    if (arrangement === 'beside') {
      const left = Math.floor((vw - (2 * pw + 2 * margin + cw)) / 2);
      const canvasLeft = left + pw + margin;
      const top = mirror ? 0 : Math.floor((vh - ch) / 2);
      out.canvas = rect(canvasLeft, top, cw, ch);
      out.panels = [
        panelAt(0, left, Math.floor((vh - shapes[0].height) / 2)),
        panelAt(1, canvasLeft + cw + margin, Math.floor((vh - shapes[1].height) / 2)),
      ];
      if (mirror) {
        const columnLeft = left + pw + margin;
        out.status = rect(columnLeft, top + ch + margin, cw, sh);
        // The sheet covers the left panel's upper group and the margin beside it.
        const p = out.panels[0];
        out.sheet = rect(margin, margin, canvasLeft - 2 * margin, p.top + p.lowerTop - 2 * margin);
      }
    } else {
      const block = ch + (cell ? margin + ph : 0) + (mirror ? margin + sh : 0);
      const top = mirror ? 0 : Math.max(0, Math.floor((vh - block) / 2));
      out.canvas = rect(Math.floor((vw - cw) / 2), top, cw, ch);
      let below = top + ch + margin;
      if (mirror) {
        out.status = rect(margin, below, vw - 2 * margin, sh);
        below += sh + margin;
      }
      const panelsTop = mirror && cell ? vh - margin - ph : below;
      if (cell) {
        out.panels = [panelAt(0, margin, panelsTop), panelAt(1, vw - margin - shapes[1].width, panelsTop)];
      }
      if (mirror && cell) {
        let bottom = panelsTop - margin;
        if (bottom - below < SIZES.sheetLeast) {
          bottom = panelsTop + Math.min(shapes[0].lowerTop, shapes[1].lowerTop) - margin;
        }
        out.sheet = rect(margin, below, vw - 2 * margin, Math.max(0, bottom - below));
      } else if (mirror) {
        // Under the status lines, clear of the switch's corner, or beside the canvas, whichever
        // is larger.
        // On a wide screen the canvas moves to the left to leave the sheet one side above the
        // status lines.
        const corner = 2 * TOGGLE_MARGIN + SIZES.toggle.height;
        const sideLeft = cw + margin;
        const usable = [
          rect(margin, below, vw - 2 * margin, vh - margin - corner - below),
          rect(sideLeft, corner, vw - sideLeft - margin, ch - corner),
          rect(margin, below, vw - 2 * margin, vh - margin - below), // the switch then has no room
        ].filter((r) => r.width >= SHEET_SMALLEST && r.height >= SHEET_SMALLEST);
        out.sheet = usable[0] || null;
        if (out.sheet && out.sheet.left === sideLeft) out.canvas.left = 0;
      }
    }
    return out;
  }

  // Everything's place for a viewport of vw x vh CSS pixels. `controls`: whether the on-screen
  // controls are shown. `statusHeight(width)`: how tall the status lines are as page text in a
  // box that wide.
  function layout(vw, vh, controls, statusHeight) {
    const cells = [];
    if (controls) {
      for (let c = SIZES.cellLargest; c >= SIZES.cellSmallest; c--) cells.push(c);
    } else {
      cells.push(0);
    }
    const arrangements = controls ? ['beside', 'under'] : ['alone'];
    let best = null;
    for (const mirror of [false, true]) {
      for (const arrangement of arrangements) {
        for (const cell of cells) {
          const a = arrange(vw, vh, arrangement, cell, mirror, statusHeight);
          // The larger canvas wins; on a tie the larger cells.
          if (a && (!best || a.scale > best.scale + 1e-9)) best = a;
        }
      }
      if (best) break;
    }
    if (!best) { // a viewport too small for anything: the canvas alone, shrunk
      best = arrange(vw, vh, 'alone', 0, false, statusHeight) ||
        { arrangement: 'alone', scale: 0, cell: 0, gap: 0, margin: 0, mirror: false,
          canvas: rect(0, 0, 0, 0), panels: [], status: null, sheet: null, toggle: null };
    }
    if (!controls) best.toggle = togglePlace(vw, vh, best);
    return best;
  }

  // The switch on its own: in a corner of the viewport that leaves everything else clear, the
  // bottom right first, else the top right; else nowhere.
  function togglePlace(vw, vh, a) {
    const { width, height } = SIZES.toggle;
    const m = TOGGLE_MARGIN;
    const taken = [a.canvas, a.status, a.sheet].filter(Boolean);
    for (const r of [rect(vw - m - width, vh - m - height, width, height), rect(vw - m - width, m, width, height)]) {
      if (inside(r, vw, vh) && !taken.some((t) => overlaps(t, r))) return r;
    }
    return null;
  }

  // The place in a panel of the cell at (row, column) of a group.
  function cellIn(a, groupId, row, column) {
    const g = GROUPS.find((g) => g.id === groupId);
    const panel = a.panels[g.panel];
    return rect(column * (a.cell + a.gap), panel.groupTops[groupId] + SIZES.title + row * (a.cell + a.gap),
                a.cell, a.cell);
  }

  // Every control's and the switch's box in the viewport, by code ('toggle' for the switch).
  function controlBoxes(a) {
    if (!a.cell) return a.toggle ? { toggle: a.toggle } : {};
    const boxes = {};
    const inViewport = (groupId, row, column) => {
      const panel = a.panels[GROUPS.find((g) => g.id === groupId).panel];
      const c = cellIn(a, groupId, row, column);
      return rect(panel.left + c.left, panel.top + c.top, c.width, c.height);
    };
    for (const c of CONTROLS) boxes[c.code] = inViewport(c.group, c.row, c.column);
    boxes.toggle = inViewport(TOGGLE_CELL.group, TOGGLE_CELL.row, TOGGLE_CELL.column);
    return boxes;
  }

  const api = { WIDTH, HEIGHT, SIZES, SHEET_SMALLEST, GROUPS, CONTROLS, TOGGLE_CELL, layout, cellIn, controlBoxes, overlaps, inside };
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.quillmereLayout = api;
})(typeof window === 'object' ? window : this);

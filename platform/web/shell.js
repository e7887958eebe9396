// The page's shell around the program: it fits the canvas to the screen, gives a touch screen an
// on-screen control for every key the program reads, and hands the program a link's answers to
// the start-up questions. The program cannot tell a finger from a keyboard and a mouse: a control
// sends the KeyboardEvent its key sends, and a finger on the canvas the MouseEvents of the left
// button at that point; the backend reads both as it reads the real ones (platform/html5/), and
// unscales the point into canvas pixels there, in one place.
//
// Loaded by index.html after its elements and before the program. What it offers others (the
// browser test among them) is window.quillmereShell: the table of controls, the link's answers,
// and the layout of the moment.
'use strict';
(function () {
  const WIDTH = 800; // the canvas's pixels, which never change; only its size on the screen does
  const HEIGHT = 600;

  // The groups of controls, each a grid of cells, and the two panels they are stacked in: beside
  // the canvas (left and right) on a wide screen, under it on a tall one.
  const GROUPS = [
    { id: 'time', title: '时间流速 ↑↓ · 缩放 ←→', panel: 0, rows: 3, columns: 3 },
    { id: 'commands', title: '命令', panel: 0, rows: 2, columns: 3 },
    { id: 'pan', title: '移动', panel: 1, rows: 3, columns: 3 },
    // These act only while the menu is open; the page does not know when it is, so they are
    // always shown, dimmed.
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

  // Sizes in CSS pixels: a cell is large enough for a finger.
  const CELL = 48;
  const GAP = 6; // between cells
  const TITLE = 18; // a group's title line
  const GROUP_GAP = 10; // between the groups of a panel
  const MARGIN = 8; // between the canvas and a panel, and a panel and the edge

  const canvas = document.getElementById('canvas');

  // --- the link's answers -------------------------------------------------------------------------
  // index.html?G=200&planets=12 answers both questions, in the order they are asked. With only
  // one of them the other counts as an empty answer, which the program corrects to its default
  // as it corrects any other answer; with neither the questions are asked.
  const params = new URLSearchParams(location.search);
  const linkAnswers = params.has('G') || params.has('planets')
    ? [params.get('G') || '', params.get('planets') || '']
    : null;

  // --- the controls -------------------------------------------------------------------------------
  const groupSize = (g) => ({
    width: g.columns * CELL + (g.columns - 1) * GAP,
    height: TITLE + g.rows * CELL + (g.rows - 1) * GAP,
  });
  const cellAt = (row, column) => ({ left: column * (CELL + GAP), top: TITLE + row * (CELL + GAP) });

  // The panels, each its groups stacked, with every group's place in it.
  const panels = [0, 1].map(function (index) {
    const element = document.createElement('div');
    element.className = 'controls';
    element.hidden = true;
    let width = 0;
    let height = 0;
    const groupTops = {};
    for (const g of GROUPS.filter((g) => g.panel === index)) {
      const size = groupSize(g);
      if (height > 0) height += GROUP_GAP;
      groupTops[g.id] = height;
      const title = document.createElement('div');
      title.className = 'group-title';
      title.textContent = g.title;
      title.style.top = height + 'px';
      element.append(title);
      width = Math.max(width, size.width);
      height += size.height;
    }
    element.style.width = width + 'px';
    element.style.height = height + 'px';
    document.body.append(element);
    return { element, width, height, groupTops };
  });
  const groupOf = (id) => GROUPS.find((g) => g.id === id);
  function place(element, groupId, row, column) {
    const g = groupOf(groupId);
    const panel = panels[g.panel];
    const cell = cellAt(row, column);
    element.style.left = cell.left + 'px';
    element.style.top = panel.groupTops[groupId] + cell.top + 'px';
    panel.element.append(element);
  }

  const buttons = new Map(); // code -> its element
  for (const c of CONTROLS) {
    const button = document.createElement('button');
    button.type = 'button';
    button.tabIndex = -1; // never the keyboard's: Space or Enter would press it
    button.dataset.key = c.code;
    if (groupOf(c.group).dimmed) button.classList.add('dimmed');
    const symbol = document.createElement('span');
    symbol.className = c.symbol.length > 2 ? 'symbol long' : 'symbol';
    symbol.textContent = c.symbol;
    button.append(symbol);
    if (c.word) {
      const word = document.createElement('span');
      word.className = 'word';
      word.textContent = c.word;
      button.append(word);
    }
    button.setAttribute('aria-label', c.word ? c.symbol + ' ' + c.word : c.symbol);
    place(button, c.group, c.row, c.column);
    buttons.set(c.code, button);
  }

  // Shown on a touch screen from the start, or from the first touch on; the switch overrides
  // both. On a desktop it is the only thing the page adds, in the viewport's top-right corner
  // where that leaves the canvas clear.
  const toggle = document.createElement('button');
  toggle.type = 'button';
  toggle.tabIndex = -1;
  toggle.id = 'controls-toggle';
  toggle.hidden = true;
  document.body.append(toggle);
  const coarse = window.matchMedia('(pointer: coarse)');
  let wanted = coarse.matches;
  let chosen = false; // the user has used the switch
  coarse.addEventListener('change', function () {
    if (!chosen) {
      wanted = coarse.matches;
      layout();
    }
  });
  window.addEventListener('touchstart', function () {
    if (!chosen && !wanted) {
      wanted = true;
      layout();
    }
  }, { capture: true, passive: true });
  toggle.addEventListener('click', function () {
    chosen = true;
    wanted = !wanted;
    if (!wanted) releaseAll(true);
    layout();
  });

  // --- fingers, as keys and the left button -------------------------------------------------------
  const CANVAS = 'canvas';
  const fingers = new Map(); // pointerId -> the code it holds, or CANVAS
  let canvasPoint = null; // where the finger on the canvas was last
  const holders = new Map(); // code -> how many fingers hold it

  function keyOf(code) {
    if (code.startsWith('Key')) return code.slice(3).toLowerCase();
    if (code === 'Space') return ' ';
    if (code.startsWith('Shift')) return 'Shift';
    return code; // Enter, Escape and the arrows are their own key values
  }
  function sendKey(type, code) {
    const location = code === 'ShiftRight' ? KeyboardEvent.DOM_KEY_LOCATION_RIGHT : 0;
    document.body.dispatchEvent(new KeyboardEvent(type, {
      code, key: keyOf(code), location, bubbles: true, cancelable: true,
    }));
  }
  function sendMouse(type, event, buttons) {
    canvasPoint = { clientX: event.clientX, clientY: event.clientY };
    canvas.dispatchEvent(new MouseEvent(type, {
      clientX: event.clientX, clientY: event.clientY, button: 0, buttons, bubbles: true, cancelable: true,
    }));
  }

  function hold(pointerId, code) {
    fingers.set(pointerId, code);
    const count = (holders.get(code) || 0) + 1;
    holders.set(code, count);
    if (count === 1) {
      buttons.get(code).classList.add('held');
      sendKey('keydown', code);
    }
  }
  // The finger is lifted (or its touch cancelled): what it held is released, unless another
  // finger still holds the same key.
  function lift(pointerId, event) {
    const code = fingers.get(pointerId);
    if (code === undefined) return;
    fingers.delete(pointerId);
    if (code === CANVAS) {
      sendMouse('mouseup', event, 0);
      return;
    }
    const count = holders.get(code) - 1;
    holders.set(code, count);
    if (count === 0) {
      buttons.get(code).classList.remove('held');
      sendKey('keyup', code);
    }
  }
  // Forgets every finger. With `send`, what they held is released in the program too; without,
  // the program has already released it (the page lost the focus).
  function releaseAll(send) {
    for (const [pointerId, code] of fingers) {
      if (send) {
        lift(pointerId, canvasPoint);
      } else if (code !== CANVAS) {
        buttons.get(code).classList.remove('held');
      }
    }
    fingers.clear();
    holders.clear();
  }
  const fingerOnCanvas = () => [...fingers.values()].includes(CANVAS);

  document.addEventListener('pointerdown', function (event) {
    if (canvas.hidden) return;
    const control = event.target.closest ? event.target.closest('[data-key]') : null;
    if (event.target === toggle) {
      event.preventDefault(); // its click switches the controls; the program sees no button
      return;
    }
    if (control) {
      // No mouse events follow, so a click on a control is never a click on the canvas.
      event.preventDefault();
      if (!fingers.has(event.pointerId)) hold(event.pointerId, control.dataset.key);
      return;
    }
    // The mouse's own events reach the program as they are; a finger (or a pen) becomes the
    // left button, one finger at a time.
    if (event.target === canvas && event.pointerType !== 'mouse' && !fingerOnCanvas()) {
      event.preventDefault();
      fingers.set(event.pointerId, CANVAS);
      sendMouse('mousedown', event, 1);
    }
  }, { capture: true, passive: false });
  document.addEventListener('pointermove', function (event) {
    if (fingers.get(event.pointerId) === CANVAS) sendMouse('mousemove', event, 1);
  }, { capture: true });
  document.addEventListener('pointerup', (event) => lift(event.pointerId, event), { capture: true });
  document.addEventListener('pointercancel', (event) => lift(event.pointerId, event), { capture: true });
  // The backend drops every key and button when the page loses the focus.
  window.addEventListener('blur', () => releaseAll(false));
  // No scrolling, zooming, text selection or menu under the fingers while playing.
  for (const element of [canvas, panels[0].element, panels[1].element]) {
    element.addEventListener('touchstart', (event) => event.preventDefault(), { passive: false });
  }
  for (const element of [canvas, panels[0].element, panels[1].element, toggle]) {
    element.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // --- the fitting --------------------------------------------------------------------------------
  // The canvas's scale in a box of w x h CSS pixels: the largest whole number when that is 2 or
  // more, 1 when the canvas fits at its own size, and below 1 just what fits.
  function scaleIn(w, h) {
    const s = Math.min(w / WIDTH, h / HEIGHT);
    if (s >= 2) return Math.floor(s);
    if (s >= 1) return 1;
    return s;
  }
  const setBox = (element, left, top) => {
    element.style.left = left + 'px';
    element.style.top = top + 'px';
  };

  const overlaps = (a, b) =>
    a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

  let current = null;
  // Places the canvas, and the controls when they are shown, in the viewport: centred, the
  // controls beside the canvas or under it, whichever leaves the canvas bigger.
  function layout() {
    const vw = document.documentElement.clientWidth;
    const vh = document.documentElement.clientHeight;
    const playing = !canvas.hidden;
    const controls = playing && wanted;
    document.body.classList.toggle('playing', playing);
    const pw = Math.max(panels[0].width, panels[1].width);
    const ph = Math.max(panels[0].height, panels[1].height);

    let arrangement = 'alone';
    let scale = scaleIn(vw, vh);
    if (controls) {
      const beside = Math.min((vw - 2 * pw - 4 * MARGIN) / WIDTH, (vh - 2 * MARGIN) / HEIGHT);
      const under = Math.min(vw / WIDTH, (vh - ph - 2 * MARGIN) / HEIGHT);
      arrangement = beside >= under ? 'beside' : 'under';
      scale = arrangement === 'beside'
        ? scaleIn(vw - 2 * pw - 4 * MARGIN, vh - 2 * MARGIN)
        : scaleIn(vw, vh - ph - 2 * MARGIN);
    }
    const cw = Math.floor(WIDTH * scale);
    const ch = Math.floor(HEIGHT * scale);
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
    // Whole multiples stay crisp; a shrunk canvas is smoothed, so that its texts stay legible.
    canvas.classList.toggle('crisp', Number.isInteger(scale));

    if (arrangement === 'beside') {
      const left = Math.floor((vw - (2 * pw + 2 * MARGIN + cw)) / 2);
      setBox(panels[0].element, left, Math.floor((vh - panels[0].height) / 2));
      setBox(canvas, left + pw + MARGIN, Math.floor((vh - ch) / 2));
      setBox(panels[1].element, left + pw + MARGIN + cw + MARGIN, Math.floor((vh - panels[1].height) / 2));
    } else if (arrangement === 'under') {
      const top = Math.max(0, Math.floor((vh - (ch + MARGIN + ph)) / 2));
      setBox(canvas, Math.floor((vw - cw) / 2), top);
      setBox(panels[0].element, MARGIN, top + ch + MARGIN);
      setBox(panels[1].element, vw - MARGIN - panels[1].width, top + ch + MARGIN);
    } else {
      setBox(canvas, Math.floor((vw - cw) / 2), Math.floor((vh - ch) / 2));
    }
    for (const panel of panels) panel.element.hidden = !controls;

    toggle.hidden = !playing;
    toggle.textContent = controls ? '隐藏按键' : '触控按键';
    toggle.setAttribute('aria-pressed', controls ? 'true' : 'false');
    toggle.classList.toggle('in-panel', controls);
    if (controls) {
      place(toggle, TOGGLE_CELL.group, TOGGLE_CELL.row, TOGGLE_CELL.column);
    } else {
      document.body.append(toggle);
      toggle.style.left = '';
      toggle.style.top = '';
      // Nothing lies over the canvas: in a window with no room beside or above it the switch
      // stays hidden (the first touch still brings the controls).
      if (playing && overlaps(toggle.getBoundingClientRect(), canvas.getBoundingClientRect())) {
        toggle.hidden = true;
      }
    }
    current = { arrangement, scale, controls };
  }

  // The canvas is shown once both answers are in (the backend unhides it).
  new MutationObserver(layout).observe(canvas, { attributes: true, attributeFilter: ['hidden'] });
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  layout();

  window.quillmereShell = {
    controls: CONTROLS,
    groups: GROUPS,
    linkAnswers,
    layout: () => current,
  };
})();

// The page's shell around the program: it fits the canvas to the screen (layout.js computes
// where everything goes), gives a touch screen an on-screen control for every key the program
// reads, shows the frame's texts as page text where the canvas is small (mirror.js), and hands
// the program a link's answers to the start-up questions. A control sends the KeyboardEvent its
// key sends, and a finger on the canvas the MouseEvents of the left button at that point, marked
// as a finger's (quillmereShell.finger): the backend (platform/html5/) holds a finger's press
// for the program until a whole turn has read it, and unscales the point into canvas pixels.
//
// Loaded by index.html after its elements, layout.js and mirror.js, and before the program. What
// it offers others (the backend, the browser tests) is window.quillmereShell: the table of
// controls, the link's answers, the layout of the moment, and `finger`, set while it sends a
// finger's events. The texts of each frame put on the canvas come with the backend's
// 'quillmere-present' event on the canvas.
'use strict';
(function () {
  const L = window.quillmereLayout; // the tables of controls and groups, and the layout
  const { GROUPS, CONTROLS, TOGGLE_CELL, SIZES } = L;

  const canvas = document.getElementById('canvas');

  // --- the link's answers -------------------------------------------------------------------------
  // index.html?G=200&planets=12 answers both questions, in the order they are asked; the names in
  // any case. With only one of them the other counts as an empty answer, which the program
  // corrects to its default as it corrects any other answer; with neither the questions are
  // asked.
  // An input method's full-width digits, signs and points read as their ASCII forms ("１２" is
  // 12, "－５" is -5, "３．５" is 3.5); everything else is left for the program to read.
  const asciiNumber = (text) => text.replace(/[\uFF0B\uFF0D\uFF0E\uFF10-\uFF19]/g,
    (c) => String.fromCharCode(c.charCodeAt(0) - 0xFEE0));
  const named = {};
  for (const [name, value] of new URLSearchParams(location.search)) {
    const key = name.toLowerCase();
    if (!(key in named)) named[key] = asciiNumber(value);
  }
  const linkAnswers = 'g' in named || 'planets' in named
    ? [named.g || '', named.planets || '']
    : null;

  // --- the controls -------------------------------------------------------------------------------
  // Two panels of groups, each group a title and a grid of cells; layout.js gives their places.
  const panels = [0, 1].map(function (index) {
    const element = document.createElement('div');
    element.className = 'controls';
    element.hidden = true;
    for (const g of GROUPS.filter((g) => g.panel === index)) {
      const title = document.createElement('div');
      title.className = 'group-title';
      title.dataset.group = g.id;
      title.textContent = g.title;
      title.style.height = SIZES.title + 'px';
      element.append(title);
    }
    document.body.append(element);
    return element;
  });

  const buttons = new Map(); // code -> its element
  for (const c of CONTROLS) {
    const button = document.createElement('button');
    button.type = 'button';
    button.tabIndex = -1; // never the keyboard's: Space or Enter would press it
    button.dataset.key = c.code;
    if (GROUPS.find((g) => g.id === c.group).dimmed) button.classList.add('dimmed');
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
    panels[GROUPS.find((g) => g.id === c.group).panel].append(button);
    buttons.set(c.code, button);
  }

  // Shown on a touch screen from the start, or from the first touch on; the switch overrides
  // both. Without the controls it stands alone in a corner of the viewport where that leaves
  // everything clear. It acts when the finger or the mouse is lifted over it: the panels'
  // touchstart handler cancels the click a finger would make.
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
  let toggleDown = null; // the pointer that went down on the switch
  function flip() {
    chosen = true;
    wanted = !wanted;
    if (!wanted) releaseAll(true);
    layout();
  }

  // --- fingers, as keys and the left button -------------------------------------------------------
  const CANVAS = 'canvas';
  const fingers = new Map(); // pointerId -> the code it holds, or CANVAS
  let canvasPoint = null; // where the finger on the canvas was last, in the viewport
  const holders = new Map(); // code -> how many fingers hold it

  // The backend reads the events sent inside this as a finger's.
  function asFinger(send) {
    shell.finger = true;
    try {
      send();
    } finally {
      shell.finger = false;
    }
  }
  function keyOf(code) {
    if (code.startsWith('Key')) return code.slice(3).toLowerCase();
    if (code === 'Space') return ' ';
    if (code.startsWith('Shift')) return 'Shift';
    return code; // Enter, Escape and the arrows are their own key values
  }
  function sendKey(type, code) {
    const location = code === 'ShiftRight' ? KeyboardEvent.DOM_KEY_LOCATION_RIGHT : 0;
    asFinger(() => document.body.dispatchEvent(new KeyboardEvent(type, {
      code, key: keyOf(code), location, bubbles: true, cancelable: true,
    })));
  }
  function sendMouse(type, point, buttons) {
    canvasPoint = { clientX: point.clientX, clientY: point.clientY };
    asFinger(() => canvas.dispatchEvent(new MouseEvent(type, {
      clientX: point.clientX, clientY: point.clientY, button: 0, buttons, bubbles: true, cancelable: true,
    })));
  }
  // The viewport point over the middle of canvas pixel (x, y).
  function overCanvasPixel(x, y) {
    const box = canvas.getBoundingClientRect();
    return { clientX: box.left + (x + 0.5) * box.width / L.WIDTH, clientY: box.top + (y + 0.5) * box.height / L.HEIGHT };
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
      sendMouse('mouseup', event || canvasPoint, 0);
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
        lift(pointerId, code === CANVAS ? canvasPoint : null);
      } else if (code !== CANVAS) {
        buttons.get(code).classList.remove('held');
      }
    }
    fingers.clear();
    holders.clear();
  }
  const fingerOnCanvas = () => [...fingers.values()].includes(CANVAS);
  // A finger on the canvas, or on a button of the page's copy of the menu, which presses the
  // left button at that button's place on the canvas.
  function pressCanvas(pointerId, point) {
    fingers.set(pointerId, CANVAS);
    sendMouse('mousedown', point, 1);
  }

  document.addEventListener('pointerdown', function (event) {
    if (canvas.hidden) return;
    const target = event.target.closest ? event.target : event.target.parentElement;
    if (target && target.closest('#controls-toggle')) {
      event.preventDefault(); // the program sees no button
      toggleDown = event.pointerId;
      return;
    }
    const control = target ? target.closest('[data-key]') : null;
    if (control) {
      // No mouse events follow, so a press on a control is never a click on the canvas.
      event.preventDefault();
      if (!fingers.has(event.pointerId)) hold(event.pointerId, control.dataset.key);
      return;
    }
    const spot = target ? target.closest('[data-canvas-x]') : null;
    if (spot) {
      event.preventDefault();
      if (!fingerOnCanvas()) pressCanvas(event.pointerId, overCanvasPixel(+spot.dataset.canvasX, +spot.dataset.canvasY));
      return;
    }
    // The mouse's own events reach the program as they are; a finger (or a pen) becomes the
    // left button, one finger at a time.
    if (event.target === canvas && event.pointerType !== 'mouse' && !fingerOnCanvas()) {
      event.preventDefault();
      pressCanvas(event.pointerId, event);
    }
  }, { capture: true, passive: false });
  document.addEventListener('pointermove', function (event) {
    if (fingers.get(event.pointerId) === CANVAS && event.target === canvas) sendMouse('mousemove', event, 1);
  }, { capture: true });
  function up(event) {
    if (toggleDown === event.pointerId) {
      toggleDown = null;
      const target = document.elementFromPoint(event.clientX, event.clientY);
      if (event.type === 'pointerup' && target && target.closest('#controls-toggle')) flip();
      return;
    }
    // A finger lifted from the page's menu button lifts where it pressed.
    lift(event.pointerId, fingers.get(event.pointerId) === CANVAS && event.target !== canvas ? canvasPoint : event);
  }
  document.addEventListener('pointerup', up, { capture: true });
  document.addEventListener('pointercancel', up, { capture: true });
  // The backend drops every key and button when the page loses the focus.
  window.addEventListener('blur', () => releaseAll(false));
  // No scrolling, zooming, text selection or menu under the fingers while playing.
  for (const element of [canvas, panels[0], panels[1], toggle]) {
    element.addEventListener('touchstart', (event) => event.preventDefault(), { passive: false });
    element.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // --- the fitting --------------------------------------------------------------------------------
  const setBox = (element, r) => {
    element.style.left = r.left + 'px';
    element.style.top = r.top + 'px';
    if (r.width !== undefined) {
      element.style.width = r.width + 'px';
      element.style.height = r.height + 'px';
    }
  };

  const mirror = window.quillmereMirror(canvas);
  let current = null;
  // Places the canvas, the controls when they are shown, and the frame's texts when the canvas is
  // small, as layout.js computes them for the viewport of the moment.
  function layout() {
    const vw = document.documentElement.clientWidth;
    const vh = document.documentElement.clientHeight;
    const playing = !canvas.hidden;
    const controls = playing && wanted;
    document.body.classList.toggle('playing', playing);
    const a = L.layout(vw, vh, controls, mirror.statusHeight);
    // A finger on the canvas is released where it was, before the canvas moves under it.
    const before = canvas.getBoundingClientRect();
    if (before.left !== a.canvas.left || before.top !== a.canvas.top || before.width !== a.canvas.width) {
      for (const [pointerId, code] of fingers) {
        if (code === CANVAS) lift(pointerId, canvasPoint);
      }
    }

    setBox(canvas, a.canvas);
    // Whole multiples stay crisp; a shrunk canvas is smoothed, so that its texts stay legible.
    canvas.classList.toggle('crisp', Number.isInteger(a.scale));
    panels.forEach(function (element, i) {
      element.hidden = !controls;
      if (!controls) return;
      setBox(element, a.panels[i]);
      for (const title of element.querySelectorAll('.group-title')) {
        title.style.top = a.panels[i].groupTops[title.dataset.group] + 'px';
      }
    });
    if (controls) {
      for (const c of CONTROLS) setBox(buttons.get(c.code), L.cellIn(a, c.group, c.row, c.column));
    }

    toggle.hidden = !playing;
    toggle.textContent = controls ? '隐藏按键' : '触控按键';
    toggle.setAttribute('aria-pressed', controls ? 'true' : 'false');
    toggle.classList.toggle('in-panel', controls);
    if (controls) {
      panels[GROUPS.find((g) => g.id === TOGGLE_CELL.group).panel].append(toggle);
      setBox(toggle, L.cellIn(a, TOGGLE_CELL.group, TOGGLE_CELL.row, TOGGLE_CELL.column));
    } else {
      document.body.append(toggle);
      if (a.toggle) setBox(toggle, a.toggle);
      else toggle.hidden = true; // no room clear of the canvas: the first touch still brings the controls
    }
    mirror.place(playing ? a : null);
    current = { arrangement: a.arrangement, scale: a.scale, controls, cell: a.cell, mirror: a.mirror };
  }

  const shell = window.quillmereShell = {
    controls: CONTROLS,
    groups: GROUPS,
    linkAnswers,
    asciiNumber,
    finger: false,
    layout: () => current,
  };

  // A frame reaches the canvas: its texts (Module.quillmereFrame, set by the backend just before)
  // go to the page's copy.
  canvas.addEventListener('quillmere-present', function () {
    if (mirror.show(window.Module.quillmereFrame)) layout(); // the status lines need another height
  });

  // The canvas is shown once both answers are in (the backend unhides it).
  new MutationObserver(layout).observe(canvas, { attributes: true, attributeFilter: ['hidden'] });
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  layout();
})();

// The texts of the frame on the canvas as page text, for a canvas shown too small to read them and
// for screen readers: the status lines always (a polite live region), and while the menu or the
// manual is open their lines in a sheet, scrollable where they do not fit, the menu's [+] and
// [-] as buttons a finger can hit. The texts are those the program drew into the frame (the
// backend hands them over with each frame it puts on the canvas), never a copy of what the
// program knows; a button of the sheet presses the left button at its own place on the canvas
// (shell.js does that for any element with data-canvas-x and data-canvas-y).
'use strict';
(function () {
  const FONT = 12; // CSS pixels: the least a phone's text may be
  const LINE = 14; // a line's height at that size
  const PAD = 2; // above and below the status lines
  const STATUS_ROWS = 5; // four lines and the pause banner's, kept free so nothing jumps

  // Where the program draws what: the status lines and the banner at the left edge; a panel's
  // title is the only text of its size (the menu's 18, the manual's 22 pixels), and the panel's
  // texts lie right of its left edge. Texts under 12 pixels (the minimap's caption) say nothing
  // to a reader.
  const STATUS_RIGHT = 50; // the manual's panel's left edge; the status lines start left of it
  const MENU_LEFT = 420;
  const MENU_TITLE = 18;
  const MANUAL_TITLE = 22;

  const css = (color) => 'rgb(' + (color & 255) + ',' + ((color >> 8) & 255) + ',' + ((color >> 16) & 255) + ')';

  // The texts in rows: those at one height belong together ("速度: 1.00", "[+]", "[-]").
  function rows(texts) {
    const byY = new Map();
    for (const t of [...texts].sort((a, b) => a.y - b.y || a.x - b.x)) {
      if (!byY.has(t.y)) byY.set(t.y, []);
      byY.get(t.y).push(t);
    }
    return [...byY.values()];
  }

  // Splits a frame's texts into the status lines and the open panel's, if any.
  function sort(texts) {
    const readable = texts.filter((t) => t.height >= FONT);
    const status = readable.filter((t) => t.x < STATUS_RIGHT);
    let panel = null;
    let sheet = [];
    if (readable.some((t) => t.height === MANUAL_TITLE)) {
      panel = 'manual';
      sheet = readable.filter((t) => t.x >= STATUS_RIGHT);
    } else if (readable.some((t) => t.height === MENU_TITLE)) {
      panel = 'menu';
      sheet = readable.filter((t) => t.x >= MENU_LEFT);
    }
    return { status: rows(status), panel, sheet: rows(sheet) };
  }

  function line(row) {
    const div = document.createElement('div');
    div.className = 'line';
    for (const t of row) {
      const span = document.createElement('span');
      span.className = 'text';
      span.textContent = t.text;
      span.style.color = css(t.color);
      div.append(span);
    }
    return div;
  }

  // A row of the menu with its [+] and [-]: the row's words, then one button each, named after
  // the row ("速度 [+]") and pressing at the middle of its label on the canvas.
  function buttonRow(row) {
    const div = line(row.filter((t) => t.text !== '[+]' && t.text !== '[-]'));
    div.classList.add('with-buttons');
    const name = row[0].text.split(':')[0].trim();
    // The two buttons stay together, beside the words or under them in a narrow sheet.
    const pair = document.createElement('span');
    pair.className = 'buttons';
    div.append(pair);
    for (const t of row.filter((t) => t.text === '[+]' || t.text === '[-]')) {
      const button = document.createElement('button');
      button.type = 'button';
      button.tabIndex = -1;
      button.className = 'press';
      button.textContent = t.text;
      button.setAttribute('aria-label', name + ' ' + t.text);
      button.dataset.canvasX = t.x + Math.floor(t.width / 2);
      button.dataset.canvasY = t.y + Math.floor(t.height / 2);
      pair.append(button);
    }
    return div;
  }

  window.quillmereMirror = function () {
    const status = document.createElement('div');
    status.id = 'mirror-status';
    status.className = 'mirror';
    status.setAttribute('role', 'status');
    status.setAttribute('aria-live', 'polite');
    status.hidden = true;
    const sheet = document.createElement('div');
    sheet.id = 'mirror-sheet';
    sheet.className = 'mirror sheet';
    sheet.hidden = true;
    document.body.append(status, sheet);
    for (const element of [status, sheet]) element.style.font = FONT + 'px/' + LINE + 'px sans-serif';

    const measure = document.createElement('canvas').getContext('2d');
    measure.font = FONT + 'px sans-serif';
    let statusRows = [];
    let shownKey = '';
    let placed = null; // the layout in force, while playing
    let placedHeight = 0; // the status lines' height it was made for
    let panel = null;
    let hadButtons = false; // the menu's sheet showed a planet's rows

    // How tall the status lines are in a box `width` CSS pixels wide.
    function statusHeight(width) {
      let lines = 0;
      for (const row of statusRows) {
        const text = row.map((t) => t.text).join(' ');
        lines += Math.max(1, Math.ceil(measure.measureText(text).width / (0.95 * width)));
      }
      return Math.max(lines, STATUS_ROWS) * LINE + 2 * PAD;
    }

    function showSheet() {
      sheet.hidden = !(placed && placed.mirror && panel && placed.sheet && placed.sheet.height > 0);
    }

    // The frame on the canvas now. True when the status lines need another height than the
    // layout gave them.
    function show(frame) {
      const sorted = sort(frame.texts);
      const key = JSON.stringify(frame.texts);
      if (key === shownKey) return false;
      shownKey = key;
      statusRows = sorted.status;
      status.replaceChildren(...sorted.status.map(line));
      if (sorted.panel !== panel) sheet.scrollTop = 0;
      panel = sorted.panel;
      sheet.dataset.panel = panel || '';
      sheet.replaceChildren(...sorted.sheet.map((row) =>
        panel === 'menu' && row.some((t) => t.text === '[+]' || t.text === '[-]') ? buttonRow(row) : line(row)));
      showSheet();
      // A planet just picked: its rows with their buttons come into view.
      const buttons = sheet.querySelector('.with-buttons');
      if (buttons && !hadButtons && !sheet.hidden) sheet.scrollTop = buttons.offsetTop - sheet.clientHeight / 3;
      hadButtons = buttons !== null;
      return placed !== null && placed.mirror && statusHeight(placed.status.width) !== placedHeight;
    }

    // Puts the texts where the layout says (null: not playing).
    function place(a) {
      placed = a;
      status.hidden = !(a && a.mirror);
      if (a && a.mirror) {
        for (const [element, r] of [[status, a.status], [sheet, a.sheet]]) {
          element.style.left = r.left + 'px';
          element.style.top = r.top + 'px';
          element.style.width = r.width + 'px';
          element.style.height = r.height + 'px';
        }
        placedHeight = a.status.height;
      }
      showSheet();
    }

    return { statusHeight, show, place };
  };
})();

// The page in a headless browser, end to end: the answers typed into the page, keys of every
// kind and a click sent as the browser's own events, and the canvas compared pixel for pixel,
// texts included, with the Linux program's headless rendering (quillmere-screenshot) of the state
// they must have produced. Every state compared is one that does not depend on how many turns
// passed (paused, or held until a limit clamps it). A lost focus must release the keys held, a
// link's answers start the same world, no error is caught in the page, and the browser must reach
// nothing but the page's server (a minute of running play is play_test.js's).
//
// Usage: node browser_test.js WEB-FOLDER SCREENSHOT-TOOL WORK-FOLDER BROWSER
// BROWSER is one of the engines of engines.js (chromium, firefox, webkit). On a mismatch the
// canvas, the expected picture and the count of differing pixels are left in WORK-FOLDER.
'use strict';

const { Checks, References, Session, SCREEN, WIDTH, HEIGHT, retry, scan, hasColour, sleep } = require('./harness.js');

const [webDir, screenshotTool, work, browserName] = process.argv.slice(2);
if (!browserName) {
  console.error('usage: node browser_test.js WEB-FOLDER SCREENSHOT-TOOL WORK-FOLDER BROWSER');
  process.exit(2);
}

// The answers typed, and so the world of every reference picture; the link gives the same.
const ANSWERS = ['200', '12'];
const WORLD = ['G=200', 'planetCount=12'];
const LINK = '?G=200&planets=12';

const { SUN, RED, SCENE, BANNER, BLACK_HOLE } = SCREEN;

const checks = new Checks();
const check = (name, judge) => checks.run(name, judge);

async function main() {
  const pictures = new References(screenshotTool, work, WORLD);
  // The states the keys below must produce, as the Linux program draws them.
  pictures.render('paused', 'paused=1');
  pictures.render('t10000', 'paused=1', 'timeScale=10000');
  pictures.render('t10000-z01', 'paused=1', 'timeScale=10000', 'mapScale=0.1');
  pictures.render('t1-z01', 'paused=1', 'timeScale=1', 'mapScale=0.1');
  pictures.render('t001-z01', 'paused=1', 'timeScale=0.01', 'mapScale=0.1');
  pictures.render('t001-z100', 'paused=1', 'timeScale=0.01', 'mapScale=100');
  pictures.render('t10000-z100', 'paused=1', 'timeScale=10000', 'mapScale=100');
  pictures.render('running');
  pictures.render('menu', 'paused=1', 'menuOpen=1');
  pictures.render('placing', 'paused=1', 'menuOpen=1', 'placingBlackHole=1');
  pictures.render('placed', 'paused=1', 'menuOpen=1', 'placingBlackHole=1',
    'blackHole=' + BLACK_HOLE.x + ',' + BLACK_HOLE.y);

  const session = await Session.start(browserName, { web: webDir });
  const tabs = [];
  try {
    tabs.push(await session.open({ references: pictures }));
    await run(session, tabs[0], pictures);
    // What a stack overflow, an abort or a RangeError in the program leaves: none, through every
    // key, click and state above. A minute of running play is play_test.js's.
    await check('no error caught in the page through the keys, the click and the menu', () => {
      const errors = tabs[0].errors();
      return errors.length === 0 || errors.join('\n      ');
    });
    await check('the link ' + LINK + ' starts the same world without asking', async () => {
      tabs.push(await session.play({ query: LINK, references: pictures }));
      // The first tab goes: its page running beside this one slows this one's turns.
      await tabs[0].page.close();
      await tabs[1].focus();
      const asked = await tabs[1].page.evaluate(() => !document.getElementById('answer-form').hidden);
      if (asked) return 'the answer field was shown';
      const paused = await tabs[1].tap('paused', ['Enter', 'Escape'], { hold: 400 });
      const errors = tabs[1].errors();
      return errors.length === 0 ? paused : errors.join('\n      ');
    });
    await check('the browser reached nothing but the page\'s server on 127.0.0.1', () => {
      const outside = session.reachedOutside();
      return outside.length === 0 || 'it tried ' + outside.join(', ');
    });
  } finally {
    await session.close();
  }
  return tabs;
}

async function run(session, tab, pictures) {

  // --- the start-up questions, answered in the page ------------------------------------------
  const asked = await check('the first question is asked in the page', async () => {
    await tab.page.waitForSelector('#answer', { visible: true, timeout: 60000 });
    const text = await tab.dialogueText();
    return text === '请输入引力常数 G : ' || 'the dialogue reads ' + JSON.stringify(text);
  });
  if (!asked) throw new Error('the page did not ask the first question');
  await tab.answer([ANSWERS[0]]);
  await check('the second question follows the first answer', async () => {
    const asks = await tab.asks('(1-50): ');
    const text = await tab.dialogueText();
    return (asks === true && text === '请输入引力常数 G : 200\n请输入行星数量 (1-50): ') ||
      'the dialogue reads ' + JSON.stringify(text);
  });
  await tab.answer([ANSWERS[1]]);
  await tab.canvasUp(30);

  await check('the canvas takes the dialogue\'s place: 800 x 600 pixels shown unscaled, centred in 1000 x 700', async () => {
    const box = await tab.canvasBox();
    const dialogueHidden = await tab.page.evaluate(() => document.getElementById('dialogue').hidden);
    const ok = !box.hidden && dialogueHidden && box.width === WIDTH && box.height === HEIGHT &&
      box.x === 100 && box.y === 50 && box.w === WIDTH && box.h === HEIGHT;
    return ok || 'canvas ' + JSON.stringify(box) + ', dialogue hidden: ' + dialogueHidden;
  });

  // --- Enter, Escape, and the frame as the page shows it -------------------------------------
  await check('Enter and Escape: the initial system of the answers typed, paused', () =>
    tab.tap('paused', ['Enter', 'Escape'], { hold: 400 }));
  await check('the page shows the same frame: a screenshot of the canvas\'s 800 x 600', () =>
    tab.screenshotShows('paused', { x: 100, y: 50, width: WIDTH, height: HEIGHT }));

  // --- the arrows, with and without the right Shift ------------------------------------------
  await check('Up raises the time speed to 10000x', () => tab.holdUntil('t10000', ['ArrowUp'], 30));
  await check('Left zooms in to 0.1', () => tab.holdUntil('t10000-z01', ['ArrowLeft'], 15));
  await check('right Shift with Left sets the time speed to 1x', () => tab.tap('t1-z01', ['ShiftRight', 'ArrowLeft']));
  await check('Down lowers the time speed to 0.01x', () => tab.holdUntil('t001-z01', ['ArrowDown'], 30));
  await check('Right zooms out to 100', () => tab.holdUntil('t001-z100', ['ArrowRight'], 15));
  // A key held while the page loses the focus must be released: its keyup goes to the window
  // in front. Up is held from 0.01x, hundreds of turns from its clamp, so that a key still
  // down after the focus comes back keeps changing the status line.
  await check('a lost focus releases a held key: Up held, its release sent to another tab, the frame stays', async () => {
    const start = await tab.frame();
    await tab.down(['ArrowUp']);
    const changing = await retry(async () => (await tab.frame()) !== start, { seconds: 5, pause: 20 });
    const other = await session.blankTab();
    await other.key('ArrowUp', 'up');
    await sleep(300);
    await tab.focus();
    await sleep(300);
    const before = await tab.frame();
    await sleep(1000);
    const after = await tab.frame();
    await other.page.close();
    await tab.up(['ArrowUp']); // the driver's own record of the key; the page sees a release
    if (changing !== true) return 'the frame did not change while Up was held';
    return before === after || 'the frame kept changing after the focus came back, with no key down';
  });
  await check('right Shift with Right sets the time speed to 10000x', () =>
    tab.tap('t10000-z100', ['ShiftRight', 'ArrowRight']));

  // The keypad's arrows are arrows while Num Lock is off, digits while it is on.
  await check('keypad 4 with Num Lock on does not zoom', async () => {
    await tab.press(['Numpad4'], 300);
    return tab.shows('t10000-z100');
  });
  // From a zoom far from its clamp, so that a left Shift that stopped the arrow shows; the time
  // speed at 10000x shows one that set it as the right Shift does.
  await check('left Shift with Left only zooms: in from 100 to 0.1, the time speed stays', () =>
    tab.holdUntil('t10000-z01', ['ShiftLeft', 'ArrowLeft'], 15));
  await check('keypad Right with Num Lock off zooms out', () => tab.holdUntil('t10000-z100', ['Numpad6:ArrowRight'], 15));
  await check('keypad Left with Num Lock off zooms in', () => tab.holdUntil('t10000-z01', ['Numpad4:ArrowLeft'], 15));

  // --- letters ---------------------------------------------------------------------------------
  await check('M brings the view back to the Sun', () => tab.tap('t10000', ['KeyM']));
  await check('D moves the scene left by whole steps of 8 pixels', async () => {
    let sun = null;
    await retry(async () => (sun = await tab.centre(SCENE, SUN)) !== null && sun.x !== 400,
      { act: () => tab.press(['KeyD'], 100), attempts: 3 });
    if (!sun) return 'no Sun on the scene';
    const dx = sun.x - 400;
    if (dx >= 0 || dx % 8 !== 0 || sun.y !== 300) return 'the Sun is at ' + JSON.stringify(sun);
    pictures.render('pan', 'paused=1', 'timeScale=10000', 'viewOffsetX=' + dx);
    await tab.addReference('pan');
    return tab.shows('pan');
  });

  // --- Escape, Space: trails go, bodies stay ----------------------------------------------
  await check('Enter and Escape bring back the initial system, time speed and view', () =>
    tab.tap('paused', ['Enter', 'Escape'], { hold: 400 }));
  await check('Escape lets the system run', () => tab.tap('running', ['Escape'], { region: BANNER }));
  await sleep(800);
  await check('Escape pauses it', () => tab.tap('paused', ['Escape'], { region: BANNER }));
  const pausedRed = scan(WIDTH, HEIGHT, SCENE, hasColour(pictures.get('paused'), RED)).count;
  await check('the first planet leaves a trail while running', async () => {
    const red = await tab.count(SCENE, RED);
    return red > pausedRed || red + ' pixels of its colour, no more than its disc alone (' + pausedRed + ')';
  });
  // Only the planet's disc is left, or less of it where a later planet passes over it.
  await check('Space clears the trails', async () => {
    let red;
    const cleared = await retry(async () => (red = await tab.count(SCENE, RED)) <= pausedRed,
      { act: () => tab.press(['Space'], 100), attempts: 3 });
    return cleared || red + ' pixels of the first planet\'s colour are left, its disc has ' + pausedRed;
  });

  // --- the menu and a click ------------------------------------------------------------------
  await check('Enter and Escape before the menu', () => tab.tap('paused', ['Enter', 'Escape'], { hold: 400 }));
  await check('E opens the menu over the paused system', () => tab.tap('menu', ['KeyE']));
  await check('B switches the click to placing black holes', () => tab.tap('placing', ['KeyB']));
  await check('a click places a black hole under the cursor and the panel counts it', () =>
    tab.clickUntil('placed', BLACK_HOLE.x, BLACK_HOLE.y));
  await check('N clears the black holes', () => tab.tap('placing', ['KeyN']));
}

checks.exitWith(main);

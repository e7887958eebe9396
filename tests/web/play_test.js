// A minute of play in every engine at once: the page opened with a link's answers runs, never
// paused, for a minute of wall time in each browser, and must catch no error in all that time (an
// uncaught exception such as a stack overflow's RangeError, or the program's abort printed to the
// console). A page a browser holds back (timers clamped to a second, a tab put to sleep) would
// play no minute at all, so the program's turns are counted all along and every stretch of the
// minute must have made a sound number of them; at the end the system must still be running.
// The engines play side by side, each in a browser of its own, so that the test takes the one
// minute and the browsers' start.
//
// Usage: node play_test.js WEB-FOLDER SCREENSHOT-TOOL WORK-FOLDER BROWSER[,BROWSER...]
// BROWSER: the engines of engines.js (chromium, firefox, webkit), separated by commas.
'use strict';

const { Checks, Session, sleep } = require('./harness.js');

const [webDir, , , browserNames] = process.argv.slice(2);
if (!browserNames) {
  console.error('usage: node play_test.js WEB-FOLDER SCREENSHOT-TOOL WORK-FOLDER BROWSER[,BROWSER...]');
  process.exit(2);
}

const LINK = '?G=200&planets=12';
// How long the page must play, and how often its turns are counted meanwhile.
const PLAY_SECONDS = 60;
const STRETCH_SECONDS = 5;
// The fewest turns a second any stretch may make. A page that runs makes 130 to 170 (Chromium,
// Firefox) and 60 to 95 (WebKit) on an idle 2-core machine, and never less than 25 so far with the
// other engines, another test and other builds beside it; a page whose timers a browser clamps to
// one a second, as some do to a tab in the background, makes one.
const MIN_TURNS_PER_SECOND = 5;
const PAUSE_BANNER = '=== 暂停 ===';

const checks = new Checks();

// The page's turn count, and whether the frame on the canvas shows the pause banner.
function state(tab) {
  return tab.page.evaluate((banner) => ({
    turns: Module.quillmereTurns,
    paused: Module.quillmereFrame.texts.some((t) => t.text === banner),
  }), PAUSE_BANNER);
}

async function play(session) {
  const name = session.name;
  const check = (what, judge) => checks.run(name + ': ' + what, judge);
  const tab = await session.play({ query: LINK });
  const start = { at: Date.now(), ...(await state(tab)) };
  const running = await check('the link ' + LINK + ' starts the system running', async () => {
    if (start.paused) return 'the frame shows the pause banner';
    const before = await tab.frame();
    await sleep(500);
    return (await tab.frame()) !== before || 'the frame did not change in half a second';
  });
  if (!running) return tab;

  // The turns of each stretch of the minute. A sample reads the page, which on WebKit also
  // collects the errors caught there since the last.
  const stretches = [];
  let last = start;
  const end = start.at + PLAY_SECONDS * 1000;
  while (Date.now() < end) {
    await sleep(Math.min(STRETCH_SECONDS * 1000, end - Date.now()));
    const now = { at: Date.now(), ...(await state(tab)) };
    stretches.push({ seconds: (now.at - last.at) / 1000, turns: now.turns - last.turns, paused: now.paused });
    last = now;
  }
  const rates = stretches.map((s) => (s.turns / s.seconds).toFixed(0));
  console.log('      ' + name + ': ' + (last.turns - start.turns) + ' turns in ' +
    ((last.at - start.at) / 1000).toFixed(1) + ' s; turns a second, ' + STRETCH_SECONDS + ' s at a time: ' + rates.join(' '));

  await check('a minute of play: no error caught in the page', () => {
    const errors = tab.errors();
    return errors.length === 0 || errors.join('\n      ');
  });
  await check('a minute of play: at least ' + MIN_TURNS_PER_SECOND + ' turns a second all along, never paused', () => {
    const slow = stretches.findIndex((s) => s.turns < MIN_TURNS_PER_SECOND * s.seconds);
    const paused = stretches.findIndex((s) => s.paused);
    if (paused !== -1) return 'the pause banner showed after ' + (paused + 1) * STRETCH_SECONDS + ' s';
    return slow === -1 || 'stretch ' + (slow + 1) + ' made ' + stretches[slow].turns + ' turns in ' +
      stretches[slow].seconds.toFixed(1) + ' s (turns a second: ' + rates.join(' ') + ')';
  });
  await check('the system still running at the end of the minute', async () => {
    const before = await tab.frame();
    await sleep(500);
    const moving = (await tab.frame()) !== before;
    const errors = tab.errors();
    if (errors.length > 0) return errors.join('\n      ');
    return moving || 'the frame stayed the same for half a second';
  });
  await check('the browser reached nothing but the page\'s server on 127.0.0.1', () => {
    const outside = session.reachedOutside();
    return outside.length === 0 || 'it tried ' + outside.join(', ');
  });
  return tab;
}

async function main() {
  const started = await Promise.allSettled(browserNames.split(',').map((name) => Session.start(name, { web: webDir })));
  const sessions = started.filter((s) => s.status === 'fulfilled').map((s) => s.value);
  try {
    const failed = started.find((s) => s.status === 'rejected');
    if (failed) throw failed.reason;
    return await Promise.all(sessions.map(play));
  } finally {
    await Promise.all(sessions.map((session) => session.close()));
  }
}

checks.exitWith(main);

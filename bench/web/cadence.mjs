// The page's cadence at the browser's refresh: in Chromium and Firefox ESR, headless and with
// a window on an Xvfb server, over rounds of 600 refreshes each, how many refreshes repeated
// the picture before and how many pictures were replaced before any refresh showed them
// (refresh_count.mjs). The program makes a new picture every 60th of a second, so at a 60 Hz
// refresh every refresh should show a new one.
//
// Usage (after scripts/web.sh), on cores of its own:
//   cd tests/web && taskset -c 11-14 node ../../bench/web/cadence.mjs ../../build-web/site
// Environment:
//   ENGINES=chromium,firefox   the engines (default both)
//   WINDOWS=headless,headed    headless, or a window on an Xvfb of the script's own (default both)
//   ROUNDS=3                   rounds of 600 refreshes per engine and window
//   BUSY=N                     N processes that spin on the same cores meanwhile (a busy machine)
//   RATE=HZ                    the page's requestAnimationFrame replaced by one at HZ, driven by
//                              timers: how the page keeps its 60 pictures a second on a 144 Hz
//                              or 50 Hz display
//   FRAME_RATE=HZ              Firefox's own refresh rate (its layout.frame_rate setting)
// Each line: engine, window, the refreshes' measured rate, repeated and dropped, the new
// pictures on the canvas a second and the program's frames a second (60 whatever the refresh
// rate, unless the rates are within a few percent: then one a refresh).
import {spawn} from 'node:child_process';
import os from 'node:os';
import {launchEngine, serveFolder} from '../../tests/web/browser.mjs';
import {countRefreshes} from './refresh_count.mjs';

const [site] = process.argv.slice(2);
if (!site) throw new Error('usage: node cadence.mjs SITE');
const engines = (process.env.ENGINES || 'chromium,firefox').split(',');
const windows = (process.env.WINDOWS || 'headless,headed').split(',');
const rounds = Number(process.env.ROUNDS || 3);
const busy = Number(process.env.BUSY || 0);
const rate = Number(process.env.RATE || 0);
const frameRate = Number(process.env.FRAME_RATE || 0);
const refreshes = 600;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A requestAnimationFrame of its own rate, on timers that aim at a fixed schedule, with the
// time of the schedule's step as the callbacks' time (as a browser gives its refresh's time).
function fakeRefreshRate(hz) {
  const period = 1000 / hz;
  let waiting = [], next = 0, id = 0;
  function tick() {
    const at = next;
    const now = performance.now();
    next += period;
    if (next < now) next = now + period;  // fell behind: a refresh was missed
    const callbacks = waiting;
    waiting = [];
    for (const [, callback] of callbacks) callback(at);
    setTimeout(tick, Math.max(0, next - performance.now()));
  }
  window.requestAnimationFrame = (callback) => {
    if (!next) {
      next = performance.now() + period;
      setTimeout(tick, period);
    }
    waiting.push([++id, callback]);
    return id;
  };
  window.cancelAnimationFrame = (handle) => { waiting = waiting.filter(([i]) => i !== handle); };
}

async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'pipe', 'ignore']});
  const display = await new Promise((resolve) => xvfb.stdout.once('data', (d) => resolve(`:${`${d}`.trim()}`)));
  return {xvfb, display};
}

const spinners = [];
for (let i = 0; i < busy; ++i) {
  spinners.push(spawn(process.execPath, ['-e', 'for (;;) {}'], {stdio: 'ignore'}));
}
const {server, origin} = await serveFolder(site);
let x = null;
try {
  console.log(`cores ${os.availableParallelism()}${busy ? `, ${busy} spinning` : ', quiet'}` +
              `${rate ? `, requestAnimationFrame at ${rate} Hz` : ''}` +
              `${frameRate ? `, Firefox's frame rate ${frameRate} Hz` : ''}`);
  for (const engine of engines) {
    for (const window of windows) {
      if (window === 'headed' && !x) x = await startXvfb();
      const prefs = frameRate ? {'layout.frame_rate': frameRate} : {};
      const {browser, close} = await launchEngine(
          engine, {headless: window !== 'headed', display: x?.display}, prefs);
      try {
        const page = await browser.newPage();
        await page.setViewport({width: 640, height: 480});
        if (rate) await page.evaluateOnNewDocument(fakeRefreshRate, rate);
        await page.goto(`${origin}/?seed=1&Timer=59&Pattern=0&Quotes=Off`);
        await page.waitForFunction(() => window.Module && Module.firstGraphicsAt, {timeout: 20000});
        await sleep(2000);
        for (let round = 1; round <= rounds; ++round) {
          const shown = await countRefreshes(page, refreshes);
          console.log(`${engine} ${window} round ${round}: ${refreshes} refreshes at ` +
                      `${shown.hz.toFixed(1)} Hz: ${shown.repeated} repeated, ${shown.dropped} dropped; ` +
                      `${shown.pictures.toFixed(1)} pictures and ${shown.frames.toFixed(1)} frames a second`);
        }
      } finally {
        await close();
      }
    }
  }
} finally {
  server.kill();
  if (x) x.xvfb.kill();
  for (const spinner of spinners) spinner.kill();
}

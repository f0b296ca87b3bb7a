// The page's frame log (the same lines as CHROMASWIRLER_FRAME_LOG writes for a window): the
// page runs in a headless Chromium at the given frame rate for the given seconds, the space
// bar ends the run and a second key lets the machine go, which writes the "made" line. The
// lines go to stdout, for bench/pacing.sh -p to report.
//
// Usage (after scripts/web.sh): cd tests/web && node ../../bench/web/pacing.mjs SITE SECONDS FPS
import {launchChromium, serveFolder} from '../../tests/web/browser.mjs';

const [site, seconds = '20', fps = '60'] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const {server, origin} = await serveFolder(site);
const {browser, close} = await launchChromium();
try {
  const page = await browser.newPage();
  await page.setViewport({width: 640, height: 480});
  // The page's own script defines Module; the log is asked for as it does.
  await page.evaluateOnNewDocument(() => {
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => module,
      set: (value) => { module = value; if (module) module.frameLog = []; },
    });
  });
  await page.goto(`${origin}/?fps=${fps}&Quotes=Off&Timer=59&Pattern=0&seed=1`);
  await page.waitForFunction(() => window.Module && Module.firstGraphicsAt, {timeout: 20000});
  await sleep(Number(seconds) * 1000);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => document.getElementById('messages').textContent !== '',
                             {timeout: 20000});
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Module.frameLog.some((l) => l.startsWith('made')),
                             {timeout: 20000});
  // Up to the "made" line: the next run has begun on the same page by then.
  const lines = await page.evaluate(
      () => Module.frameLog.slice(0, Module.frameLog.findIndex((l) => l.startsWith('made')) + 1));
  process.stdout.write(lines.join('\n') + '\n');
} finally {
  await close();
  server.kill();
}

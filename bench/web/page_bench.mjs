// Benchmarks of the page: its weight, and in headless Chromium and Firefox ESR the time from
// loading it to the first picture, the fields' times, and its processor time and cadence at
// 60 frames a second (pictures repeated or dropped at the browser's refreshes) beside a
// hand-written floor page (floor.html), next to the native program's at the same size.
//
// Usage (after scripts/web.sh and a native build):
//   cd tests/web && node ../../bench/web/page_bench.mjs ../../build-web ../../build/release/chromaswirler
// ENGINES=chromium (or firefox) measures one engine only.
// The native program runs full screen on an Xvfb of the page's size.
import {spawn, execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {launchEngine, serveFolder} from '../../tests/web/browser.mjs';
import {countRefreshes} from './refresh_count.mjs';

const [buildWeb, nativeProgram] = process.argv.slice(2);
const site = path.join(buildWeb, 'site');
const width = 640, height = 480;  // the window of both, 4:3
const seconds = 10;
const ticks = Number(execFileSync('getconf', ['CLK_TCK']).toString());
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const engines = (process.env.ENGINES || 'chromium,firefox').split(',');

// ---- weight: what a first visit loads before the first picture, and what installing adds
const installFiles = /^(icon-.*\.png|manifest\.webmanifest|service-worker\.js)$/;
const weigh = (names) => names.reduce(([raw, gzip], name) => {
  const bytes = fs.readFileSync(path.join(site, name));
  return [raw + bytes.length, gzip + zlib.gzipSync(bytes, {level: 9}).length];
}, [0, 0]);
const names = fs.readdirSync(site).sort();
for (const name of names) {
  const [raw, gzip] = weigh([name]);
  console.log(`${name}: ${raw} bytes, ${gzip} gzipped`);
}
const [pageRaw, pageGzip] = weigh(names.filter((n) => !installFiles.test(n)));
const [installRaw, installGzip] = weigh(names.filter((n) => installFiles.test(n)));
console.log(`page: ${pageRaw} bytes, ${pageGzip} gzipped; installing adds ${installRaw} bytes, ${installGzip} gzipped`);

// ---- processor time of a process and all its descendants, in seconds
function treeCpu(root) {
  const children = new Map();
  const cpu = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8'); } catch { continue; }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const ppid = Number(fields[1]);
    cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / ticks);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(entry));
  }
  let total = 0;
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    total += cpu.get(pid) || 0;
    stack.push(...(children.get(pid) || []));
  }
  return total;
}

async function cpuOver(root, ms) {
  const before = treeCpu(root);
  await sleep(ms);
  return (treeCpu(root) - before) / (ms / 1000);
}

// ---- the page, in each engine
const {server, origin} = await serveFolder(buildWeb);
try {
  for (const engine of engines) {
    const {browser, close: closeBrowser} = await launchEngine(engine);
    try {
      const timing = await browser.newPage();
      const lines = [];
      timing.on('console', (m) => lines.push(m.text()));
      await timing.goto(`${origin}/bench/field_timing.html`);
      for (let i = 0; i < 600 && !lines.some((l) => l.startsWith('all 69')); ++i) await sleep(100);
      console.log(`${engine}: fields: ${lines.find((l) => l.startsWith('all 69'))}`);
      await timing.close();

      // A fresh page each time, its service worker (if any) not yet there to serve it.
      const loads = [];
      for (let i = 0; i < 5; ++i) {
        const page = await browser.newPage();
        await page.setViewport({width, height});
        await page.goto(`${origin}/site/?seed=${i + 1}&Timer=59&load=${Date.now()}`);
        await page.waitForFunction(() => window.Module && Module.firstGraphicsAt, {timeout: 20000});
        loads.push(await page.evaluate(() => Module.firstGraphicsAt));
        await page.close();
      }
      loads.sort((a, b) => a - b);
      console.log(`${engine}: load to first picture: median ${loads[2].toFixed(0)} ms (${loads.map((t) => t.toFixed(0)).join(', ')})`);

      // The page and the floor page alternately, each twice, in the same browser.
      const pid = browser.process().pid;
      for (const round of [1, 2]) {
        for (const [what, address] of [['page', `${origin}/site/?seed=1&Timer=59`],
                                       ['floor page', `${origin}/bench/floor.html`]]) {
          const page = await browser.newPage();
          await page.setViewport({width, height});
          await page.goto(address);
          await page.waitForFunction(() => (window.Module ? Module.firstGraphicsAt : window.picturesDrawn > 0),
                                     {timeout: 20000});
          await sleep(2000);
          const shown = await countRefreshes(page, 600);
          const cpu = await cpuOver(pid, seconds * 1000);
          console.log(`${engine} round ${round}: ${what} at ${width} x ${height}: ${(cpu * 100).toFixed(1)} % of a core; ` +
                      `600 refreshes at ${shown.hz.toFixed(1)} Hz: ${shown.repeated} repeated, ${shown.dropped} dropped`);
          await page.close();
        }
      }
    } finally {
      await closeBrowser();
    }
  }
} finally {
  server.kill();
}

// ---- the native program at the same size, full screen on an X server of that size
if (nativeProgram) {
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', `${width}x${height}x24`,
                              '-nolisten', 'tcp'], {stdio: ['ignore', 'pipe', 'ignore']});
  const display = await new Promise((resolve) => xvfb.stdout.once('data', (d) => resolve(`${d}`.trim())));
  const native = spawn(nativeProgram, ['Timer:59', '--seed', '1'],
                       {stdio: 'ignore', env: {...process.env, DISPLAY: `:${display}`}});
  await sleep(3000);
  const x = await Promise.all([cpuOver(native.pid, seconds * 1000), cpuOver(xvfb.pid, seconds * 1000)]);
  console.log(`native program at 60 fps, ${width} x ${height}: ${(x[0] * 100).toFixed(1)} % of a core, its X server ${(x[1] * 100).toFixed(1)} %`);
  native.kill('SIGTERM');
  xvfb.kill('SIGTERM');
}

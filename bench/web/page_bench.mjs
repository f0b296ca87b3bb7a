// Benchmarks of the page: its weight, the time from loading it to the first picture, the
// slowest field in Chromium, and the processor time of the page at 60 frames a second next
// to the native program's at the same size.
//
// Usage (after scripts/web.sh and a native build):
//   cd tests/web && node ../../bench/web/page_bench.mjs ../../build-web ../../build/release/chromaswirler
// The native program runs full screen on an Xvfb of the page's size.
import {spawn, execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {launchChromium, serveFolder} from '../../tests/web/browser.mjs';

const [buildWeb, nativeProgram] = process.argv.slice(2);
const site = path.join(buildWeb, 'site');
const width = 640, height = 480;  // the window of both, 4:3
const seconds = 10;
const ticks = Number(execFileSync('getconf', ['CLK_TCK']).toString());
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- weight
let raw = 0, gzip = 0;
for (const name of fs.readdirSync(site)) {
  const bytes = fs.readFileSync(path.join(site, name));
  raw += bytes.length;
  gzip += zlib.gzipSync(bytes, {level: 9}).length;
  console.log(`${name}: ${bytes.length} bytes, ${zlib.gzipSync(bytes, {level: 9}).length} gzipped`);
}
console.log(`page: ${raw} bytes, ${gzip} gzipped`);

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

// ---- the page
const {server, origin} = await serveFolder(buildWeb);
const {browser, close: closeBrowser} = await launchChromium();
try {
  const timing = await browser.newPage();
  const lines = [];
  timing.on('console', (m) => lines.push(m.text()));
  await timing.goto(`${origin}/bench/field_timing.html`);
  for (let i = 0; i < 600 && !lines.some((l) => l.startsWith('all 69')); ++i) await sleep(100);
  console.log(`fields in Chromium: ${lines.find((l) => l.startsWith('all 69'))}`);
  await timing.close();

  const loads = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await page.setViewport({width, height});
    await page.goto(`${origin}/site/?seed=${i + 1}&Timer=59`);
    await page.waitForFunction(() => window.Module && Module.firstGraphicsAt, {timeout: 20000});
    loads.push(await page.evaluate(() => Module.firstGraphicsAt));
    await page.close();
  }
  loads.sort((a, b) => a - b);
  console.log(`load to first picture: median ${loads[2].toFixed(0)} ms (${loads.map((t) => t.toFixed(0)).join(', ')})`);

  const page = await browser.newPage();
  await page.setViewport({width, height});
  await page.goto(`${origin}/site/?seed=1&Timer=59`);
  await page.waitForFunction(() => window.Module && Module.firstGraphicsAt, {timeout: 20000});
  await sleep(2000);
  const drawnBefore = await page.evaluate(() => Module.picturesDrawn);
  const pageCpu = await cpuOver(browser.process().pid, seconds * 1000);
  const drawn = (await page.evaluate(() => Module.picturesDrawn)) - drawnBefore;
  console.log(`page at 60 fps, ${width} x ${height}: Chromium ${(pageCpu * 100).toFixed(1)} % of a core, ${(drawn / seconds).toFixed(1)} pictures a second`);
} finally {
  await closeBrowser();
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

// Takes the README's picture of the page with Chromium: the page at 640 x 480 after two
// seconds of the given settings.
// Usage: cd tests/web && node screenshot.mjs SITE_DIR QUERY OUTPUT.png
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [site, query, output] = process.argv.slice(2);
const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                                 '--directory', site], {stdio: ['ignore', 'pipe', 'ignore']});
const origin = await new Promise((resolve) => {
  let text = '';
  server.stdout.on('data', (c) => {
    text += c;
    const m = /port (\d+)/.exec(text);
    if (m) resolve(`http://127.0.0.1:${m[1]}`);
  });
});
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'chromaswirler-shot-'));
const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
              '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`];
if (process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args});
try {
  const page = await browser.newPage();
  await page.setViewport({width: 640, height: 480});
  await page.goto(`${origin}/${query}`);
  await page.waitForFunction(() => window.Module && Module.firstGraphicsAt, {timeout: 20000});
  await new Promise((resolve) => setTimeout(resolve, 2000));
  await page.screenshot({path: output});
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(profile, {recursive: true, force: true});
}

// The page served from a folder on 127.0.0.1 and a headless browser to look at it (Debian's
// Chromium, or its Firefox ESR over WebDriver BiDi): shared by the page's tests, its benchmark
// and the README's screenshot.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// Serves `folder` with Python's web server on a free port of 127.0.0.1. Returns the server
// process and the page's origin.
export async function serveFolder(folder) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                                   '--directory', folder], {stdio: ['ignore', 'pipe', 'ignore']});
  const origin = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /port (\d+)/.exec(text);
      if (m) resolve(`http://127.0.0.1:${m[1]}`);
    });
    server.on('exit', () => reject(new Error('the web server did not start')));
  });
  return {server, origin};
}

// Debian's Chromium, headless, with a fresh profile and nothing that reaches out to the
// network. Only root goes without the sandbox, since Chromium will not start as root with it.
// close() ends the browser and removes the profile.
export async function launchChromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'chromaswirler-chromium-'));
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true, args});
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
}

// Debian's Firefox ESR, headless, driven over WebDriver BiDi, with a fresh profile (puppeteer
// makes and removes it) and nothing that reaches out to the network.
export async function launchFirefox() {
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
    extraPrefsFirefox: {'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false,
                        'datareporting.policy.dataSubmissionEnabled': false,
                        'toolkit.telemetry.enabled': false,
                        'network.captive-portal-service.enabled': false}});
  return {browser, close: () => browser.close()};
}

// The engine named by $ENGINE ("chromium", the default, or "firefox").
export function engineName() {
  const name = process.env.ENGINE || 'chromium';
  if (name !== 'chromium' && name !== 'firefox') throw new Error(`no such engine: ${name}`);
  return name;
}

export function launchEngine(name = engineName()) {
  return name === 'firefox' ? launchFirefox() : launchChromium();
}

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
// close() ends the browser and removes the profile. {headless: false, display: ':N'} opens
// its window on that X server instead.
export async function launchChromium({headless = true, display} = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'chromaswirler-chromium-'));
  const args = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless, args,
                                          env: displayEnv(display)});
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
}

// Debian's Firefox ESR, headless, driven over WebDriver BiDi, with a fresh profile (puppeteer
// makes and removes it) and nothing that reaches out to the network; `prefs` adds preferences.
// {headless: false, display: ':N'} opens its window on that X server instead.
export async function launchFirefox(prefs = {}, {headless = true, display} = {}) {
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless,
    env: displayEnv(display),
    extraPrefsFirefox: {'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false,
                        'datareporting.policy.dataSubmissionEnabled': false,
                        'toolkit.telemetry.enabled': false,
                        'network.captive-portal-service.enabled': false, ...prefs}});
  return {browser, close: () => browser.close()};
}

// The engine named by $ENGINE ("chromium", the default, or "firefox").
export function engineName() {
  const name = process.env.ENGINE || 'chromium';
  if (name !== 'chromium' && name !== 'firefox') throw new Error(`no such engine: ${name}`);
  return name;
}

// `window` as launchChromium takes it; `prefs` are Firefox's only.
export function launchEngine(name = engineName(), window = {}, prefs = {}) {
  return name === 'firefox' ? launchFirefox(prefs, window) : launchChromium(window);
}

// The environment of a browser on the X server `display`, or the usual one.
function displayEnv(display) {
  return display ? {...process.env, DISPLAY: display} : process.env;
}

// Serves `folder` from node on a free port of 127.0.0.1, with the faults a visitor meets:
// `missing` names files answered with 404, `slow` maps names to milliseconds they are held
// back. Returns {origin, close, requests} (requests: the names asked for, in order).
import http from 'node:http';
export async function serveWithFaults(folder, {missing = [], slow = {}} = {}) {
  const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
                 '.wasm': 'application/wasm', '.png': 'image/png',
                 '.webmanifest': 'application/manifest+json'};
  const requests = [];
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
    if (name === '') name = 'index.html';
    requests.push(name);
    const file = path.join(folder, name);
    if (missing.includes(name) || name.includes('..') || !fs.existsSync(file)) {
      response.writeHead(404).end('not found');
      return;
    }
    const send = () => {
      response.writeHead(200, {'Content-Type': types[path.extname(name)] || 'application/octet-stream',
                               'Cache-Control': 'no-cache'});
      response.end(fs.readFileSync(file));
    };
    if (slow[name]) setTimeout(send, slow[name]); else send();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const close = () => new Promise((resolve) => {
    server.closeAllConnections();
    server.close(resolve);
  });
  return {origin: `http://127.0.0.1:${server.address().port}`, close, requests};
}

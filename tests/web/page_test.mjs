// The page end to end in a headless Chromium or Firefox ESR ($ENGINE), driven by
// puppeteer-core: the picture in the colours of the registers, pixel for pixel against the
// native program's field; the picture moving by itself; the screens by their keys; a wrong
// setting's message; a new picture at every refresh of the browser, none left out; no
// drawing while the page is hidden; the end text and a new run; the 4:3 box; full screen by
// F and double click; the next pattern by a tap. Then what a visitor
// meets: the words while loading, on every failure and without JavaScript; input before the
// program is ready; the wrong-settings screen and its way out; touch; the line while a first
// picture is drawn slowly; offline after one visit, a new build's cache; the manifest.
//
// Usage: node --test page_test.mjs, with SITE (the built page's folder), NATIVE_DIGESTS (the
// native digests program's output) and NATIVE_SCREENS (a folder with the native program's
// pictures of its two screens after the keys of the screen tests, seed 5, Quotes:Off,
// Timer:59) in the environment.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {engineName, launchEngine, launchFirefox, serveFolder, serveWithFaults} from './browser.mjs';

const site = process.env.SITE;
const nativeDigests = fs.readFileSync(process.env.NATIVE_DIGESTS, 'utf8');
const nativeScreens = process.env.NATIVE_SCREENS;

let server;
let origin;
let browser;
let closeBrowser;

before(async () => {
  ({server, origin} = await serveFolder(site));
  ({browser, close: closeBrowser} = await launchEngine());
});

after(async () => {
  if (closeBrowser) await closeBrowser();
  if (server) server.kill();
});

async function open(query, viewport = {width: 640, height: 480}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.setViewport(viewport);
  await page.goto(`${origin}/${query}`);
  await page.waitForFunction(() => window.Module && Module.picturesDrawn > 0, {timeout: 20000});
  return page;
}

// Two presses in one go: Firefox's remote protocol makes one press of a click that asks for a
// click count of two, and two clicks sent one by one come too far apart to be a double click.
async function doubleClick(page, x, y) {
  await page.mouse.click(x, y, {count: 2});
}

const canvasWidth = (page) => page.evaluate(() => document.getElementById('canvas').width);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The picture the page saves (the indexed PNG of the export) and the canvas, read at one
// moment: the program is asleep in between, as it always is while the page's scripts run.
async function savedPictureAndCanvas(page) {
  return page.evaluate(() => {
    // Bytes travel as base64: a plain array of a million numbers takes Firefox's remote
    // protocol tens of seconds.
    const base64 = (bytes) => {
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(text);
    };
    let png = null;
    Module.onPictureSaved = (bytes) => { png = base64(bytes); };
    Module._chromaswirler_save_picture();
    const canvas = document.getElementById('canvas');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return {png, rgba: base64(rgba), width: canvas.width, height: canvas.height};
  }).then((r) => ({...r, png: Buffer.from(r.png, 'base64'),
                   rgba: [...Buffer.from(r.rgba, 'base64')]}));
}

// Reads an 8-bit indexed PNG: the page's encoding (filter 0 on every row) or the native
// program's (libpng's filters), one byte a pixel.
function readIndexedPng(bytes) {
  const buffer = Buffer.from(bytes);
  assert.deepEqual([...buffer.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  let at = 8;
  let width = 0, height = 0, palette = null;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8);
      assert.equal(body[9], 3);
      assert.equal(body[12], 0, 'interlaced');
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const indices = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const line = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    const row = y * width;
    for (let x = 0; x < width; ++x) {
      const left = x > 0 ? indices[row + x - 1] : 0;
      const up = y > 0 ? indices[row - width + x] : 0;
      const upLeft = x > 0 && y > 0 ? indices[row - width + x - 1] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      } else assert.equal(filter, 0, 'row filter');
      indices[row + x] = (line[x] + predicted) & 0xff;
    }
  }
  return {width, height, palette, indices};
}

// The first pixel of the canvas (RGBA) that is not the colour of its index in the picture
// through the picture's palette, described; '' if there is none.
function canvasMismatch(picture, rgba) {
  for (let i = 0; i < picture.indices.length; ++i) {
    const c = picture.indices[i];
    const expected = [...picture.palette.subarray(3 * c, 3 * c + 3), 255].join();
    const actual = rgba.slice(4 * i, 4 * i + 4).join();
    if (actual !== expected) {
      return `pixel (${i % picture.width}, ${Math.floor(i / picture.width)}): ${actual} for ` +
             `index ${c}, register ${expected}`;
    }
  }
  return '';
}

function fnv1a(bytes) {
  let hash = 0xcbf29ce484222325n;
  for (const b of bytes) hash = BigInt.asUintN(64, (hash ^ BigInt(b)) * 0x100000001b3n);
  return hash.toString(16).padStart(16, '0');
}

function nativeDigestOf(pattern) {
  const m = new RegExp(`^pattern ${pattern} ([0-9a-f]{16})$`, 'm').exec(nativeDigests);
  assert.ok(m, `no native digest of pattern ${pattern}`);
  return m[1];
}

// Pattern 0 has the emulated quotients, 39 the software cosine, 63 the most lookups.
for (const pattern of [0, 39, 63]) {
  test(`Mirror 9 shows the field of pattern ${pattern} through the registers, pixel for pixel`,
       async () => {
    // One frame a second: the saved picture is the last frame, and the canvas shows it,
    // whenever it is read (the save puts a shift that no refresh showed yet on the canvas
    // first). Read three times, the frames moving on in between.
    const page = await open(`?Mirror=9&Static=0&Pattern=${pattern}&Timer=59&fps=1&seed=5`);
    await page.waitForFunction(() => document.getElementById('canvas').width === 320);
    await sleep(1500);
    for (let read = 0; read < 3; ++read) {
      if (read > 0) await sleep(300 + 150 * read);
      const {png, rgba, width, height} = await savedPictureAndCanvas(page);
      const picture = readIndexedPng(png);
      assert.equal(width, 320);
      assert.equal(height, 200);
      assert.equal(fnv1a(picture.indices), nativeDigestOf(pattern),
                   'the field differs from the native program\'s');
      assert.equal(canvasMismatch(picture, rgba), '', `read ${read}`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

test('the picture changes by itself', async () => {
  const page = await open('?seed=2&Timer=59');
  await page.waitForFunction(() => document.getElementById('canvas').width === 320);
  const grab = () => page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    return Array.from(canvas.getContext('2d').getImageData(0, 0, 320, 200).data).join();
  });
  await sleep(500);
  const first = await grab();
  await sleep(500);
  assert.notEqual(await grab(), first);
  await page.close();
});

test('O and P open their screens and the space bar returns to the display', async () => {
  const page = await open('?seed=3&Timer=59');
  await page.waitForFunction(() => document.getElementById('canvas').width === 320);
  for (const key of ['KeyO', 'KeyP']) {
    await page.keyboard.press(key);
    await page.waitForFunction(() => document.getElementById('canvas').width === 640,
                               {timeout: 5000});
    assert.equal(await page.evaluate(() => document.getElementById('canvas').height), 400);
    await page.keyboard.press(' ');
    await page.waitForFunction(() => document.getElementById('canvas').width === 320,
                               {timeout: 5000});
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The text screens drawn in the same font and layout as the native program's, and worked by
// the same keys: the same colour index at every one of the 256,000 pixels after the same
// keys, and the canvas showing them through the registers.
for (const [keys, file] of [['O', 'config.png'], ['P', 'patterns.png'],
                           ['O29]xxxxx', 'config-edited.png'], ['P]]x]]]x', 'patterns-edited.png']]) {
  test(`the screen after the keys ${keys} is the native program's, pixel for pixel`, async () => {
    // Timer=59: a minute that ends before the keys would end the pattern and choose another.
    const page = await open('?seed=5&Quotes=Off&Timer=59');
    await page.waitForFunction(() => document.getElementById('canvas').width === 320);
    await page.keyboard.type(keys);
    await page.waitForFunction(() => document.getElementById('canvas').width === 640,
                               {timeout: 5000});
    const native = readIndexedPng(fs.readFileSync(path.join(nativeScreens, file)));
    // Until the screen has taken the keys. The canvas shows what is saved at every read:
    // the colour ramp steps every second refresh, and a step that no refresh showed yet is
    // put on the canvas by the save.
    let differences = -1;
    for (let attempt = 0; attempt < 6 && differences !== 0; ++attempt) {
      await sleep(300);
      const {png, rgba} = await savedPictureAndCanvas(page);
      const shown = readIndexedPng(png);
      assert.equal(shown.width, 640);
      assert.equal(shown.height, 400);
      differences = 0;
      for (let i = 0; i < shown.indices.length; ++i)
        differences += shown.indices[i] !== native.indices[i];
      assert.equal(canvasMismatch(shown, rgba), '', `read ${attempt}`);
    }
    assert.equal(differences, 0);
    // Then at moments spread over the ramp's two refreshes, one ramp step or more apart.
    for (let read = 0; read < 4; ++read) {
      await sleep(40 + 11 * read);
      const {png, rgba} = await savedPictureAndCanvas(page);
      assert.equal(canvasMismatch(readIndexedPng(png), rgba), '', `read ${read} after the keys`);
    }
    await page.close();
  });
}

test('a wrong setting shows its message instead of a run', async () => {
  const page = await open('?Mirror=0&Palette=Bars');
  await page.waitForFunction(() => document.getElementById('messages').textContent !== '');
  assert.equal(await page.evaluate(() => document.getElementById('messages').textContent),
               'The mirrors value is incorrect\n');
  await sleep(500);
  assert.equal(await canvasWidth(page), 640);  // the text screen, never the graphics
  await page.close();
});

// Pictures at the browser's refreshes, on refreshes that the test makes itself (the page's
// requestAnimationFrame replaced): each refresh puts the next picture on the canvas, none
// left out, however late it comes; the program, drawing its frames meanwhile, hands the page
// one picture between two refreshes, never more.
test('each refresh of the browser shows the next picture, none left out', async () => {
  const page = await browser.newPage();
  await page.setViewport({width: 640, height: 480});
  await page.evaluateOnNewDocument(() => {
    let waiting = [];
    window.requestAnimationFrame = (callback) => waiting.push(callback);
    window.cancelAnimationFrame = () => {};
    window.refreshNow = () => {
      const callbacks = waiting;
      waiting = [];
      const time = performance.now();
      for (const callback of callbacks) callback(time);
    };
  });
  await page.goto(`${origin}/?seed=1&Timer=59&Pattern=0&Quotes=Off`);
  await page.waitForFunction(() => {
    refreshNow();
    return window.Module && Module.firstGraphicsAt;
  }, {polling: 20, timeout: 20000});
  const steps = await page.evaluate(async () => {
    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const steps = [];
    for (let i = 0; i < 120; ++i) {
      // Until the program has a picture the canvas has not shown; every tenth refresh comes
      // three frames late.
      for (let w = 0; w < 1000 && Module.picturesMade === Module.picturesDrawn; ++w) await sleep(2);
      if (i % 10 === 9) await sleep(50);
      const before = Module.picturesDrawn;
      refreshNow();
      steps.push(Module.picturesDrawn - before);
    }
    return steps;
  });
  assert.deepEqual(steps, Array(120).fill(1));
  await page.close();
});

test('a hidden page draws nothing and goes on when shown again', async () => {
  const page = await open('?seed=4&Timer=59');
  await page.waitForFunction(() => document.getElementById('canvas').width === 320);
  const other = await browser.newPage();
  await other.bringToFront();
  assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
  const hidden = await page.evaluate(() => Module.picturesDrawn);
  await sleep(1000);
  assert.equal(await page.evaluate(() => Module.picturesDrawn), hidden);
  await page.bringToFront();
  await page.waitForFunction((n) => Module.picturesDrawn > n + 5, {timeout: 5000}, hidden);
  await other.close();
  await page.close();
});

test('the space bar ends the run with the end text, and a key starts a new one', async () => {
  const page = await open('?seed=6&Quotes=Off');
  await page.waitForFunction(() => document.getElementById('canvas').width === 320);
  await page.keyboard.press(' ');
  // The text of the run (for screen readers) gives way to the end text.
  await page.waitForFunction(() => document.getElementById('messages').textContent !== '' &&
      !document.getElementById('messages').textContent.startsWith('Animated colour patterns'),
                             {timeout: 5000});
  assert.equal(await page.evaluate(() => document.getElementById('messages').textContent),
               'Chromaswirler v5\n\n');
  assert.equal(await canvasWidth(page), 640);  // drawn before the text is given to the page
  await page.keyboard.press('KeyQ');
  await page.waitForFunction(() => document.getElementById('canvas').width === 320,
                             {timeout: 5000});
  // The screen-reader text follows: the end text is gone with the new run.
  await page.waitForFunction(
      () => document.getElementById('messages').textContent.startsWith('Animated colour patterns'),
      {timeout: 2000});
  await page.close();
});

test('the picture fills the largest 4:3 box of the window, in device pixels', async () => {
  for (const [width, height, scale, box] of [[1000, 500, 1, [166, 0, 667, 500]],
                                            [400, 600, 2, [0, 150, 400, 300]]]) {
    const page = await open('?seed=7', {width, height, deviceScaleFactor: scale});
    const rect = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    });
    for (let i = 0; i < 4; ++i) assert.ok(Math.abs(rect[i] - box[i]) <= 0.5, `${rect} ${box}`);
    assert.equal(await page.evaluate(
        () => getComputedStyle(document.getElementById('canvas')).imageRendering), 'pixelated');
    await page.close();
  }
});

async function shownFieldDigest(page) {
  const {png} = await savedPictureAndCanvas(page);
  return fnv1a(readIndexedPng(png).indices);
}

test('F and a double click switch full screen, and F is no key of the program', async () => {
  const page = await open('?Mirror=9&Static=0&Pattern=27&Timer=59&fps=1&seed=8');
  await page.waitForFunction(() => document.getElementById('canvas').width === 320);
  await sleep(1200);
  const fullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
  await page.keyboard.press('KeyF');
  await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 2000});
  await page.keyboard.press('KeyF');
  await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 2000});
  await doubleClick(page, 320, 240);
  await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 2000});
  assert.equal(await fullScreen(), true);
  // Two seconds, two frames later, still pattern 27: neither F nor the clicks went on.
  await sleep(2000);
  assert.equal(await shownFieldDigest(page), nativeDigestOf(27));
  await page.close();
});

test('a tap shows the next pattern', async () => {
  const page = await browser.newPage();
  await page.setViewport({width: 640, height: 480, hasTouch: true});
  await page.goto(`${origin}/?Mirror=9&Static=0&Pattern=27&Timer=59&fps=1&seed=9`);
  await page.waitForFunction(() => window.Module && Module.firstGraphicsAt, {timeout: 20000});
  await sleep(1200);
  assert.equal(await shownFieldDigest(page), nativeDigestOf(27));
  // The next pattern is drawn at random among all 69, so it may be 27 again: tap once more.
  let digest = nativeDigestOf(27);
  for (let tap = 0; tap < 3 && digest === nativeDigestOf(27); ++tap) {
    await page.touchscreen.tap(320, 240);
    for (let i = 0; i < 20 && digest === nativeDigestOf(27); ++i) {
      await sleep(250);
      digest = await shownFieldDigest(page);
    }
  }
  assert.notEqual(digest, nativeDigestOf(27));
  assert.match(nativeDigests, new RegExp(`^pattern \\d+ ${digest}$`, 'm'));  // a whole field
  await page.close();
});

// ---- What a visitor meets before the first picture, when the page cannot run, and on a phone.

async function openPlain(url, {viewport = {width: 640, height: 480}, setup} = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.setViewport(viewport);
  if (setup) await setup(page);
  await page.goto(url);
  return page;
}

const shownText = (page, id) => page.evaluate((id) => {
  const element = document.getElementById(id);
  return element.hidden ? '' : element.textContent;
}, id);

test('"Loading…" stands over the canvas until the first picture, and goes with it', async () => {
  const server = await serveWithFaults(site, {slow: {'chromaswirler.wasm': 1500}});
  const page = await openPlain(`${server.origin}/?seed=1&Timer=59`);
  assert.equal(await page.evaluate(() => Module.picturesDrawn), 0);
  assert.equal(await shownText(page, 'loading'), 'Loading…');
  await page.waitForFunction(() => Module.picturesDrawn > 0, {timeout: 20000});
  await page.waitForFunction(() => document.getElementById('loading').hidden, {timeout: 2000});
  assert.deepEqual(page.errors, []);
  await page.close();
  await server.close();
});

for (const [what, faults, setup, words] of [
  ['a missing chromaswirler.wasm', {missing: ['chromaswirler.wasm']}, null,
   /could not be loaded.*chromaswirler\.wasm.*reload the page/s],
  ['a missing chromaswirler.js', {missing: ['chromaswirler.js']}, null,
   /could not be loaded.*chromaswirler\.js.*reload the page/s],
  ['a browser without WebAssembly', {},
   (page) => page.evaluateOnNewDocument(() => { delete window.WebAssembly; }),
   /cannot run the page.*WebAssembly is missing or switched off/s],
]) {
  test(`${what} is said in the page, with what to do`, async () => {
    const server = await serveWithFaults(site, faults);
    const page = await openPlain(`${server.origin}/?seed=1`, {setup});
    await page.waitForFunction(() => !document.getElementById('failure').hidden, {timeout: 20000});
    assert.match(await shownText(page, 'failure'), words);
    assert.equal(await shownText(page, 'loading'), '');
    assert.equal(await page.evaluate(() => Module.picturesDrawn), 0);
    // Without WebAssembly the program is not even fetched.
    if (setup) assert.ok(!server.requests.includes('chromaswirler.js'), server.requests.join());
    await page.close();
    await server.close();
  });
}

test('a trap of the running program is said in the page, with what to do', async () => {
  const page = await openPlain(`${origin}/?seed=1&Timer=59`);
  await page.waitForFunction(() => Module.picturesDrawn > 0, {timeout: 20000});
  // As a trap in one of the program's callbacks reaches the page: from a script of the page
  // (the protocol's own scripts' errors reach no handler of the page).
  await page.addScriptTag({content:
      'setTimeout(function () { throw new WebAssembly.RuntimeError("unreachable"); });'});
  await page.waitForFunction(() => !document.getElementById('failure').hidden, {timeout: 5000});
  assert.match(await shownText(page, 'failure'), /program stopped.*Reload the page.*unreachable/s);
  await page.close();
});

test('without JavaScript the page says that it needs it', async () => {
  // Firefox's remote protocol cannot switch scripts off in a page: a Firefox of its own then.
  const firefox = engineName() === 'firefox' ? await launchFirefox({'javascript.enabled': false}) : null;
  const page = await (firefox ? firefox.browser : browser).newPage();
  if (!firefox) await page.setJavaScriptEnabled(false);
  await page.goto(`${origin}/?seed=1`);
  const shown = await page.$eval('noscript .notice', (e) => {
    const r = e.getBoundingClientRect();
    return {text: e.textContent, seen: r.width > 0 && r.height > 0};
  });
  assert.match(shown.text, /needs JavaScript.*Switch JavaScript on/s);
  assert.equal(shown.seen, true);
  await page.close();
  if (firefox) await firefox.close();
});

test('the page opened from the disk runs, or says to open it through a web server', async () => {
  const page = await openPlain(`file://${path.resolve(site, 'index.html')}?seed=1&Timer=59`);
  await page.waitForFunction(
      () => Module.picturesDrawn > 0 || !document.getElementById('failure').hidden,
      {timeout: 20000});
  if (engineName() === 'chromium') {
    // Chromium loads no program file beside a page from the disk.
    assert.match(await shownText(page, 'failure'), /from the disk.*through a web server.*http\.server/s);
  } else {
    assert.equal(await shownText(page, 'failure'), '');  // Firefox runs it from the disk
    assert.ok(await page.evaluate(() => Module.picturesDrawn > 0));
  }
  await page.close();
});

test('a tap, Ctrl+S and a resize before the program is ready are applied once it is',
     async () => {
  // Held back long enough for the input below on a slow machine too.
  const server = await serveWithFaults(site, {slow: {'chromaswirler.wasm': 4000}});
  const page = await openPlain(`${server.origin}/?Mirror=9&Static=0&Pattern=27&Timer=59&fps=1&seed=9`,
                               {viewport: {width: 640, height: 480, hasTouch: true}});
  await page.evaluate(() => {
    window.saved = [];
    Module.onPictureSaved = (png, name) => window.saved.push([png.length, name]);
  });
  assert.equal(await page.evaluate(() => Module.pageReady), false);
  await page.touchscreen.tap(320, 240);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyS');
  await page.keyboard.up('Control');
  await page.setViewport({width: 1000, height: 500, hasTouch: true});
  await sleep(400);  // past the wait for a second tap
  assert.equal(await page.evaluate(() => Module.pageReady), false);
  await page.waitForFunction(() => Module.pageReady && window.saved.length > 0, {timeout: 20000});
  const [[size, name]] = await page.evaluate(() => window.saved);
  assert.ok(size > 100);
  // Named by the local time, as a window's screenshot is.
  const m = /^chromaswirler-(\d{4})(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d)\.png$/.exec(name);
  assert.ok(m, name);
  const named = new Date(+m[1], m[2] - 1, +m[3], +m[4], +m[5], +m[6]);
  assert.ok(Math.abs(Date.now() - named) < 60000, `${name} is not the local time`);
  // The layout of the window as it was when the program became ready.
  const rect = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  });
  [166, 0, 667, 500].forEach((v, i) => assert.ok(Math.abs(rect[i] - v) <= 0.5, `${rect}`));
  // The tap ends the first pattern after its first frame.
  let digest = nativeDigestOf(27);
  for (let i = 0; i < 30 && digest === nativeDigestOf(27); ++i) {
    await sleep(250);
    digest = await shownFieldDigest(page);
  }
  assert.notEqual(digest, nativeDigestOf(27));
  assert.match(nativeDigests, new RegExp(`^pattern \\d+ ${digest}$`, 'm'));
  assert.deepEqual(page.errors, []);
  await page.close();
  await server.close();
});

for (const [query, messages, help] of [
  ['?Mirror=0&Res=Huge', ['The mirrors value is incorrect', 'The res value is incorect'],
   ['Mirror=N: mirror mode, 1 to 9 (default 1)', 'Res=WORD: High, Medium or Low (default High)']],
  ['?seed=abc&Delay=5&Delay=300&fps=2000',
   ['seed must be a whole number from 0 to 18446744073709551615',
    'fps must be a whole number from 0 to 1000 (0 = as fast as it goes)',
    'The delay value is incorrect'],
   ['Delay=N: pause before each drawn line, 0 to 255 ms (default 0)']],
  ['?record=png&Mirror=3', ['record must be gif, webp or mp4 (the form of a recording)'], []],
]) {
  test(`wrong settings (${query}) say what they take and lead to the defaults`, async () => {
    for (const leave of ['Enter', 'click']) {
      const page = await openPlain(`${origin}/${query}`);
      await page.waitForFunction(() => !document.getElementById('settings-error').hidden,
                                 {timeout: 20000});
      const shown = await page.evaluate(() => {
        const box = document.getElementById('settings-error');
        return {messages: box.querySelector('.messages').textContent,
                help: [...box.querySelectorAll('.help li')].map((li) => li.textContent),
                link: box.querySelector('a').href,
                focused: document.activeElement === box.querySelector('a')};
      });
      assert.equal(shown.messages, messages.join('\n'));
      assert.deepEqual(shown.help, help);
      assert.equal(shown.link, `${origin}/`);
      assert.equal(shown.focused, true);
      assert.equal(await canvasWidth(page), 640);  // the text screen of the messages
      if (leave === 'Enter') await page.keyboard.press('Enter');
      else await page.click('#settings-error a');
      await page.waitForFunction(() => location.search === '' && window.Module &&
                                       document.getElementById('canvas').width === 320,
                                 {timeout: 20000});
      assert.equal(await shownText(page, 'settings-error'), '');
      await page.close();
    }
  });
}

test('touch: a double tap is full screen only; a long press opens O, P and the end', async () => {
  const page = await openPlain(`${origin}/?Mirror=9&Static=0&Pattern=27&Timer=59&fps=1&seed=10&Quotes=Off`,
                               {viewport: {width: 640, height: 480, hasTouch: true, isMobile: true}});
  for (const selector of ['html', 'body']) {
    assert.deepEqual(await page.$eval(selector, (e) => {
      const style = getComputedStyle(e);
      return [style.overscrollBehaviorY, style.touchAction];
    }), ['none', 'none'], selector);
  }
  await page.waitForFunction(() => Module.firstGraphicsAt, {timeout: 20000});
  await sleep(1200);
  assert.equal(await shownFieldDigest(page), nativeDigestOf(27));
  await page.touchscreen.tap(320, 240);
  await page.touchscreen.tap(320, 240);
  await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 2000});
  await sleep(2200);  // two frames: a tap would have shown the next pattern by now
  assert.equal(await shownFieldDigest(page), nativeDigestOf(27));
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 2000});

  const longPress = async () => {
    await page.touchscreen.touchStart(320, 240);
    await sleep(900);
    await page.touchscreen.touchEnd();
    await page.waitForFunction(() => !document.getElementById('touch-menu').hidden,
                               {timeout: 2000});
  };
  const choose = async (key) => {
    const box = await (await page.$(`#touch-menu button[data-key="${key}"]`)).boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  };
  await longPress();
  await sleep(1200);
  assert.equal(await shownFieldDigest(page), nativeDigestOf(27));  // no tap either
  await choose('');  // back to the patterns, nothing pressed
  assert.equal(await shownText(page, 'touch-menu'), '');
  // The corner button, shown by any touch and gone a few seconds after: the menu too.
  await page.touchscreen.tap(320, 240);
  assert.equal(await page.$eval('#menu-button', (b) => b.classList.contains('shown')), true);
  const corner = await (await page.$('#menu-button')).boundingBox();
  await page.touchscreen.tap(corner.x + corner.width / 2, corner.y + corner.height / 2);
  await page.waitForFunction(() => !document.getElementById('touch-menu').hidden, {timeout: 2000});
  await page.waitForFunction(() => !document.getElementById('menu-button').classList.contains('shown'),
                             {timeout: 5000});
  await choose('o');
  await page.waitForFunction(() => document.getElementById('canvas').width === 640,
                             {timeout: 5000});
  assert.equal(await shownText(page, 'touch-menu'), '');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => document.getElementById('canvas').width === 320,
                             {timeout: 5000});
  await longPress();
  await choose('p');
  await page.waitForFunction(() => document.getElementById('canvas').width === 640,
                             {timeout: 5000});
  await page.keyboard.press(' ');
  await page.waitForFunction(() => document.getElementById('canvas').width === 320,
                             {timeout: 5000});
  await longPress();
  await choose(' ');
  await page.waitForFunction(
      () => document.getElementById('messages').textContent === 'Chromaswirler v5\n\n',
      {timeout: 5000});
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a first picture drawn slowly has a line at the foot of the window until it is whole',
     async () => {
  const page = await openPlain(`${origin}/?Delay=15&Timer=59&seed=11`);
  await page.waitForFunction(() => !document.getElementById('drawing').hidden, {timeout: 20000});
  assert.equal(await page.evaluate(() => Module._chromaswirler_frames_shown()), 0);
  const line = await page.$eval('#drawing', (e) => {
    const r = e.getBoundingClientRect();
    return {text: e.textContent, bottom: r.bottom, height: r.height};
  });
  assert.match(line.text, /^Drawing the first picture line by line/);
  assert.ok(Math.abs(line.bottom - 480) < 0.5, `${line.bottom}`);
  assert.ok(line.height < 24, `${line.height}`);
  await page.waitForFunction(() => document.getElementById('drawing').hidden, {timeout: 30000});
  assert.ok(await page.evaluate(() => Module._chromaswirler_frames_shown()) > 0);
  await page.close();
});

test('a page at the usual speed shows no drawing line', async () => {
  const page = await openPlain(`${origin}/?Timer=59&seed=11`);
  await page.waitForFunction(() => Module.firstGraphicsAt, {timeout: 20000});
  await sleep(2000);
  assert.equal(await shownText(page, 'drawing'), '');
  await page.close();
});

test('after one visit the page opens without a network, from its service worker', async () => {
  const server = await serveWithFaults(site);
  const page = await openPlain(`${server.origin}/?seed=12&Timer=59`);
  await page.waitForFunction(() => Module.picturesDrawn > 0, {timeout: 20000});
  const kept = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    for (let i = 0; i < 100 && !navigator.serviceWorker.controller; ++i)
      await new Promise((r) => setTimeout(r, 100));
    const names = (await caches.keys()).filter((n) => n.startsWith('chromaswirler-'));
    const files = names.length ? (await (await caches.open(names[0])).keys()).map((r) => r.url) : [];
    return {names, files, controlled: !!navigator.serviceWorker.controller};
  });
  assert.equal(kept.controlled, true);
  assert.equal(kept.names.length, 1);
  assert.match(kept.names[0], /^chromaswirler-[0-9a-f]{16}$/);  // named by the build
  for (const file of ['/', '/chromaswirler.js', '/chromaswirler.wasm', '/manifest.webmanifest'])
    assert.ok(kept.files.includes(server.origin + file), `${file} not kept: ${kept.files}`);
  await server.close();
  await assert.rejects(fetch(`${server.origin}/`));  // the network is gone
  await page.goto(`${server.origin}/?seed=13&Mirror=4&Timer=59`);
  await page.waitForFunction(() => Module.picturesDrawn > 0 && document.getElementById('canvas').width === 320,
                             {timeout: 20000});
  assert.equal(await shownText(page, 'failure'), '');
  await page.close();
});

test('a new build replaces the old one\'s cache at the next visit', async () => {
  // A copy of the site whose build mark then changes, as a new build's does.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'chromaswirler-site-'));
  for (const name of fs.readdirSync(site)) fs.copyFileSync(path.join(site, name), path.join(folder, name));
  const server = await serveWithFaults(folder);
  const cacheNames = (page) => page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    return (await caches.keys()).filter((n) => n.startsWith('chromaswirler-'));
  });
  try {
    const page = await openPlain(`${server.origin}/?seed=15&Timer=59`);
    await page.waitForFunction(() => Module.picturesDrawn > 0, {timeout: 20000});
    const [old] = await cacheNames(page);
    assert.match(old, /^chromaswirler-[0-9a-f]{16}$/);
    const worker = path.join(folder, 'service-worker.js');
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(old, 'chromaswirler-0123456789abcdef'));
    await page.goto(`${server.origin}/?seed=16&Timer=59`);
    await page.waitForFunction(async () => {
      const names = (await caches.keys()).filter((n) => n.startsWith('chromaswirler-'));
      return names.length === 1 && names[0] === 'chromaswirler-0123456789abcdef';
    }, {timeout: 20000, polling: 200});
    await page.close();
  } finally {
    await server.close();
    fs.rmSync(folder, {recursive: true, force: true});
  }
});

test('the manifest names the page, its icons, full screen and black; it can be installed',
     async () => {
  const page = await openPlain(`${origin}/?seed=14&Timer=59`);
  await page.waitForFunction(() => Module.picturesDrawn > 0, {timeout: 20000});
  let manifest;
  if (engineName() === 'chromium') {
    // As the browser itself read it.
    const client = await page.createCDPSession();
    const read = await client.send('Page.getAppManifest');
    assert.deepEqual(read.errors, []);
    assert.equal(read.url, `${origin}/manifest.webmanifest`);
    manifest = JSON.parse(read.data);
    // And what it asks of a page that can be installed (a phone's home screen): the manifest's
    // fields and icons, a service worker that controls the page.
    await page.evaluate(async () => { await navigator.serviceWorker.ready; });
    assert.deepEqual((await client.send('Page.getInstallabilityErrors')).installabilityErrors, []);
  } else {
    manifest = await page.evaluate(async () =>
        (await fetch(document.querySelector('link[rel=manifest]').href)).json());
  }
  assert.equal(manifest.name, 'Chromaswirler');
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.theme_color, '#000000');
  assert.equal(manifest.background_color, '#000000');
  // Each icon is the program's own picture at the size it says.
  const native = fs.readFileSync(path.join(site, '..', '..', 'data', 'icons', 'hicolor',
                                           '256x256', 'apps', 'chromaswirler.png'));
  for (const icon of manifest.icons) {
    const size = await page.evaluate(async (src) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      return `${image.naturalWidth}x${image.naturalHeight}`;
    }, icon.src);
    assert.equal(size, icon.sizes);
  }
  assert.ok(fs.readFileSync(path.join(site, 'icon-256.png')).equals(native));
  await page.close();
});

// The page end to end in a headless Chromium, driven by puppeteer-core: the picture in the
// colours of the registers, pixel for pixel against the native program's field; the picture
// moving by itself; the screens by their keys; a wrong setting's message; no drawing while
// the page is hidden; the end text and a new run; the 4:3 box; full screen by F and double
// click; the next pattern by a tap.
//
// Usage: node --test page_test.mjs, with SITE (the built page's folder), NATIVE_DIGESTS (the
// native digests program's output) and NATIVE_SCREENS (a folder with the native program's
// pictures of its two screens after the keys of the screen tests, seed 5, Quotes:Off) in the
// environment.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {engineName, launchEngine, serveFolder} from './browser.mjs';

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
    // One frame a second: between two frames the registers stand still, so that a picture
    // read between them is the one drawn with them.
    const page = await open(`?Mirror=9&Static=0&Pattern=${pattern}&Timer=59&fps=1&seed=5`);
    await page.waitForFunction(() => document.getElementById('canvas').width === 320);
    await sleep(1500);
    let mismatch = '';
    for (let attempt = 0; attempt < 6; ++attempt) {
      const {png, rgba, width, height} = await savedPictureAndCanvas(page);
      const picture = readIndexedPng(png);
      assert.equal(width, 320);
      assert.equal(height, 200);
      assert.equal(fnv1a(picture.indices), nativeDigestOf(pattern),
                   'the field differs from the native program\'s');
      mismatch = '';
      for (let i = 0; i < 64000 && !mismatch; ++i) {
        const c = picture.indices[i];
        const expected = [picture.palette[3 * c], picture.palette[3 * c + 1],
                          picture.palette[3 * c + 2], 255];
        const actual = rgba.slice(4 * i, 4 * i + 4);
        if (actual.join() !== expected.join())
          mismatch = `pixel (${i % 320}, ${Math.floor(i / 320)}): ${actual} for index ${c}, ` +
                     `register ${expected}`;
      }
      if (!mismatch) break;
      await sleep(300);  // read right between a shift and the refresh that shows it
    }
    assert.equal(mismatch, '');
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
    const page = await open('?seed=5&Quotes=Off');
    await page.waitForFunction(() => document.getElementById('canvas').width === 320);
    await page.keyboard.type(keys);
    await page.waitForFunction(() => document.getElementById('canvas').width === 640,
                               {timeout: 5000});
    const native = readIndexedPng(fs.readFileSync(path.join(nativeScreens, file)));
    let differences = -1;
    let mismatch = '';
    for (let attempt = 0; attempt < 6 && (differences !== 0 || mismatch); ++attempt) {
      await sleep(300);
      const {png, rgba} = await savedPictureAndCanvas(page);
      const shown = readIndexedPng(png);
      assert.equal(shown.width, 640);
      assert.equal(shown.height, 400);
      differences = 0;
      for (let i = 0; i < shown.indices.length; ++i)
        differences += shown.indices[i] !== native.indices[i];
      mismatch = '';
      for (let i = 0; i < shown.indices.length && !mismatch; ++i) {
        const c = shown.indices[i];
        const expected = [...shown.palette.subarray(3 * c, 3 * c + 3), 255].join();
        if (rgba.slice(4 * i, 4 * i + 4).join() !== expected) mismatch = `pixel ${i}`;
      }
    }
    assert.equal(differences, 0);
    assert.equal(mismatch, '');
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
  await page.waitForFunction(() => document.getElementById('messages').textContent !== '',
                             {timeout: 5000});
  assert.equal(await page.evaluate(() => document.getElementById('messages').textContent),
               'Chromaswirler v5\n\n');
  assert.equal(await canvasWidth(page), 640);  // drawn before the text is given to the page
  await page.keyboard.press('KeyQ');
  await page.waitForFunction(() => document.getElementById('canvas').width === 320,
                             {timeout: 5000});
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

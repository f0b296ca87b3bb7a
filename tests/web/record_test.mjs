// Recording in the page, in a headless Chromium or Firefox ESR ($ENGINE): Ctrl+Shift+S starts
// and stops a recording, offered under the program's naming. A GIF (the program's own writer
// in the module) is read back by ImageDecoder and gifsicle; a lossless WebP is read back by
// the browser's ImageDecoder, frame for frame against the exact canvas pictures, and checked
// by libwebp's webpinfo; an MP4 is read back by ffprobe and ffmpeg (frames, duration, pixel
// aspect, closeness to the pictures). A form the browser cannot record is said in one line.
//
// Usage: node --test record_test.mjs, with SITE (the built page's folder) in the environment.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {engineName, launchEngine, serveFolder} from './browser.mjs';

const site = process.env.SITE;
let server, origin, browser, closeBrowser;

before(async () => {
  ({server, origin} = await serveFolder(site));
  ({browser, close: closeBrowser} = await launchEngine());
});
after(async () => {
  if (closeBrowser) await closeBrowser();
  if (server) server.kill();
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page with a watcher of every picture drawn while a recording runs: its digest (FNV-1a
// of the RGBA) and the time it was drawn; and the time of the key that stops it.
async function open(query) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.setViewport({width: 640, height: 480});
  await page.goto(`${origin}/${query}`);
  await page.waitForFunction(() => window.Module && Module.pageReady && Module.picturesDrawn > 0 &&
                                   window.ChromaswirlerRecorder, {timeout: 20000});
  await page.evaluate(() => {
    window.drawn = [];
    window.saved = null;
    const record = Module.onPictureDrawn;
    Module.onPictureDrawn = (image) => {
      const at = performance.now();
      record(image);
      if (!window.recorder || !recorder.active() || image.width !== 320) return;
      let hash = 0x811c9dc5;
      const bytes = image.data;
      for (let i = 0; i < bytes.length; ++i) hash = Math.imul(hash ^ bytes[i], 0x01000193);
      drawn.push({hash: hash >>> 0, at});
      window.previousDrawn = window.lastDrawn;
      window.lastDrawn = Array.from(bytes);
    };
    window.picturesSaved = 0;
    Module.onPictureSaved = () => ++picturesSaved;
    window.keyTimes = [];
    window.addEventListener('keydown', (event) => {
      if (event.key === 'S' || event.key === 's') {
        window.keyAt = performance.now();
        keyTimes.push(keyAt);
      }
    }, true);
    Module.onRecordingSaved = (blob, name, frames) => { window.saved = {blob, name, frames}; };
  });
  return page;
}

async function pressRecordKey(page) {
  await page.keyboard.down('Control');
  await page.keyboard.down('Shift');
  await page.keyboard.press('KeyS');
  await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
}

// Records for about `ms` and waits for the file. Returns what the page drew meanwhile, the
// time of the stop and the offered file's name and frame count.
async function record(page, ms) {
  const startedAt = Date.now();
  await pressRecordKey(page);
  await sleep(ms);
  await pressRecordKey(page);
  await page.waitForFunction(() => window.saved, {timeout: 30000});
  const result = await page.evaluate(() => ({drawn, startAt: keyTimes[0], stopAt: keyAt,
                                             name: saved.name,
                                             frames: saved.frames, last: lastDrawn,
                                             previous: previousDrawn}));
  // Ctrl+Shift+S is not Ctrl+S: no picture was saved on the way.
  assert.equal(await page.evaluate(() => picturesSaved), 0);
  return {...result, startedAt};
}

function assertNamedByStart(name, extension, startedAt) {
  const m = new RegExp(`^chromaswirler-(\\d{4})(\\d\\d)(\\d\\d)-(\\d\\d)(\\d\\d)(\\d\\d)\\.${extension}$`)
                .exec(name);
  assert.ok(m, name);
  const named = new Date(+m[1], m[2] - 1, +m[3], +m[4], +m[5], +m[6]);
  assert.ok(Math.abs(named - startedAt) <= 2000, `${name} is not the local time of the start`);
}

async function savedBytes(page) {
  const base64 = await page.evaluate(async () => {
    const bytes = new Uint8Array(await saved.blob.arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

const lacks = (page, form) => page.evaluate((f) => ChromaswirlerRecorder.missing(f), form);

test('Chromium has every API the recordings need', {skip: engineName() !== 'chromium'}, async () => {
  const page = await open('?seed=3');
  assert.equal(await lacks(page, 'webp'), '');
  assert.equal(await lacks(page, 'mp4'), '');
  await page.close();
});

// Each frame of a recording in the page's ImageDecoder: its digest (as the watcher's), its
// duration in milliseconds and size.
async function decodeFrames(page, type) {
  return page.evaluate(async (type) => {
    const decoder = new ImageDecoder({data: saved.blob.stream(), type});
    await decoder.completed;
    const track = decoder.tracks.selectedTrack;
    const canvas = new OffscreenCanvas(320, 200);
    const context = canvas.getContext('2d', {willReadFrequently: true});
    const out = [];
    for (let i = 0; i < track.frameCount; ++i) {
      const {image} = await decoder.decode({frameIndex: i});
      context.drawImage(image, 0, 0);
      const bytes = context.getImageData(0, 0, 320, 200).data;
      let hash = 0x811c9dc5;
      for (let j = 0; j < bytes.length; ++j) hash = Math.imul(hash ^ bytes[j], 0x01000193);
      out.push({hash: hash >>> 0, duration: image.duration / 1000,
                width: image.displayWidth, height: image.displayHeight});
      image.close();
    }
    return {count: track.frameCount, animated: track.animated, frames: out};
  }, type);
}

test('a GIF recording (the default) is the frames shown, in their exact colours', async () => {
  const page = await open('?seed=3&Pattern=35&Mirror=2&Res=Low&Timer=59');
  assert.equal(await lacks(page, 'gif'), '');
  const {drawn, startAt, stopAt, name, frames, startedAt} = await record(page, 1200);
  assertNamedByStart(name, 'gif', startedAt);
  assert.ok(drawn.length >= 20, `${drawn.length} pictures drawn in 1.2 s`);
  // The display's frames at whole hundredths, at least 2: at 60 a second (the canvas shows
  // every one) the GIF keeps five in six, as a window's recording does.
  assert.ok(frames >= Math.floor(drawn.length * 2 / 3) && frames <= drawn.length + 2,
            `${frames} frames for ${drawn.length} pictures drawn`);
  const decoded = await decodeFrames(page, 'image/gif');
  assert.equal(decoded.count, frames);
  // The frames of the file are the pictures drawn, exactly, in order. (Not all of them: the
  // first and last may be a frame shown just before the key, or made just after it, and the
  // canvas shows only the newest picture at each of the browser's refreshes, which on a busy
  // machine leaves out some that the GIF keeps.)
  const inner = decoded.frames.slice(1, -1);
  let at = 0, matched = 0;
  for (const frame of inner) {
    const found = drawn.findIndex((d, i) => i >= at && d.hash === frame.hash);
    if (found < 0) continue;
    at = found + 1;
    ++matched;
  }
  assert.ok(matched >= inner.length * 0.5,
            `${matched} of ${inner.length} frames of the GIF are pictures drawn, in order`);
  decoded.frames.forEach((f) => assert.deepEqual([f.width, f.height], [320, 200]));
  // Delays in hundredths that add up to the time recorded, key to key.
  const total = decoded.frames.reduce((n, f) => n + f.duration, 0);
  assert.ok(Math.abs(total - (stopAt - startAt)) <= 50, `${total} ms for ${stopAt - startAt} ms`);
  // The file as gifsicle reads it: one image a frame, 320 x 200, looping for ever.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'chromaswirler-rec-'));
  const file = path.join(folder, name);
  fs.writeFileSync(file, await savedBytes(page));
  const info = execFileSync('gifsicle', ['--info', file], {encoding: 'utf8'});
  assert.match(info, new RegExp(`${frames} images`));
  assert.match(info, /logical screen 320x200/);
  assert.match(info, /loop forever/);
  fs.rmSync(folder, {recursive: true});
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a WebP recording is lossless: ImageDecoder gives back every picture drawn', async (t) => {
  const page = await open('?record=webp&seed=3&Pattern=35&Mirror=2&Res=Low&Timer=59');
  const lack = await lacks(page, 'webp');
  if (lack) {
    await pressRecordKey(page);
    assert.equal(await page.$eval('#record-status', (e) => e.hidden ? '' : e.textContent), lack);
    assert.match(lack, /^This browser cannot record WebP: .+\.$/);
    t.diagnostic(lack);
    await page.close();
    return;
  }
  const {drawn, stopAt, name, frames, startedAt} = await record(page, 1200);
  assertNamedByStart(name, 'webp', startedAt);
  assert.ok(drawn.length >= 20, `${drawn.length} pictures drawn in 1.2 s`);
  assert.equal(frames, drawn.length);
  const bytes = await savedBytes(page);
  // libwebp's own reader of the container: every chunk whole, the animation as declared.
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'chromaswirler-rec-')), name);
  fs.writeFileSync(file, bytes);
  const info = execFileSync('webpinfo', [file], {encoding: 'utf8'});
  assert.match(info, /No error detected/);
  assert.equal((info.match(/Chunk ANMF/g) || []).length, drawn.length);
  assert.doesNotMatch(info, /Chunk ICCP/);
  fs.rmSync(path.dirname(file), {recursive: true});

  const decoded = await decodeFrames(page, 'image/webp');
  assert.equal(decoded.count, drawn.length);
  assert.ok(decoded.animated);
  decoded.frames.forEach((f, i) => {
    assert.deepEqual([f.width, f.height], [320, 200]);
    assert.equal(f.hash, drawn[i].hash, `frame ${i} differs from the picture drawn`);
  });
  // Each frame lasts until the next picture, the last until the stop, in whole milliseconds
  // that add up to the time recorded.
  const total = decoded.frames.reduce((n, f) => n + f.duration, 0);
  assert.ok(Math.abs(total - (stopAt - drawn[0].at)) <= 1.5, `${total} ms`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('an MP4 recording has every picture drawn, its times, and a 4:3 picture', async (t) => {
  const page = await open('?record=mp4&seed=3&Pattern=35&Mirror=2&Res=Low&Timer=59');
  const lack = await lacks(page, 'mp4');
  if (lack) {
    await pressRecordKey(page);
    assert.equal(await page.$eval('#record-status', (e) => e.hidden ? '' : e.textContent), lack);
    assert.match(lack, /^This browser cannot record MP4: .+\.$/);
    t.diagnostic(lack);
    await page.close();
    return;
  }
  const {drawn, stopAt, name, frames, startedAt, last, previous} = await record(page, 2500);
  assertNamedByStart(name, 'mp4', startedAt);
  assert.ok(drawn.length >= 40, `${drawn.length} pictures drawn in 2.5 s`);
  assert.equal(frames, drawn.length);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'chromaswirler-rec-'));
  const file = path.join(folder, name);
  fs.writeFileSync(file, await savedBytes(page));
  const probe = JSON.parse(execFileSync('ffprobe', [
    '-v', 'error', '-count_frames', '-select_streams', 'v:0', '-show_entries',
    'stream=codec_name,width,height,sample_aspect_ratio,display_aspect_ratio,nb_read_frames:' +
    'format=duration', '-of', 'json', file], {encoding: 'utf8'}));
  const stream = probe.streams[0];
  assert.equal(stream.codec_name, 'h264');
  assert.deepEqual([stream.width, stream.height], [640, 400]);
  assert.equal(stream.sample_aspect_ratio, '5:6');
  assert.equal(stream.display_aspect_ratio, '4:3');
  assert.equal(+stream.nb_read_frames, drawn.length);
  const recorded = (stopAt - drawn[0].at) / 1000;
  assert.ok(Math.abs(probe.format.duration - recorded) <= recorded * 0.01,
            `${probe.format.duration} s for ${recorded} s recorded`);
  // The last picture is in the file too, and is the last picture drawn (not black, not an
  // earlier one, not garbled): ffmpeg's decoding of it, each 2 x 2 block averaged back to
  // one pixel, against the canvas's RGB.
  const raw = execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-fps_mode', 'passthrough', '-vf', 'scale=320:200:flags=area',
                                      '-pix_fmt', 'rgb24', '-f', 'rawvideo', '-'],
                           {maxBuffer: 1 << 30});
  assert.equal(raw.length, drawn.length * 320 * 200 * 3);
  const lastDecoded = raw.subarray(raw.length - 320 * 200 * 3);
  const psnrAgainst = (rgba) => {
    let squares = 0;
    for (let p = 0; p < 320 * 200; ++p) {
      for (let c = 0; c < 3; ++c) squares += (lastDecoded[p * 3 + c] - rgba[p * 4 + c]) ** 2;
    }
    return 10 * Math.log10(255 * 255 / (squares / (320 * 200 * 3)));
  };
  const psnr = psnrAgainst(last), psnrPrevious = psnrAgainst(previous);
  t.diagnostic(`${drawn.length} frames, ${recorded.toFixed(3)} s, last frame ${psnr.toFixed(1)} dB ` +
               `(${psnrPrevious.toFixed(1)} dB against the picture before it)`);
  // Chromium's encoder gives 35 dB here, Firefox's 28 to 32 dB at the same rate.
  assert.ok(psnr >= 25, `the last frame at ${psnr.toFixed(1)} dB`);
  assert.ok(psnr > psnrPrevious + 3, 'the last frame is an earlier picture');
  fs.rmSync(folder, {recursive: true});
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a second press of Shift+PrintScreen stops what the first started', async () => {
  const page = await open('?record=webp&seed=4');
  if (await lacks(page, 'webp')) { await page.close(); return; }
  // Firefox's remote protocol has no PrintScreen key: there the page gets the browser's
  // event as a script makes it.
  const printScreen = engineName() === 'firefox'
      ? () => page.evaluate(() => window.dispatchEvent(
            new KeyboardEvent('keydown', {key: 'PrintScreen', shiftKey: true, bubbles: true})))
      : () => page.keyboard.press('PrintScreen');
  await page.keyboard.down('Shift');
  await printScreen();
  await sleep(300);
  assert.equal(await page.evaluate(() => recorder.active()), true);
  assert.match(await page.$eval('#record-status', (e) => e.textContent), /^Recording WEBP/);
  await printScreen();
  await page.keyboard.up('Shift');
  await page.waitForFunction(() => window.saved, {timeout: 30000});
  assert.equal(await page.evaluate(() => recorder.active()), false);
  assert.match(await page.$eval('#record-status', (e) => e.textContent),
               /^Recording saved as chromaswirler-\d{8}-\d{6}\.webp \(\d+ pictures\)\.$/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// A browser without the encoder of the form: the key gives one line that says so, and the
// program runs on.
for (const [form, remove, line] of [
  ['webp', () => { delete OffscreenCanvas.prototype.convertToBlob; },
   'This browser cannot record WebP: it has no OffscreenCanvas.convertToBlob.'],
  ['mp4', () => { delete window.VideoEncoder; },
   'This browser cannot record MP4: it has no WebCodecs VideoEncoder.'],
]) {
  test(`a browser that cannot record ${form} says so in one line`, async () => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(remove);
    await page.goto(`${origin}/?record=${form}&seed=3`);
    await page.waitForFunction(() => window.Module && Module.pageReady && Module.picturesDrawn > 0 &&
                                     window.ChromaswirlerRecorder, {timeout: 20000});
    await pressRecordKey(page);
    const status = await page.$eval('#record-status', (e) => [e.hidden, e.textContent]);
    assert.deepEqual(status, [false, line]);
    assert.equal(await page.evaluate(() => recorder.active()), false);
    const drawn = await page.evaluate(() => Module.picturesDrawn);
    await sleep(300);
    assert.ok(await page.evaluate(() => Module.picturesDrawn) > drawn, 'the program stopped');
    await page.close();
  });
}

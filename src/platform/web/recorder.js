// Recording in the page, as the window records: a GIF through the program's own writer in
// the module (every frame the display shows, its colour indices exactly, as --gif writes
// it), a lossless animated WebP (each picture through the canvas's own lossless WebP
// encoder, the frames joined here) or an H.264 MP4 (the browser's video encoder, the boxes
// written here). The file is offered as a download named as the program names its
// recordings, by the local time of the start: chromaswirler-YYYYMMDD-HHMMSS.gif, .webp, .mp4.
//
// For WebP and MP4 the page gives it each picture it draws (Module.onPictureDrawn); only the
// graphics screen (320 x 200) is recorded, as a text screen has another size. Each frame
// lasts until the next picture is drawn, the last until the recording stops, so a still
// picture is one frame.
'use strict';
var ChromaswirlerRecorder = (function () {
  // ---- Bytes
  function Bytes() { this.parts = []; this.size = 0; }
  Bytes.prototype.add = function (array) { this.parts.push(array); this.size += array.length; };
  Bytes.prototype.u8 = function (v) { this.add(new Uint8Array([v & 255])); };
  Bytes.prototype.u16 = function (v) { this.add(new Uint8Array([(v >>> 8) & 255, v & 255])); };
  Bytes.prototype.u24le = function (v) { this.add(new Uint8Array([v & 255, (v >>> 8) & 255, (v >>> 16) & 255])); };
  Bytes.prototype.u32 = function (v) {
    this.add(new Uint8Array([(v >>> 24) & 255, (v >>> 16) & 255, (v >>> 8) & 255, v & 255]));
  };
  Bytes.prototype.u32le = function (v) {
    this.add(new Uint8Array([v & 255, (v >>> 8) & 255, (v >>> 16) & 255, (v >>> 24) & 255]));
  };
  Bytes.prototype.text = function (s) {
    var a = new Uint8Array(s.length);
    for (var i = 0; i < s.length; ++i) a[i] = s.charCodeAt(i);
    this.add(a);
  };
  Bytes.prototype.zeros = function (n) { this.add(new Uint8Array(n)); };
  Bytes.prototype.join = function () {
    var out = new Uint8Array(this.size), at = 0;
    this.parts.forEach(function (p) { out.set(p, at); at += p.length; });
    return out;
  };

  // ---- Animated WebP: a VP8X header with the animation flag, an ANIM chunk (loop for ever),
  // and one ANMF chunk a picture holding the still image's VP8L (or VP8 and ALPH) chunks. The
  // still images' own headers and their colour profile (ICCP) stay out: a profile in a frame
  // is not allowed, and the pictures are plain sRGB.
  function imageChunks(webp) {
    var view = new DataView(webp.buffer, webp.byteOffset, webp.byteLength);
    var kept = [];
    for (var at = 12; at + 8 <= webp.length;) {
      var tag = String.fromCharCode(webp[at], webp[at + 1], webp[at + 2], webp[at + 3]);
      var size = view.getUint32(at + 4, true);
      var end = at + 8 + size + (size & 1);
      if (tag === 'VP8L' || tag === 'VP8 ' || tag === 'ALPH') kept.push(webp.subarray(at, end));
      at = end;
    }
    if (!kept.length) throw new Error('the browser wrote no WebP image');
    return kept;
  }
  function animatedWebP(width, height, frames) {
    var body = new Bytes();
    body.text('VP8X');
    body.u32le(10);
    body.u8(0x02);  // animation
    body.zeros(3);
    body.u24le(width - 1);
    body.u24le(height - 1);
    body.text('ANIM');
    body.u32le(6);
    body.u32le(0xff000000);  // black background (BGRA)
    body.add(new Uint8Array([0, 0]));  // loop for ever
    frames.forEach(function (frame) {
      var chunks = imageChunks(frame.webp);
      var size = 16 + chunks.reduce(function (n, c) { return n + c.length; }, 0);
      body.text('ANMF');
      body.u32le(size);
      body.u24le(0);
      body.u24le(0);
      body.u24le(width - 1);
      body.u24le(height - 1);
      body.u24le(frame.duration);
      body.u8(0x02);  // no blending, no disposal: each frame is the whole picture
      chunks.forEach(function (c) { body.add(c); });
    });
    var file = new Bytes();
    file.text('RIFF');
    file.u32le(4 + body.size);
    file.text('WEBP');
    file.add(body.join());
    return file.join();
  }

  // ---- MP4: one H.264 track, the index (moov) ahead of the data so that it plays while it
  // loads, every sample with its own duration (the last one too), the picture's 2:1 pixel
  // repetition shown at 4:3 by a 5:6 pixel aspect.
  function box(type, parts) {
    var b = new Bytes();
    var size = 8 + parts.reduce(function (n, p) { return n + p.length; }, 0);
    b.u32(size);
    b.text(type);
    parts.forEach(function (p) { b.add(p); });
    return b.join();
  }
  function fields(fill) { var b = new Bytes(); fill(b); return b.join(); }
  var kMatrix = [0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000];
  function mp4(width, height, description, samples, timescale, colour) {
    var duration = samples.reduce(function (n, s) { return n + s.duration; }, 0);
    function stbl(offsets) {
      var avcC = box('avcC', [description]);
      var pasp = box('pasp', [fields(function (b) { b.u32(5); b.u32(6); })]);
      var colr = box('colr', [fields(function (b) {
        b.text('nclx'); b.u16(colour.primaries); b.u16(colour.transfer); b.u16(colour.matrix);
        b.u8(colour.fullRange ? 0x80 : 0);
      })]);
      var avc1 = box('avc1', [fields(function (b) {
        b.zeros(6); b.u16(1);  // data reference 1
        b.zeros(16); b.u16(width); b.u16(height);
        b.u32(0x00480000); b.u32(0x00480000); b.u32(0); b.u16(1);
        b.zeros(32); b.u16(0x18); b.u16(0xffff);
      }), avcC, pasp, colr]);
      var stsd = box('stsd', [fields(function (b) { b.u32(0); b.u32(1); }), avc1]);
      var runs = [];
      samples.forEach(function (s) {
        var last = runs[runs.length - 1];
        if (last && last.duration === s.duration) ++last.count;
        else runs.push({count: 1, duration: s.duration});
      });
      var stts = box('stts', [fields(function (b) {
        b.u32(0); b.u32(runs.length);
        runs.forEach(function (r) { b.u32(r.count); b.u32(r.duration); });
      })]);
      var keys = [];
      samples.forEach(function (s, i) { if (s.key) keys.push(i + 1); });
      var stss = box('stss', [fields(function (b) {
        b.u32(0); b.u32(keys.length); keys.forEach(function (k) { b.u32(k); });
      })]);
      var stsc = box('stsc', [fields(function (b) { b.u32(0); b.u32(1); b.u32(1); b.u32(1); b.u32(1); })]);
      var stsz = box('stsz', [fields(function (b) {
        b.u32(0); b.u32(0); b.u32(samples.length);
        samples.forEach(function (s) { b.u32(s.data.length); });
      })]);
      var stco = box('stco', [fields(function (b) {
        b.u32(0); b.u32(offsets.length); offsets.forEach(function (o) { b.u32(o); });
      })]);
      return box('stbl', [stsd, stts, stss, stsc, stsz, stco]);
    }
    function moov(offsets) {
      var mvhd = box('mvhd', [fields(function (b) {
        b.u32(0); b.u32(0); b.u32(0); b.u32(timescale); b.u32(duration);
        b.u32(0x00010000); b.u16(0x0100); b.zeros(10);
        kMatrix.forEach(function (m) { b.u32(m); });
        b.zeros(24); b.u32(2);
      })]);
      var tkhd = box('tkhd', [fields(function (b) {
        b.u32(3); b.u32(0); b.u32(0); b.u32(1); b.u32(0); b.u32(duration);
        b.zeros(8); b.u16(0); b.u16(0); b.u16(0); b.u16(0);
        kMatrix.forEach(function (m) { b.u32(m); });
        // Shown at 4:3: the width narrowed by the pixel aspect, in 16.16.
        b.u32(Math.round(width * 5 / 6 * 65536)); b.u32(height * 65536);
      })]);
      var mdhd = box('mdhd', [fields(function (b) {
        b.u32(0); b.u32(0); b.u32(0); b.u32(timescale); b.u32(duration);
        b.u16(0x55c4); b.u16(0);  // language "und"
      })]);
      var hdlr = box('hdlr', [fields(function (b) {
        b.u32(0); b.u32(0); b.text('vide'); b.zeros(12); b.text('Chromaswirler\0');
      })]);
      var vmhd = box('vmhd', [fields(function (b) { b.u32(1); b.zeros(8); })]);
      var dinf = box('dinf', [box('dref', [fields(function (b) { b.u32(0); b.u32(1); }),
                                           box('url ', [fields(function (b) { b.u32(1); })])])]);
      var minf = box('minf', [vmhd, dinf, stbl(offsets)]);
      return box('moov', [mvhd, box('trak', [tkhd, box('mdia', [mdhd, hdlr, minf])])]);
    }
    var ftyp = box('ftyp', [fields(function (b) {
      b.text('isom'); b.u32(0x200); b.text('isomiso2avc1mp41');
    })]);
    // The index's size does not depend on the offsets it holds: measure it, then place the data.
    var moovSize = moov(samples.map(function () { return 0; })).length;
    var offsets = [], at = ftyp.length + moovSize + 8;
    samples.forEach(function (s) { offsets.push(at); at += s.data.length; });
    var mdatSize = at - ftyp.length - moovSize;
    var file = new Bytes();
    file.add(ftyp);
    file.add(moov(offsets));
    file.u32(mdatSize);
    file.text('mdat');
    samples.forEach(function (s) { file.add(s.data); });
    return file.join();
  }
  // The decoder settings (avcC) from the parameter sets (SPS, PPS) that the first keyframe
  // carries in itself, when it does: they are what the stream is decoded with, and Firefox's
  // encoder hands over settings whose sets have their first byte twice. Samples are in the
  // MP4 form, each NAL unit after its 4-byte length. Returns null without sets in the frame.
  function avcCOfKeyframe(sample) {
    var sps = [], pps = [];
    for (var at = 0; at + 4 <= sample.length;) {
      var size = ((sample[at] << 24) | (sample[at + 1] << 16) | (sample[at + 2] << 8) |
                  sample[at + 3]) >>> 0;
      var unit = sample.subarray(at + 4, at + 4 + size);
      if (unit.length && (unit[0] & 31) === 7) sps.push(unit);
      if (unit.length && (unit[0] & 31) === 8) pps.push(unit);
      at += 4 + size;
    }
    if (!sps.length || !pps.length || sps[0].length < 4) return null;
    var b = new Bytes();
    b.add(new Uint8Array([1, sps[0][1], sps[0][2], sps[0][3], 0xff, 0xe0 | sps.length]));
    sps.forEach(function (u) { b.u16(u.length); b.add(u); });
    b.u8(pps.length);
    pps.forEach(function (u) { b.u16(u.length); b.add(u); });
    return b.join();
  }

  // ISO/IEC 23091-2 code points of the browser's colour space names.
  var kPrimaries = {bt709: 1, bt470bg: 5, smpte170m: 6, bt2020: 9, smpte432: 12};
  var kTransfer = {bt709: 1, smpte170m: 6, iec61966_2_1: 13, linear: 8, pq: 16, hlg: 18};
  var kMatrixCoefficients = {rgb: 0, bt709: 1, bt470bg: 5, smpte170m: 6, bt2020_ncl: 9};

  // ---- The recordings
  function two(n) { return (n < 10 ? '0' : '') + n; }
  function fileName(when, extension) {
    return 'chromaswirler-' + when.getFullYear() + two(when.getMonth() + 1) + two(when.getDate()) +
           '-' + two(when.getHours()) + two(when.getMinutes()) + two(when.getSeconds()) +
           '.' + extension;
  }

  // What this browser lacks to record the form, or '' if it has it all.
  function missing(form) {
    if (form === 'gif') {
      if (!window.Module || !Module._chromaswirler_gif_start)
        return 'This page cannot record GIF: its program has no GIF writer.';
      return '';
    }
    if (form === 'webp') {
      if (typeof OffscreenCanvas !== 'function' || !OffscreenCanvas.prototype.convertToBlob)
        return 'This browser cannot record WebP: it has no OffscreenCanvas.convertToBlob.';
      return '';
    }
    if (typeof VideoEncoder !== 'function' || typeof VideoFrame !== 'function')
      return 'This browser cannot record MP4: it has no WebCodecs VideoEncoder.';
    return '';
  }

  // A GIF recording: the module takes the frames itself, from the display as it shows them.
  function GifRecording() {
    Module._chromaswirler_gif_start();
  }
  GifRecording.prototype.add = function () {};
  GifRecording.prototype.finish = function () {
    return new Promise(function (resolve, reject) {
      Module.onGifRecorded = function (bytes, frames) {
        Module.onGifRecorded = null;
        if (!bytes.length) reject(new Error('the GIF writer failed'));
        else resolve({blob: new Blob([bytes], {type: 'image/gif'}), frames: frames});
      };
      Module._chromaswirler_gif_stop();
    });
  };

  // A lossless WebP recording: every picture to the canvas's encoder in turn (the encodings
  // run while the program goes on; the frames are joined in order at the end).
  function WebPRecording() {
    this.frames = [];
    this.encodings = [];
  }
  WebPRecording.prototype.add = function (image, at) {
    var canvas = new OffscreenCanvas(image.width, image.height);
    canvas.getContext('2d', {alpha: false}).putImageData(image, 0, 0);
    var frame = {at: at, webp: null};
    this.frames.push(frame);
    this.encodings.push(canvas.convertToBlob({type: 'image/webp', quality: 1})
        .then(function (blob) {
          if (blob.type !== 'image/webp') throw new Error('This browser cannot record WebP: its canvas writes no WebP.');
          return blob.arrayBuffer();
        })
        .then(function (buffer) { frame.webp = new Uint8Array(buffer); }));
  };
  WebPRecording.prototype.finish = function (end) {
    var frames = this.frames;
    return Promise.all(this.encodings).then(function () {
      // Durations in whole milliseconds that add up to the times: each frame ends where the
      // next begins, rounded from the start.
      var start = frames[0].at;
      frames.forEach(function (f, i) {
        var next = i + 1 < frames.length ? frames[i + 1].at : end;
        f.duration = Math.max(1, Math.round(next - start) - Math.round(f.at - start));
      });
      return {blob: new Blob([animatedWebP(320, 200, frames)], {type: 'image/webp'}),
              frames: frames.length};
    });
  };

  // An H.264 recording: the picture doubled by pixel repetition (640 x 400: 4:2:0 colour at
  // 320 x 200 smears a busy picture beyond recognition), a keyframe every 2 s, each sample
  // lasting until the next picture.
  var kTimescale = 90000;
  function Mp4Recording(fail) {
    var self = this;
    this.samples = [];
    this.times = [];
    this.description = null;
    this.colour = {primaries: 1, transfer: 1, matrix: 1, fullRange: false};
    this.error = null;
    this.lastKeyAt = -1e9;
    this.scaled = new OffscreenCanvas(640, 400);
    this.context = this.scaled.getContext('2d', {alpha: false});
    this.context.imageSmoothingEnabled = false;
    this.source = new OffscreenCanvas(320, 200);
    this.encoder = new VideoEncoder({
      output: function (chunk, metadata) {
        var data = new Uint8Array(chunk.byteLength);
        chunk.copyTo(data);
        self.samples.push({data: data, key: chunk.type === 'key', at: chunk.timestamp});
        var config = metadata && metadata.decoderConfig;
        if (config && config.description) {
          var d = config.description;
          self.description = ArrayBuffer.isView(d)
              ? new Uint8Array(d.buffer, d.byteOffset, d.byteLength).slice()
              : new Uint8Array(d).slice();
          var space = config.colorSpace || {};
          self.colour = {primaries: kPrimaries[space.primaries] || 1,
                         transfer: kTransfer[space.transfer] || 1,
                         matrix: kMatrixCoefficients[space.matrix] || 1,
                         fullRange: !!space.fullRange};
        }
      },
      error: function (e) { self.error = e; fail(e); },
    });
    this.encoder.configure({codec: 'avc1.42001f', width: 640, height: 400, bitrate: 2000000,
                            framerate: 60, latencyMode: 'quality', avc: {format: 'avc'}});
  }
  Mp4Recording.prototype.add = function (image, at) {
    if (this.error) return;
    this.source.getContext('2d', {alpha: false}).putImageData(image, 0, 0);
    this.context.drawImage(this.source, 0, 0, 640, 400);
    var microseconds = Math.round(at * 1000);
    var frame = new VideoFrame(this.scaled, {timestamp: microseconds});
    var key = at - this.lastKeyAt >= 2000;
    if (key) this.lastKeyAt = at;
    this.times.push(at);
    this.encoder.encode(frame, {keyFrame: key});
    frame.close();
  };
  Mp4Recording.prototype.finish = function (end) {
    var self = this;
    return this.encoder.flush().then(function () {
      self.encoder.close();
      if (self.error) throw self.error;
      var description = self.samples.length && avcCOfKeyframe(self.samples[0].data);
      if (description) self.description = description;
      if (!self.description) throw new Error('the video encoder gave no H.264 settings');
      // The samples come out in the order they went in (no B frames in this profile).
      var start = self.times[0];
      var ticks = function (ms) { return Math.round((ms - start) * kTimescale / 1000); };
      self.samples.forEach(function (s, i) {
        var next = i + 1 < self.times.length ? self.times[i + 1] : end;
        s.duration = Math.max(1, ticks(next) - ticks(self.times[i]));
      });
      return {blob: new Blob([mp4(640, 400, self.description, self.samples, kTimescale,
                                  self.colour)], {type: 'video/mp4'}),
              frames: self.samples.length};
    });
  };

  // ---- The recorder of the page: started and stopped by the key, fed by the drawing.
  function Recorder(form, say, offer) {
    this.form = form;
    this.say = say;        // one line for the visitor (and the screen reader)
    this.offer = offer;    // (blob, name): the download
    this.recording = null;
  }
  Recorder.prototype.toggle = function () {
    if (this.recording) return this.stop();
    var lack = missing(this.form);
    if (lack) { this.say(lack); return null; }
    var self = this;
    this.startedAt = new Date();
    this.frames = 0;
    try {
      this.recording = this.form === 'mp4'
          ? new Mp4Recording(function (e) { self.say('The recording failed: ' + e.message); })
          : this.form === 'gif' ? new GifRecording() : new WebPRecording();
    } catch (e) {
      this.say('This browser cannot record ' + this.form.toUpperCase() + ': ' + e.message);
      this.recording = null;
      return null;
    }
    this.say('Recording ' + this.form.toUpperCase() + '; the same key stops it.');
    return null;
  };
  Recorder.prototype.picture = function (image, at) {
    if (!this.recording || image.width !== 320 || image.height !== 200) return;
    ++this.frames;
    this.recording.add(image, at);
  };
  Recorder.prototype.stop = function () {
    var recording = this.recording, self = this;
    this.recording = null;
    if (!this.frames && this.form !== 'gif') {
      this.say('Nothing recorded: no picture was drawn.');
      return null;
    }
    var name = fileName(this.startedAt, this.form);
    this.say('Finishing the recording…');
    return recording.finish(performance.now()).then(function (file) {
      if (!file.frames) { self.say('Nothing recorded: no picture was shown.'); return; }
      self.say('Recording saved as ' + name + ' (' + file.frames + ' pictures).');
      self.offer(file.blob, name, file.frames);
    }, function (e) {
      self.say('The recording failed: ' + e.message);
    });
  };
  Recorder.prototype.active = function () { return !!this.recording; };

  return {Recorder: Recorder, missing: missing, fileName: fileName};
})();

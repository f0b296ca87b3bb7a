#!/usr/bin/python3
"""Reads an animated WebP with the Python Imaging Library, a decoder that is not the program's.

Usage:
  pil_recording_check.py frames WEBP [MS PNG]...
      Prints "frames N loop L" and "length T" (the durations' sum in ms); for each MS PNG
      pair, "at MS same" if the frame shown at MS milliseconds, rendered to RGB, has the
      colours of the PNG rendered to RGB at every pixel, else "at MS differs".
  pil_recording_check.py exact WEBP SCALE RAW MS...
      Writes the frame shown at each MS, every pixel repeated SCALE times across and down,
      as raw 24-bit RGB to RAW (the exact pictures a video is measured against); prints
      "wrote N".
"""
import sys

from PIL import Image


def timeline(webp):
    """The start and end of every frame, in milliseconds."""
    spans = []
    at = 0
    for index in range(webp.n_frames):
        webp.seek(index)
        webp.load()  # the frame's duration is known once it is decoded
        duration = webp.info.get("duration", 0)
        spans.append((at, at + duration))
        at += duration
    return spans


def frame_at(webp, spans, ms):
    for index, (start, end) in enumerate(spans):
        if start <= ms < end:
            webp.seek(index)
            return webp.convert("RGB")
    return None


def main():
    mode, path = sys.argv[1], sys.argv[2]
    webp = Image.open(path)
    spans = timeline(webp)
    if mode == "frames":
        print("frames", webp.n_frames, "loop", webp.info.get("loop"))
        print("length", spans[-1][1] if spans else 0)
        pairs = sys.argv[3:]
        for at in range(0, len(pairs), 2):
            ms, png = int(pairs[at]), pairs[at + 1]
            shown = frame_at(webp, spans, ms)
            wanted = Image.open(png).convert("RGB")
            same = shown is not None and shown.size == wanted.size and \
                shown.tobytes() == wanted.tobytes()
            print("at", ms, "same" if same else "differs")
    elif mode == "exact":
        scale, raw = int(sys.argv[3]), sys.argv[4]
        written = 0
        with open(raw, "wb") as out:
            for ms in sys.argv[5:]:
                shown = frame_at(webp, spans, int(ms))
                if shown is None:
                    continue
                size = (shown.width * scale, shown.height * scale)
                out.write(shown.resize(size, Image.NEAREST).tobytes())
                written += 1
        print("wrote", written)


main()

#!/usr/bin/python3
"""Reads a GIF with the Python Imaging Library, a decoder that is not the program's.

Usage: pil_gif_info.py GIF [FRAME PNG]...

Prints one line "frames N loop L" and a line "delays D1 D2 ..." (hundredths); for each
FRAME PNG pair, a line "frame FRAME same" if frame FRAME of the GIF, rendered to RGB, shows
the same colours at every pixel as the PNG rendered to RGB, else "frame FRAME differs".
"""
import sys

from PIL import Image


def main():
    gif = Image.open(sys.argv[1])
    delays = []
    for index in range(gif.n_frames):
        gif.seek(index)
        delays.append(gif.info.get("duration", 0) // 10)
    print("frames", gif.n_frames, "loop", gif.info.get("loop"))
    print("delays", " ".join(str(d) for d in delays))
    pairs = sys.argv[2:]
    for at in range(0, len(pairs), 2):
        frame, png = int(pairs[at]), pairs[at + 1]
        gif.seek(frame)
        shown = gif.convert("RGB")
        wanted = Image.open(png).convert("RGB")
        same = shown.size == wanted.size and shown.tobytes() == wanted.tobytes()
        print("frame", frame, "same" if same else "differs")


main()

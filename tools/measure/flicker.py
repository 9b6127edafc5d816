#!/usr/bin/env python3
"""How much distant detail crawls: the mean absolute difference between
consecutive frames inside a part of the picture, over a stretch of frames
captured by show_capture, for each --supersample factor asked for.

The camera moves in most of the show, so part of any frame-to-frame
difference is its motion. Beside the plain figure each factor gets one with
the motion taken out: the frame-to-frame change of a reference drawn at a
higher factor (default 4) is subtracted from the frame's own change before
the mean, so what is left is the change the reference does not have, the
crawl and the flicker.

  tools/measure/flicker.py --capture build/show_capture --data build/data \\
      [--seed 1] [--frames 4606-4625] [--factors 1,2,3] [--reference 4] \\
      [--box 0.17,0,0.70,0.75] [--size 640x480]

Frames are those of a run from 0 at 60 frames per second. The box is given
as fractions of the frame's width and height (left, top, right, bottom); the
default is where the avenue's pylons and wires stand at 76.8-77.1 s. Levels
are 0-255, averaged over the three colour channels. ffmpeg decodes the PNGs.
Prints one line per factor; exits 2 when a capture or a decode fails.
"""
import argparse
import os
import subprocess
import sys
import tempfile

FPS = 60


def capture(args, factor, first, last, folder):
    """The frames first..last at that factor, as a list of RGB byte strings."""
    width, height = args.size
    # Half a frame either side, so that the grid's first and last frames are
    # the ones asked for whatever the rounding of the times.
    command = [args.capture, "--quiet", "--data", args.data, "--seed", str(args.seed), "--fps", str(FPS),
               "--size", "%dx%d" % (width, height), "--supersample", str(factor),
               "--start", "%.6f" % ((first - 0.5) / FPS), "--end", "%.6f" % ((last + 0.5) / FPS), "--png", folder]
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        sys.exit("flicker: %s failed (%d):\n%s" % (" ".join(command), run.returncode, run.stdout[-2000:]))
    decode = subprocess.run(["ffmpeg", "-v", "error", "-i", os.path.join(folder, "frame_%05d.png"), "-f", "rawvideo",
                             "-pix_fmt", "rgb24", "-"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if decode.returncode != 0:
        sys.exit("flicker: ffmpeg could not decode the frames: " + decode.stderr.decode(errors="replace"))
    size = width * height * 3
    frames = [decode.stdout[i:i + size] for i in range(0, len(decode.stdout), size)]
    if len(frames) != last - first + 1 or len(frames[-1]) != size:
        sys.exit("flicker: expected %d frames of %dx%d, got %d bytes" % (last - first + 1, width, height,
                                                                          len(decode.stdout)))
    return frames


def box_rows(frame, box, width):
    """The bytes of the box, one row after another."""
    x0, y0, x1, y1 = box
    return b"".join(frame[(y * width + x0) * 3:(y * width + x1) * 3] for y in range(y0, y1))


def flicker(frames, box, width, reference=None):
    """Mean |frame k+1 - frame k| over the box; with a reference, of that
    change minus the reference's change over the same pair."""
    rows = [box_rows(f, box, width) for f in frames]
    ref = [box_rows(f, box, width) for f in reference] if reference else None
    total, count = 0, 0
    for k in range(len(rows) - 1):
        a, b = rows[k], rows[k + 1]
        if ref:
            ra, rb = ref[k], ref[k + 1]
            total += sum(abs((q - p) - (rq - rp)) for p, q, rp, rq in zip(a, b, ra, rb))
        else:
            total += sum(abs(q - p) for p, q in zip(a, b))
        count += len(a)
    return total / count if count else 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--capture", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--frames", default="4606-4625")
    parser.add_argument("--factors", default="1,2,3")
    parser.add_argument("--reference", type=int, default=4)
    parser.add_argument("--box", default="0.17,0,0.70,0.75")
    parser.add_argument("--size", default="640x480")
    args = parser.parse_args()
    args.size = tuple(int(v) for v in args.size.lower().split("x"))
    first, last = (int(v) for v in args.frames.split("-"))
    if not 0 <= first < last:
        sys.exit("flicker: --frames wants FIRST-LAST, FIRST before LAST")
    width, height = args.size
    fractions = [float(v) for v in args.box.split(",")]
    box = (round(fractions[0] * width), round(fractions[1] * height), round(fractions[2] * width),
           round(fractions[3] * height))
    if not (0 <= box[0] < box[2] <= width and 0 <= box[1] < box[3] <= height):
        sys.exit("flicker: --box %s lies outside the frame" % args.box)

    with tempfile.TemporaryDirectory() as scratch:
        def frames_at(factor):
            folder = os.path.join(scratch, "x%d" % factor)
            return capture(args, factor, first, last, folder)

        reference = frames_at(args.reference) if args.reference > 0 else None
        print("frames %d-%d (%.3f-%.3f s) at %dx%d, seed %d, box x %d-%d, y %d-%d" %
              (first, last, first / FPS, last / FPS, width, height, args.seed, box[0], box[2], box[1], box[3]))
        for factor in (int(v) for v in args.factors.split(",")):
            frames = reference if factor == args.reference else frames_at(factor)
            line = "supersample %d: flicker %.2f" % (factor, flicker(frames, box, width))
            if reference:
                line += ", beyond the %dx reference's own change %.2f" % (args.reference,
                                                                        flicker(frames, box, width, reference))
            print(line, flush=True)


if __name__ == "__main__":
    main()

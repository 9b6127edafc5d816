#!/usr/bin/python3
"""Figures for how the show looks, read from stills of build/show_capture
(640x480 PNGs, --png DIR with --at or --start/--end). Each command prints one
line per still or per group of stills, then its summary.

  title STILL            the title's letters against its rails: extents and
                         the centres' offset in pixels (the word's warm fill
                         in the letters' rows, the rails' orange lines)
  margins STILL...       the second picture's letters (green fill, gold ring)
                         nearest the left and right edges, as a share of the width
  ground STILL...        the mean brightness of the bottom and top thirds
  pools STILL MARKED     the lamps' pools against the ground: MARKED is the
                         same still rendered with the pools magenta (mark
                         pools); pool pixels are where it differs, each pool
                         in sight (a patch of them) also on its own
  contrast REAL MASK BLACK
                         letters against their surround: MASK is the same still
                         with the greet pictures replaced by their letters only
                         (--mark greets), BLACK with them black; per name the
                         WCAG contrast of the letters' mean against the ring
                         4-8 px around them, in the real still
  flicker DIR [MASKDIR [REFDIR]]
                         mean absolute difference between consecutive frames
                         (0-255) where MASKDIR's frames differ from DIR's in
                         both frames (the pylons, marked), or over the whole
                         frame; with REFDIR (the same frames at 3x the size,
                         --size 1920x1440) less the reference's own change,
                         box-filtered down: what is left is the crawl
  mark KIND DATA OUT [MAKE_SCENE]
                         copies the data folder DATA to OUT with pictures
                         changed for the commands above: pools (the scene
                         written again by MAKE_SCENE --mark-pools, default
                         build/tools/generators/scene3ds/make_scene), pylons
                         (the pylon picture magenta), greets (names only,
                         white), greets-black (black)

Brightness is the mean of R, G and B (0-255); contrast uses relative luminance.
Needs python3-numpy and python3-pil.
"""
import glob
import os
import shutil
import subprocess
import sys

import numpy as np
from PIL import Image


def load(path):
    return np.asarray(Image.open(path).convert("RGB"), dtype=np.float64)


def brightness(img):
    return img.mean(axis=2)


def luminance(img):
    c = img / 255.0
    lin = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    return 0.2126 * lin[..., 0] + 0.7152 * lin[..., 1] + 0.0722 * lin[..., 2]


def extent(columns):
    xs = np.nonzero(columns)[0]
    return (int(xs[0]), int(xs[-1])) if len(xs) else (None, None)


def title(path):
    img = load(path)
    h = img.shape[0]
    r, g, b = img[..., 0], img[..., 1], img[..., 2]
    rows = slice(int(h * 0.33), int(h * 0.57))  # the letters' rows
    warm = (r[rows] >= 200) & (b[rows] <= 215)
    word = extent(warm.sum(axis=0) >= 3)
    rail_rows = slice(int(h * 0.59), int(h * 0.67))
    orange = (r[rail_rows] >= 150) & (g[rail_rows] >= 80) & (b[rail_rows] <= 140)
    rails = extent(orange.sum(axis=0) >= 1)
    if None in word or None in rails:
        print(f"{path}: no word or no rails found")
        return 1
    offset = (word[0] + word[1]) / 2 - (rails[0] + rails[1]) / 2
    print(f"{path}: word {word[0]}-{word[1]} (centre {(word[0] + word[1]) / 2:.1f}), "
          f"rails {rails[0]}-{rails[1]} (centre {(rails[0] + rails[1]) / 2:.1f}), offset {offset:+.1f} px")
    return 0


def margins(paths):
    worst = 1.0
    for path in paths:
        img = load(path)
        w = img.shape[1]
        r, g, b = img[..., 0], img[..., 1], img[..., 2]
        # Green letters over their gold ring: green well above red and blue.
        ink = (g >= 60) & (g >= 1.25 * r) & (g >= 1.1 * b)
        left, right = extent(ink.sum(axis=0) >= 4)
        if left is None:
            print(f"{path}: no letters")
            continue
        share = min(left, w - 1 - right) / w
        worst = min(worst, share)
        print(f"{path}: letters {left}-{right}, nearest edge {min(left, w - 1 - right)} px ({100 * share:.1f} % of the width)")
    print(f"smallest margin {100 * worst:.1f} % of the width")
    return 0


def ground(paths):
    bottoms = []
    for path in paths:
        v = brightness(load(path))
        h = v.shape[0]
        top, bottom = v[: h // 3].mean(), v[h - h // 3:].mean()
        bottoms.append(bottom)
        # The brightest patches of the bottom third (lamp pools, where one is in
        # sight) against its median: the 97th percentile of its 9x9 box means.
        low = v[h - h // 3:]
        k = 9
        c = np.cumsum(np.cumsum(np.pad(low, ((1, 0), (1, 0))), axis=0), axis=1)
        boxes = (c[k:, k:] - c[:-k, k:] - c[k:, :-k] + c[:-k, :-k]) / (k * k)
        patch, median = np.percentile(boxes, 97), np.median(low)
        print(f"{path}: bottom third {bottom:.1f} (median {median:.1f}, brightest patches {patch:.1f}, "
              f"{patch / max(1.0, median):.1f}x), top third {top:.1f}")
    print(f"bottom third: {min(bottoms):.1f} to {max(bottoms):.1f}")
    return 0


def pools(real_path, marked_path):
    real, marked = load(real_path), load(marked_path)
    v = brightness(real)
    h = v.shape[0]
    # Pool pixels: the magenta picture shows there (green falls, red and blue rise).
    pool = (np.abs(marked - real).sum(axis=2) > 40) & (marked[..., 1] < real[..., 1])
    lower = np.zeros_like(pool)
    lower[h // 3:] = True  # the ground lies below the horizon in the fly-throughs
    rest = lower & ~pool
    if pool.sum() < 20:
        print(f"{real_path}: no pool in sight")
        return None
    ground = max(1.0, np.median(v[rest]))
    ratio = np.median(v[pool]) / ground
    print(f"{real_path}: pool pixels {int(pool.sum())}, pool median {np.median(v[pool]):.1f}, "
          f"pool 90th percentile {np.percentile(v[pool], 90):.1f}, other lower-two-thirds median "
          f"{np.median(v[rest]):.1f}, ratio {ratio:.2f}")
    # Each pool on its own: the 8-connected patches of pool pixels, the larger ones.
    for patch in patches(pool, 20):
        print(f"    pool at x {int(np.mean(patch[1]))}, y {int(np.mean(patch[0]))}: {len(patch[0])} px, "
              f"median {np.median(v[patch]):.1f}, ratio {np.median(v[patch]) / ground:.2f}")
    return ratio


def patches(mask, smallest):
    """The 8-connected patches of a mask with at least smallest pixels, as index arrays."""
    seen = np.zeros_like(mask, dtype=bool)
    found = []
    for y0, x0 in zip(*np.nonzero(mask)):
        if seen[y0, x0]:
            continue
        seen[y0, x0] = True
        stack, ys, xs = [(y0, x0)], [], []
        while stack:
            y, x = stack.pop()
            ys.append(y)
            xs.append(x)
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    ny, nx = y + dy, x + dx
                    if 0 <= ny < mask.shape[0] and 0 <= nx < mask.shape[1] and mask[ny, nx] and not seen[ny, nx]:
                        seen[ny, nx] = True
                        stack.append((ny, nx))
        if len(ys) >= smallest:
            found.append((np.array(ys), np.array(xs)))
    return found


def dilate(mask, radius):
    out = mask.copy()
    for dy in range(-radius, radius + 1):
        for dx in range(-radius, radius + 1):
            if dx * dx + dy * dy <= radius * radius:
                out |= np.roll(np.roll(mask, dy, axis=0), dx, axis=1)
    return out


def contrast(real_path, mask_path, black_path):
    real, masked, black = load(real_path), load(mask_path), load(black_path)
    letters = brightness(masked - black) > 40
    if letters.sum() < 30:
        print(f"{real_path}: no letters")
        return None
    ring = dilate(letters, 8) & ~dilate(letters, 4)
    lum = luminance(real)
    inside, around = lum[letters].mean(), lum[ring].mean()
    ratio = (max(inside, around) + 0.05) / (min(inside, around) + 0.05)
    print(f"{real_path}: letters {int(letters.sum())} px, luminance {inside:.3f} against {around:.3f} around, "
          f"contrast {ratio:.2f}:1")
    return ratio


def shrunk(path, shape):
    """A larger still box-filtered down to shape (a whole factor)."""
    img = load(path)
    f = img.shape[0] // shape[0]
    h, w = shape[0], shape[1]
    return img[: h * f, : w * f].reshape(h, f, w, f, 3).mean(axis=(1, 3))


def flicker(frame_dir, mask_dir=None, reference_dir=None):
    frames = sorted(glob.glob(os.path.join(frame_dir, "*.png")))
    if len(frames) < 2:
        print(f"{frame_dir}: fewer than two frames")
        return 1

    def marked(f):  # where the marked run differs: the marked surfaces in sight
        return np.abs(load(os.path.join(mask_dir, os.path.basename(f))) - load(f)).sum(axis=2) > 30

    def change(a, b):  # frame-to-frame change, less the reference's (the camera's own motion)
        d = brightness(load(b)) - brightness(load(a))
        if reference_dir:
            shape = d.shape
            ra = shrunk(os.path.join(reference_dir, os.path.basename(a)), shape)
            rb = shrunk(os.path.join(reference_dir, os.path.basename(b)), shape)
            d = d - (brightness(rb) - brightness(ra))
        return np.abs(d)

    diffs, pixels = [], 0
    for a, b in zip(frames, frames[1:]):
        d = change(a, b)
        if mask_dir:
            both = marked(a) & marked(b)  # on the marked surface in both frames
            pixels += int(both.sum())
            if both.any():
                diffs.append(d[both].mean())
        else:
            diffs.append(d.mean())
    where = f"on the marked surfaces ({pixels // max(1, len(diffs))} px a pair)" if mask_dir else "over the whole frame"
    less = ", less the supersampled reference's" if reference_dir else ""
    print(f"{frame_dir}: {len(frames)} frames, mean frame-to-frame difference{less} {np.mean(diffs):.2f} {where}")
    return 0


def mark(kind, data, out, make_scene="build/tools/generators/scene3ds/make_scene"):
    if os.path.exists(out):
        shutil.rmtree(out)
    shutil.copytree(data, out)
    def repaint(name, fn):
        path = os.path.join(out, name)
        img = np.asarray(Image.open(path).convert("RGB"), dtype=np.uint8)
        Image.fromarray(np.broadcast_to(fn(img), img.shape).astype(np.uint8)).save(path)
    magenta = lambda img: np.broadcast_to(np.array([255, 0, 255], dtype=np.uint8), img.shape)
    if kind == "pools":
        # The pools are lamp light on the ground, not a picture: the scene is written again with them magenta.
        run = subprocess.run([make_scene, out, "--mark-pools"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            print(f"mark: {make_scene} --mark-pools failed: {run.stdout}")
            return 1
    elif kind == "pylons":
        repaint("elektrik.png", magenta)
    elif kind in ("greets", "greets-black"):
        for name in ("G1.PNG", "G2.PNG", "G3.PNG"):
            if kind == "greets":
                # The names' fill is near white; everything else goes black.
                repaint(name, lambda img: np.where(img.min(axis=2, keepdims=True) >= 200, 255, 0))
            else:
                repaint(name, lambda img: np.zeros_like(img))
    else:
        print(f"mark: unknown kind '{kind}'")
        return 1
    return 0


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0 if len(argv) >= 2 else 1
    cmd, args = argv[1], argv[2:]
    if cmd == "title" and len(args) == 1:
        return title(args[0])
    if cmd == "margins" and args:
        return margins(args)
    if cmd == "ground" and args:
        return ground(args)
    if cmd == "pools" and len(args) == 2:
        return 0 if pools(*args) is not None else 1
    if cmd == "contrast" and len(args) == 3:
        return 0 if contrast(*args) is not None else 1
    if cmd == "flicker" and 1 <= len(args) <= 3:
        return flicker(*args)
    if cmd == "mark" and (len(args) == 3 or (len(args) == 4 and args[0] == "pools")):
        return mark(*args)
    print(f"look_figures: bad use; see {argv[0]} --help")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))

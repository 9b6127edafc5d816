#!/usr/bin/python3
"""A contact sheet of stills from build/show_capture --at ... --png DIR: the
stills named at_SSS.mmm.png in DIR, in time order, as a grid of thumbnails,
each labelled with its show time.

  contact_sheet.py DIR OUT.png [--every S] [--columns N] [--width PX]

--every keeps only stills at whole multiples of S seconds (default: all);
--width is each thumbnail's width (default 160). Needs python3-pil.
"""
import argparse
import glob
import os
import re
import sys

from PIL import Image, ImageDraw


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir")
    parser.add_argument("out")
    parser.add_argument("--every", type=float, default=0)
    parser.add_argument("--columns", type=int, default=9)
    parser.add_argument("--width", type=int, default=160)
    args = parser.parse_args()

    stills = []
    for path in glob.glob(os.path.join(args.dir, "at_*.png")):
        m = re.match(r"at_(\d+\.\d+)\.png$", os.path.basename(path))
        if not m:
            continue
        t = float(m.group(1))
        if args.every > 0 and abs(t / args.every - round(t / args.every)) > 1e-6:
            continue
        stills.append((t, path))
    if not stills:
        print(f"contact_sheet: no at_*.png stills in {args.dir}")
        return 1
    stills.sort()

    first = Image.open(stills[0][1])
    w = args.width
    h = round(first.height * w / first.width)
    label, pad = 14, 4
    columns = min(args.columns, len(stills))
    rows = (len(stills) + columns - 1) // columns
    sheet = Image.new("RGB", (columns * (w + pad) + pad, rows * (h + label + pad) + pad), (24, 24, 26))
    draw = ImageDraw.Draw(sheet)
    for i, (t, path) in enumerate(stills):
        x = pad + (i % columns) * (w + pad)
        y = pad + (i // columns) * (h + label + pad)
        sheet.paste(Image.open(path).convert("RGB").resize((w, h), Image.LANCZOS), (x, y))
        draw.text((x + 2, y + h + 1), f"{t:g} s", fill=(210, 210, 210))
    sheet.save(args.out, optimize=True)
    print(f"contact_sheet: {len(stills)} stills, {sheet.width}x{sheet.height}, {os.path.getsize(args.out)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the platform pictures from the scalable drawings in resources/: the double-size
# pictures Qt picks on screens scaled by 2 (name@2x.png beside name.png) and the Windows icon
# file (16, 32, 48 and 64 pixels; the 32-pixel picture is velmora.png itself). Run after
# changing an .svg or velmora.png there; the results are committed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh librsvg2-bin python3
rsvg-convert --width 64 --height 64 resources/velmora.svg --output resources/velmora@2x.png
rsvg-convert --width 40 --height 40 resources/view.svg --output resources/view@2x.png

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 16 48; do
  rsvg-convert --width $size --height $size resources/velmora.svg --output "$tmp/$size.png"
done
python3 - resources/velmora.ico "$tmp/16.png" resources/velmora.png "$tmp/48.png" \
  resources/velmora@2x.png <<'PY'
# An .ico file whose images are stored as PNG, as Windows reads them since Vista.
import struct, sys
out, pngs = sys.argv[1], [open(p, "rb").read() for p in sys.argv[2:]]
header = struct.pack("<HHH", 0, 1, len(pngs))
offset = len(header) + 16 * len(pngs)
entries, data = b"", b""
for png in pngs:
    width, height = struct.unpack(">II", png[16:24])
    entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png),
                           offset + len(data))
    data += png
open(out, "wb").write(header + entries + data)
PY

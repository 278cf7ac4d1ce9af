#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders every picture in resources/ from its drawing, with rsvg-convert and icotool:
#   velmora.svg -> hicolor/<N>x<N>/apps/org.velmora.Velmora.png for each size of the icon
#                  theme, and velmora.ico (16, 24, 32, 48, 64 and 256 pixels) for Windows;
#   view.svg    -> view.png (20 pixels, the view buttons' picture) and view@2x.png (40 pixels,
#                  the one Qt picks on screens scaled by 2).
# The results are committed, so that a build needs neither tool (the Windows build included).
# Run it after changing a drawing. With --check it renders into a temporary folder instead and
# fails unless every committed picture equals its fresh rendering byte for byte.
#   scripts/render-icons.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

check=false
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *) echo "usage: scripts/render-icons.sh [--check]" >&2; exit 2 ;;
esac

scripts/deps.sh librsvg2-bin icoutils

# The sizes of the hicolor theme a desktop asks for (the menu, panels, the window switcher,
# software centres), and those of the Windows icon (the 256-pixel picture stored as PNG, the
# others as 32-bit bitmaps with their soft edges, as Windows Explorer reads them).
theme_sizes=(16 22 24 32 48 64 128 256)
ico_sizes=(16 24 32 48 64)
ico_png_size=256

tmp=$(mktemp -d)
at_exit 'rm -rf "$tmp"'
if $check; then out=$tmp/resources; else out=resources; fi
mkdir -p "$out"

render() {  # render <svg> <size> <png>
  mkdir -p "$(dirname "$3")"
  rsvg-convert --width "$2" --height "$2" --format png "$1" --output "$3"
}

for size in "${theme_sizes[@]}"; do
  render resources/velmora.svg "$size" "$out/hicolor/${size}x${size}/apps/org.velmora.Velmora.png"
done
ico_args=()
for size in "${ico_sizes[@]}"; do
  render resources/velmora.svg "$size" "$tmp/ico-$size.png"
  ico_args+=("$tmp/ico-$size.png")
done
render resources/velmora.svg "$ico_png_size" "$tmp/ico-$ico_png_size.png"
icotool --create --bit-depth=32 --output "$out/velmora.ico" "${ico_args[@]}" --raw "$tmp/ico-$ico_png_size.png"
render resources/view.svg 20 "$out/view.png"
render resources/view.svg 40 "$out/view@2x.png"

if ! $check; then
  echo "render-icons: rendered $(cd resources && find . -name '*.png' -o -name '*.ico' | wc -l) pictures into resources/"
  exit 0
fi

# Both ways: every fresh rendering is committed unchanged, and no picture is committed that
# the drawings do not make.
rendered=$(cd "$out" && find . -type f | LC_ALL=C sort)
committed=$(cd resources && find . -type f \( -name '*.png' -o -name '*.ico' \) | LC_ALL=C sort)
status=0
if [[ "$rendered" != "$committed" ]]; then
  diff <(echo "$rendered") <(echo "$committed") >&2 || true
  echo "render-icons: the pictures in resources/ are not those the drawings make (left: rendered, right: committed)" >&2
  status=1
fi
while read -r file; do
  if ! cmp --quiet "$out/$file" "resources/$file"; then
    echo "render-icons: resources/${file#./} differs from a fresh rendering of its drawing" >&2
    status=1
  fi
done <<<"$rendered"
[[ $status -eq 0 ]] || fail "run scripts/render-icons.sh and commit the result"
echo "render-icons: all $(wc -l <<<"$rendered") pictures in resources/ equal a fresh rendering of their drawing"

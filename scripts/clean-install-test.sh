#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian package from build-pkg (made by scripts/package-tests.sh) into a fresh,
# minimal Debian 12 tree made with debootstrap, so that apt-get has to bring in every
# dependency itself, and starts both programs there: on Qt's offscreen platform, as the
# package test does, and on X11, against an Xvfb server whose socket is bound into the tree,
# where each window must map with its title and size and the program must end with status 0
# once the window is closed (scripts/x11-check.sh). Needs root and the Debian mirror; takes a
# few minutes. Not part of scripts/test.sh.
#   scripts/clean-install-test.sh [mirror, default http://deb.debian.org/debian]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

need_root "debootstrap, chroot"
mirror=${1:-http://deb.debian.org/debian}
debs=(build-pkg/velmora_*.deb)
[[ -f ${debs[0]} ]] || fail "no build-pkg/velmora_*.deb: run scripts/package-tests.sh first"
[[ ${#debs[@]} -eq 1 ]] || fail "more than one package in build-pkg: ${debs[*]}"
deb=${debs[0]}
shim=build-pkg/smoke/libvelmora-close-window.so
probe=$PWD/build-pkg/smoke/x11_probe
need_file "$shim" "run scripts/package-tests.sh first"
need_file "$probe" "run scripts/package-tests.sh first"

scripts/deps.sh debootstrap xvfb x11-utils xdotool
root=$(mktemp -d)
cleanup() {
  # Never remove the tree while something is still mounted in it: rm would reach the host's
  # files through the mount.
  local mounted=true
  for mount in "$root/tmp/.X11-unix" "$root/proc"; do
    if mountpoint -q "$mount"; then umount "$mount" || mounted=false; fi
  done
  if $mounted; then
    rm -rf --one-file-system "$root"
  else
    echo "clean-install-test: could not unmount everything under $root; left in place" >&2
  fi
}
at_exit cleanup

echo "clean-install-test: debootstrap bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
  { cat "$root.log" >&2; rm -f "$root.log"; fail "debootstrap failed"; }
rm -f "$root.log"
cp "$deb" "$shim" "$root/tmp/"
mount --bind /proc "$root/proc"
chroot "$root" /bin/bash -euo pipefail -c '
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends /tmp/'"$(basename "$deb")"' >/dev/null
  for name in velmora velmora-0.5; do
    status=0
    QT_QPA_PLATFORM=offscreen LD_PRELOAD=/tmp/libvelmora-close-window.so \
      timeout 60 /usr/bin/$name >/tmp/$name.log 2>&1 || status=$?
    if [[ $status -ne 0 ]] || ! grep -q "^smoke: closing the window" /tmp/$name.log; then
      cat /tmp/$name.log >&2
      echo "clean-install-test: $name failed offscreen (status $status)" >&2
      exit 1
    fi
    echo "clean-install-test: $name came up offscreen and ended cleanly on a fresh Debian 12"
  done'

# ---- X11 ----
# An X server outside the tree, on the first free display number; its socket folder is bound
# into the tree, so that the programs there reach it as :N. Stopped before the tree is
# unmounted (at_exit runs the last one given first).
xvfb_start 1280x1024x24
display=$DISPLAY
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
for program in velmora:Velmora:org.velmora.Velmora velmora-0.5:"Velmora 0.5":org.velmora.Velmora05; do
  IFS=: read -r name title id <<<"$program"
  # x11-check.sh gives the command a DESKTOP_STARTUP_ID; the rest of the environment is the
  # chroot's own.
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" X11_PROBE="$probe" \
    scripts/x11-check.sh "$title" "$root/usr/share/applications/$id.desktop" \
    chroot "$root" /bin/sh -c 'exec env -i PATH=/usr/bin:/bin HOME=/root \
      DISPLAY="$0" DESKTOP_STARTUP_ID="$DESKTOP_STARTUP_ID" /usr/bin/"$1"' "$display" "$name"
  echo "clean-install-test: $name mapped its window on X11 and ended cleanly on a fresh Debian 12"
done

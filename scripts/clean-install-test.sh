#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian package from build-pkg (made by scripts/package-tests.sh) into a fresh,
# minimal Debian 12 tree made with debootstrap, so that apt-get has to bring in every
# dependency itself, and starts both programs there as the package test does. Needs root
# and the Debian mirror; takes a minute or two. Not part of scripts/test.sh.
#   scripts/clean-install-test.sh [mirror, default http://deb.debian.org/debian]
set -euo pipefail
cd "$(dirname "$0")/.."

[[ $(id -u) -eq 0 ]] || { echo "clean-install-test: run as root (debootstrap, chroot)" >&2; exit 2; }
mirror=${1:-http://deb.debian.org/debian}
deb=$(ls build-pkg/velmora_*.deb)
shim=build-pkg/smoke/libvelmora-close-window.so
[[ -f $shim ]] || { echo "clean-install-test: run scripts/package-tests.sh first" >&2; exit 2; }

scripts/deps.sh debootstrap
root=$(mktemp -d)
trap 'umount "$root/proc" 2>/dev/null || true; rm -rf "$root"' EXIT
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
  { cat "$root.log" >&2; exit 1; }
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
      echo "clean-install-test: $name failed (status $status)" >&2
      exit 1
    fi
    echo "clean-install-test: $name came up and ended cleanly on a fresh Debian 12"
  done'

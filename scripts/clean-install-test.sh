#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian source package (made by scripts/package-tests.sh into build-pkg/deb) in a
# fresh, minimal Debian 12 tree made with debootstrap, as Debian's build machines do: only
# build-essential and the Build-Depends of debian/control installed, dpkg-buildpackage -us -uc
# -b run by an ordinary user (Rules-Requires-Root: no), the test suite included. Then installs
# the package built there with apt-get, which has to bring in every dependency itself (it
# lists the packages it adds), and starts both programs: on Qt's offscreen platform, as the
# package test does, and on X11, against an Xvfb server whose socket is bound into the tree,
# where each window must map with its title and size and the program must end with status 0
# once the window is closed (scripts/x11-check.sh). It also tells whether the package built
# there is byte for byte the one built on this machine (it is when both machines have the same
# versions of the build dependencies). Needs root and the Debian mirror; takes some minutes.
# Not part of scripts/test.sh.
#   scripts/clean-install-test.sh [mirror, default http://deb.debian.org/debian]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

need_root "debootstrap, chroot"
mirror=${1:-http://deb.debian.org/debian}
dsc=$(ls build-pkg/deb/velmora_*.dsc 2>/dev/null) ||
  fail "no build-pkg/deb/velmora_*.dsc: run scripts/package-tests.sh first"
host_deb=$(ls build-pkg/deb/velmora_*.deb 2>/dev/null) ||
  fail "no build-pkg/deb/velmora_*.deb: run scripts/package-tests.sh first"
shim=build-pkg/smoke/libvelmora-close-window.so
probe=$PWD/build-pkg/smoke/x11_probe
need_file "$shim" "run scripts/package-tests.sh first"
need_file "$probe" "run scripts/package-tests.sh first"

scripts/deps.sh debootstrap xvfb x11-utils xdotool
root=$(mktemp -d)    # the fresh system the package is installed into
build=$(mktemp -d)   # a copy of it, where the package is built
xvfb=
cleanup() {
  [[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null || true
  # Never remove a tree while something is still mounted in it: rm would reach the host's
  # files through the mount.
  local tree mount mounted
  for tree in "$root" "$build"; do
    mounted=true
    for mount in "$tree/tmp/.X11-unix" "$tree/proc"; do
      if mountpoint -q "$mount"; then umount "$mount" || mounted=false; fi
    done
    if $mounted; then
      rm -rf --one-file-system "$tree"
    else
      echo "clean-install-test: could not unmount everything under $tree; left in place" >&2
    fi
  done
}
at_exit cleanup

echo "clean-install-test: debootstrap bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
  { cat "$root.log" >&2; rm -f "$root.log"; fail "debootstrap failed"; }
rm -f "$root.log"
cp -a "$root/." "$build/"
chmod 755 "$root" "$build"  # mktemp's folders are the trees' / and open to root only
mkdir -p "$build/tmp/src"
cp "$dsc" build-pkg/deb/velmora_*.orig.tar.* build-pkg/deb/velmora_*.debian.tar.* "$build/tmp/src/"
mount --bind /proc "$build/proc"
echo "clean-install-test: building the source package there"
chroot "$build" /bin/bash -euo pipefail -c '
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends build-essential dpkg-dev >/dev/null
  apt-get build-dep -y -qq --no-install-recommends /tmp/src/'"$(basename "$dsc")"' >/dev/null
  useradd --create-home builder
  chown -R builder /tmp/src
  if ! su builder -c "cd /tmp/src && dpkg-source -x *.dsc velmora && cd velmora &&
      dpkg-buildpackage -us -uc -b -j'"$(velmora_jobs)"'" >/tmp/src/build.log 2>&1; then
    tail -n 60 /tmp/src/build.log >&2
    echo "clean-install-test: dpkg-buildpackage failed in the fresh Debian 12" >&2
    exit 1
  fi
  grep -E "tests passed" /tmp/src/build.log | sed "s/^/clean-install-test: build-time tests: /"'
umount "$build/proc"
mkdir -p "$root/tmp/src"
cp "$build"/tmp/src/velmora_*.deb "$build"/tmp/src/velmora-dbgsym_*.deb "$root/tmp/src/"
cp "$shim" "$root/tmp/"
mount --bind /proc "$root/proc"
deb=$(ls "$root"/tmp/src/velmora_*.deb)
if cmp -s "$deb" "$host_deb"; then
  echo "clean-install-test: the package built there is byte for byte the one built here"
else
  echo "clean-install-test: the package built there differs from the one built here" \
    "($(sha256sum "$deb" | cut -c1-16)... there, $(sha256sum "$host_deb" | cut -c1-16)... here)"
fi

chroot "$root" /bin/bash -euo pipefail -c '
  export DEBIAN_FRONTEND=noninteractive
  bare=$(apt-get install --simulate --no-install-recommends /tmp/src/'"$(basename "$deb")"' |
    sed -n "s/^Inst \([^ ]*\) .*/\1/p" | grep -vx velmora | sort)
  echo "clean-install-test: without the recommended packages, apt-get would add" \
    "$(wc -l <<<"$bare") packages"
  before=$(dpkg-query -W -f="\${Package}\n" | sort)
  apt-get install -y -qq /tmp/src/'"$(basename "$deb")"' >/dev/null
  added=$(comm -13 <(echo "$before") <(dpkg-query -W -f="\${Package}\n" | sort))
  echo "clean-install-test: apt-get install added $(wc -l <<<"$added") packages:" $added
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

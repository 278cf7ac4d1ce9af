#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian source package and its binary packages from debian/, into a folder of
# their own (default build-pkg/deb): the upstream tarball velmora_<version>.orig.tar.xz made
# from the committed files as they are in the work tree (debian/ left out), the source tree
# unpacked from it with debian/ added, then dpkg-buildpackage -us -uc (unsigned). Installs the
# missing build dependencies of debian/control first. Prints the paths of the .dsc, the
# .changes, the package and its debug symbols package, one a line.
#   scripts/build-deb.sh [output folder]
# The environment reaches dpkg-buildpackage: DEB_BUILD_OPTIONS=nocheck with
# DEB_BUILD_PROFILES=nocheck builds without the tests and their libraries. JOBS sets the
# parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
jobs=$(velmora_jobs)

scripts/deps.sh --none dpkg-dev debhelper git xz-utils >&2
out=$(realpath -m "${1:-build-pkg/deb}")
profiles=()
[[ -z ${DEB_BUILD_PROFILES:-} ]] || profiles=(-P"${DEB_BUILD_PROFILES// /,}")
# The build dependencies debian/control names, through apt-get build-dep when some are missing.
if ! dpkg-checkbuilddeps "${profiles[@]}" >/dev/null 2>&1; then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  echo "Installing the build dependencies of debian/control" >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -qq >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 build-dep \
    -y -qq --no-install-recommends "${profiles[@]}" ./ >&2
fi

version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
# Every time stamp of the build comes from the newest changelog entry (dpkg-buildpackage sets
# SOURCE_DATE_EPOCH from it too): the tarball's, and through it those of the packages' files.
epoch=$(dpkg-parsechangelog -S Timestamp)
rm -rf "$out"
mkdir -p "$out"
orig=$out/velmora_$upstream.orig.tar.xz
git ls-files -z --cached | grep -zv '^debian/' |
  tar --null --files-from=- --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
    --mode='go-w' --transform="s|^|velmora-$upstream/|" --format=gnu -cf - |
  xz -6 --threads=1 >"$orig"
tar -xf "$orig" -C "$out"
src=$out/velmora-$upstream
git ls-files -z --cached debian | tar --null --files-from=- -cf - | tar -xf - -C "$src"

(cd "$src" && dpkg-buildpackage -us -uc -j"$jobs") >"$out/build.log" 2>&1 ||
  { tail -n 60 "$out/build.log" >&2; fail "dpkg-buildpackage failed ($out/build.log)"; }
arch=$(dpkg --print-architecture)
for file in "velmora_$version.dsc" "velmora_${version}_$arch.changes" \
  "velmora_${version}_$arch.deb" "velmora-dbgsym_${version}_$arch.deb"; do
  [[ -f $out/$file ]] || fail "dpkg-buildpackage made no $file"
  echo "$out/$file"
done

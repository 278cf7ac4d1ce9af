#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that are missing (through sudo when not root): those the build
# of everything and its tests need, with --build only those the programs' build needs, with
# --none only the extra packages named.
# Usage: scripts/deps.sh [--build|--none] [extra packages...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need_command dpkg-query "the scripts install their packages on Debian 12 with apt-get"

build=(cmake make g++ pkg-config qt6-base-dev libgl-dev)
tests=(
  qt6-base-private-dev  # the accessibility test turns on the offscreen platform's accessibility
  libgtest-dev libgmock-dev libbenchmark-dev
  e2fsprogs  # chattr, for the immutable-file tests
  locales qt6-translations-l10n  # a German locale and Qt's German texts, for the language test
)
case "${1:-}" in
  --build) shift; packages=("${build[@]}" "$@") ;;
  --none) shift; packages=("$@") ;;
  *) packages=("${build[@]}" "${tests[@]}" "$@") ;;
esac
[[ ${#packages[@]} -gt 0 ]] || exit 0

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null 2>&1 || fail "missing packages ${missing[*]}: install them as root, or install sudo"
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"

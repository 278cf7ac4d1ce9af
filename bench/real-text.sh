#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Real English text for the benchmarks, made from what Debian ships: the licences in
# /usr/share/common-licenses, the fortunes of fortunes-min, the English man pages of
# /usr/share/man/man[1-8] (troff source with its comments, font changes and request names
# taken out) and the copyright files of /usr/share/doc. Their lines are shuffled with a
# fixed seed (a Park-Miller generator in mawk, the same sequence in every awk) and
# concatenated until the file has exactly the size asked for; byte 26 is left out, so that
# every tool sees the whole file.
#
#   bench/real-text.sh FOLDER [BYTES...]     default BYTES: 100000000
#
# Writes FOLDER/real-BYTES.txt for each size (kept when it is there already with that size)
# and prints, for each, its size and the start of its checksum: the man pages and copyright
# files are those of the packages installed, so runs on two machines compare by that.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
export LC_ALL=C

[[ $# -ge 1 ]] || { echo "usage: bench/real-text.sh FOLDER [BYTES...]" >&2; exit 2; }
folder=$1
shift
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(100000000)
for tool in mawk sort zcat sha256sum; do need_command "$tool"; done
need_dir /usr/share/common-licenses "the licence texts every Debian system has"
mkdir -p "$folder"

sources=$folder/real-sources.txt
if [[ ! -s $sources ]]; then
  {
    find -L /usr/share/common-licenses -type f | sort | while read -r f; do cat "$f"; done
    for f in /usr/share/games/fortunes/*; do
      case $f in *.dat | *.u8) ;; *) [[ -f $f ]] && cat "$f" ;; esac
    done
    find /usr/share/man/man1 /usr/share/man/man2 /usr/share/man/man3 /usr/share/man/man4 \
      /usr/share/man/man5 /usr/share/man/man6 /usr/share/man/man7 /usr/share/man/man8 \
      -name '*.gz' -type f 2>/dev/null | sort | xargs -r zcat -f -- 2>/dev/null |
      mawk '/^\.\\"/ { next }                     # troff comments
            { gsub(/\\f(\([A-Z][A-Z]|\[[A-Z]*\]|[A-Z0-9])/, "")   # font changes
              gsub(/\\\(../, ""); gsub(/\\-/, "-"); gsub(/\\e/, "\\")
              sub(/^[.\047][A-Za-z][A-Za-z0-9]* */, "")            # request names
              print }'
    find /usr/share/doc -name copyright -type f | sort | while read -r f; do cat "$f"; done
  } | tr -d '\032' >"$sources.part"
  mv "$sources.part" "$sources"
fi

# shuffled SEED < lines > lines: every line once, in an order fixed by the seed.
shuffled() {
  mawk -v x="$1" '{ x = (x * 16807) % 2147483647; printf "%010d\t%s\n", x, $0 }' |
    sort -S 20% | cut -f2-
}

for bytes in "${sizes[@]}"; do
  out=$folder/real-$bytes.txt
  if [[ ! -f $out || $(stat -c %s "$out") -ne $bytes ]]; then
    : >"$out.part"
    round=1
    while [[ $(stat -c %s "$out.part") -lt $bytes ]]; do
      shuffled $((7919 * round)) <"$sources" >>"$out.part"
      round=$((round + 1))
    done
    truncate -s "$bytes" "$out.part"
    mv "$out.part" "$out"
  fi
  echo "real text: $out, $(stat -c %s "$out") bytes, sha256 $(sha256sum "$out" | cut -c1-16)" \
    "(from $(stat -c %s "$sources") bytes of licences, fortunes, man pages, copyright files)"
done

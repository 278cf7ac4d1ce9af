#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a C++ file differs from the committed .clang-format (clang-format-14 --dry-run
# --Werror), naming each place. Checks the files git knows, tracked or new and not ignored
# (outside a git checkout, every C++ file but the build folders').
# To reformat: clang-format-14 -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

scripts/deps.sh clang-format-14
files=()
while IFS= read -r file; do
  [[ -f $file ]] && files+=("$file")  # not a file deleted but not yet committed
done < <(if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h'
else  # an unpacked source archive
  find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||'
fi)
[[ ${#files[@]} -gt 0 ]] || fail "no C++ files found"
clang-format-14 --dry-run --Werror "${files[@]}" ||
  fail "the files above differ from .clang-format (clang-format-14 -i FILE... mends them)"
echo "format-check: ${#files[@]} C++ files match .clang-format"

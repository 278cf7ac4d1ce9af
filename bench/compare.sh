#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole process against whole process: `wordlist unknown DICT TEXT` against the POSIX pipeline
# that does the same job and against `wc -w TEXT`, on a reproducible corpus built from Debian
# packages; then the load time and peak memory for a million distinct words, and the peak
# memory for a 1 GB file (which must not depend on the file's size: the file is streamed).
#
#   bench/compare.sh [--runs N] [--warmup N] [--keep]
#
# Dictionary: /usr/share/dict/american-english-huge (wamerican-huge, about 345,000 lines).
# Text: the licences in /usr/share/common-licenses, the fortunes of fortunes-min and every man
# page in /usr/share/man/man1 (troff source, through zcat), in name order, split into lines,
# shuffled with a fixed seed and concatenated to exactly 100,000,000 bytes. The licences and
# fortunes are the same on every Debian 12 machine; the man pages are those of the packages
# installed, so the script prints the corpus's size and checksum to compare runs by.
#
# Everything lands in build-bench/ (release build) and build-bench/compare/ (the corpus,
# removed at the end unless --keep). Timings are hyperfine medians of one side-by-side run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

runs=10
warmup=2
keep=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: bench/compare.sh [--runs N] [--warmup N] [--keep]" >&2; exit 2 ;;
  esac
done

scripts/deps.sh wamerican-huge fortunes-min fortune-mod man-db manpages hyperfine mawk time

build=$root/build-bench
work=$build/compare
wordlist=$build/bin/wordlist
dict=/usr/share/dict/american-english-huge

echo "== Release build in $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target wordlist >/dev/null

rm -rf "$work"
mkdir -p "$work"
[[ $keep -eq 1 ]] || trap 'rm -rf "$work"' EXIT

# ---- The corpus --------------------------------------------------------------------------------
# A Park-Miller generator in awk: exact in double precision, so every awk gives the same
# sequence for the same seed.
shuffle_lines() {  # shuffle_lines SEED < in > out
  LC_ALL=C mawk -v seed="$1" 'BEGIN { x = seed }
    { x = (x * 16807) % 2147483647; printf "%010d\t%s\n", x, $0 }' |
    LC_ALL=C sort -S 25% |
    LC_ALL=C cut -f2-
}

echo "== Corpus in $work"
text=$work/text.txt
{
  find -L /usr/share/common-licenses -type f | LC_ALL=C sort | while read -r f; do cat "$f"; done
  for f in /usr/share/games/fortunes/*; do
    case $f in *.dat | *.u8) ;; *) [[ -f $f ]] && cat "$f" ;; esac
  done
  find /usr/share/man/man1 -name '*.gz' | LC_ALL=C sort | xargs -r zcat -f --
} >"$work/sources.txt"
sources_bytes=$(stat -c %s "$work/sources.txt")
man_pages=$(find /usr/share/man/man1 -name '*.gz' | wc -l)
: >"$text"
round=1
while [[ $(stat -c %s "$text") -lt 100000000 ]]; do
  shuffle_lines $((20240 + round)) <"$work/sources.txt" >>"$text"
  round=$((round + 1))
done
truncate -s 100000000 "$text"
rm "$work/sources.txt"
echo "sources: $sources_bytes bytes ($man_pages man pages); text: $(stat -c %s "$text") bytes," \
  "sha256 $(sha256sum "$text" | cut -c1-16)"
echo "dictionary: $dict, $(wc -l <"$dict") lines, sha256 $(sha256sum "$dict" | cut -c1-16)"

# ---- The POSIX pipeline ------------------------------------------------------------------------
cat >"$work/pipeline.sh" <<'EOF'
#!/usr/bin/env bash
# pipeline.sh DICT TEXT OUTDIR: the words of TEXT that are not in DICT, the POSIX way.
set -euo pipefail
words() { LC_ALL=C tr -cs "A-Za-z'" '\n' <"$1" | tr A-Z a-z | mawk 'length>1 && !seen[$0]++'; }
words "$1" >"$3/dictwords.txt"
words "$2" >"$3/textwords.txt"
mawk 'NR==FNR{d[$0];next} !($0 in d)' "$3/dictwords.txt" "$3/textwords.txt"
EOF
chmod +x "$work/pipeline.sh"

# ---- Same answers? -----------------------------------------------------------------------------
echo "== Output check"
"$work/pipeline.sh" "$dict" "$text" "$work" >"$work/unknown.pipeline"
"$wordlist" unknown "$dict" "$text" >"$work/unknown.wordlist"
"$wordlist" extract "$dict" >"$work/dict.wordlist"
"$wordlist" extract "$text" >"$work/text.wordlist"
same() {  # same LABEL A B
  if cmp -s "$2" "$3"; then
    echo "$1: identical ($(wc -l <"$2") lines, same order)"
  else
    echo "$1: DIFFERENT: $(wc -l <"$2") lines against $(wc -l <"$3"); first difference:"
    diff "$2" "$3" | head -n 6
  fi
}
same "dictionary words (wordlist extract vs tr|tr|mawk)" "$work/dict.wordlist" "$work/dictwords.txt"
same "text words       (wordlist extract vs tr|tr|mawk)" "$work/text.wordlist" "$work/textwords.txt"
same "unknown words    (wordlist unknown vs pipeline)  " "$work/unknown.wordlist" "$work/unknown.pipeline"
if LC_ALL=C grep -q $'\x1a' "$text" "$dict"; then
  echo "note: a byte 26 occurs; wordlist stops there, the pipeline does not"
fi

# ---- Side by side --------------------------------------------------------------------------
echo "== Timing: $runs runs after $warmup warm-up runs each, medians"
echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg) (a busy machine" \
  "slows every command; compare the ratios, which come from one side-by-side run)"
ambient=$(locale 2>/dev/null | sed -n 's/^LC_CTYPE="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p')
ambient=${LC_ALL:-${ambient:-C}}
hyperfine -N --warmup "$warmup" --runs "$runs" --style basic --export-csv "$work/times.csv" \
  -n wordlist "$wordlist unknown $dict $text" \
  -n pipeline "bash $work/pipeline.sh $dict $text $work" \
  -n "wc-w-ambient" "wc -w $text" \
  -n "wc-w-C" "env LC_ALL=C wc -w $text" \
  -n "wc-w-C.UTF-8" "env LC_ALL=C.UTF-8 wc -w $text" >"$work/hyperfine.log" 2>&1 || {
  cat "$work/hyperfine.log" >&2
  exit 1
}
median() { mawk -F, -v n="$1" 'NR > 1 && $1 == n { print $4 }' "$work/times.csv"; }
w=$(median wordlist)
for name in pipeline wc-w-ambient wc-w-C wc-w-C.UTF-8; do
  m=$(median "$name")
  label=$name
  [[ $name == wc-w-ambient ]] && label="wc-w ($ambient, the locale this script runs in)"
  mawk -v w="$w" -v m="$m" -v l="$label" \
    'BEGIN { printf "  %-52s median %7.3f s   wordlist is %5.2fx faster\n", l, m, m / w }'
done
mawk -v w="$w" 'BEGIN { printf "  %-52s median %7.3f s\n", "wordlist unknown DICT TEXT", w }'
pipeline=$(median pipeline)
wcw=$(median wc-w-ambient)
mawk -v w="$w" -v p="$pipeline" -v c="$wcw" 'BEGIN {
  printf "targets: vs pipeline %.2fx (>= 6: %s), vs wc -w %.2fx (>= 2.5: %s)\n",
    p / w, (p / w >= 6 ? "met" : "MISSED"), c / w, (c / w >= 2.5 ? "met" : "MISSED") }'

# ---- A million distinct words ------------------------------------------------------------------
echo "== 1,000,000 distinct words"
million=$work/million.txt
LC_ALL=C mawk 'BEGIN {
    x = 4242; split("2 3 4 4 5 5 6 6 6 7 7 7 8 8 8 9 9 10 10 11 12 13 14", len, " ")
    letters = "abcdefghijklmnopqrstuvwxyz"
    while (n < 1000000) {
      x = (x * 16807) % 2147483647; l = len[1 + x % 23]; w = ""
      for (i = 0; i < l; i++) { x = (x * 16807) % 2147483647; w = w substr(letters, 1 + x % 26, 1) }
      if (!(w in seen)) { seen[w]; n++; printf "%s%s", w, (n % 8 ? " " : "\n") }
    }
  }' >"$million"
echo "file: $(stat -c %s "$million") bytes, $("$wordlist" extract "$million" | wc -l) distinct words"
hyperfine -N --warmup "$warmup" --runs "$runs" --style basic --export-csv "$work/million.csv" \
  -n extract "$wordlist extract $million" >"$work/hyperfine-million.log" 2>&1
load=$(mawk -F, 'NR == 2 { print $4 }' "$work/million.csv")
stats=$("$wordlist" --stats extract "$million" 2>&1 >/dev/null)
peak=$(sed 's/.*peak_memory_kib=//' <<<"$stats")
rss=$(/usr/bin/time -v "$wordlist" extract "$million" 2>&1 >/dev/null |
  sed -n 's/.*Maximum resident set size (kbytes): //p')
mawk -v t="$load" -v p="$peak" -v r="$rss" 'BEGIN {
  printf "load and print (wordlist extract): median %.3f s (<= 0.5: %s)\n", t, (t <= 0.5 ? "met" : "MISSED")
  printf "peak memory: %.1f MB by getrusage, %.1f MB by /usr/bin/time -v (<= 150: %s)\n",
    p / 1024, r / 1024, (p / 1024 <= 150 ? "met" : "MISSED") }'

# ---- A 1 GB file -------------------------------------------------------------------------------
echo "== Peak memory against file size"
# A line end after the cut, so that the copies do not join the last word of one to the first
# word of the next.
{ head -c 10000000 "$text"; echo; } >"$work/10mb.txt"
for i in $(seq 100); do cat "$work/10mb.txt"; done >"$work/1gb.txt"
small=$("$wordlist" --stats extract "$work/10mb.txt" 2>&1 >/dev/null)
large=$("$wordlist" --stats extract "$work/1gb.txt" 2>&1 >/dev/null)
rm "$work/1gb.txt"
echo "10 MB: $small"
echo "1 GB:  $large"
mawk -v a="${small##*=}" -v b="${large##*=}" 'BEGIN {
  printf "peak memory 10 MB file %.1f MB, 1 GB file %.1f MB: %s\n", a / 1024, b / 1024,
    (b - a < 4096 ? "independent of the size" : "GROWS WITH THE SIZE") }'

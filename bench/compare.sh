#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole process against whole process: `wordlist unknown DICT TEXT` against the POSIX pipeline
# that does the same job and against `wc -w TEXT`, on real English text; the same with the
# occurrences the window reads (`wordlist --occurrences`); then files of 1, 10 and 20 million
# distinct words, and the peak memory for a 1 GB file (which must not depend on the file's
# size: the file is streamed).
#
#   bench/compare.sh [--runs N] [--warmup N] [--keep] [--baseline WORDLIST] [--long]
#                    [--wordlist WORDLIST] [--text FILE] [--big] [--window VELMORA]
#                    [--cpu N|none] [--cold]
#
#   --wordlist WORDLIST  time this wordlist program instead of building one
#   --baseline WORDLIST  also time the wordlist program of another build (for instance one of
#                        an earlier commit) in every side-by-side run, with the ratios
#   --text FILE          time on FILE instead of the real text of bench/real-text.sh
#   --big                also time the 1 GB real text against wc -w (and build it: minutes)
#   --window VELMORA     also time this velmora program on Xvfb, from Return in the compare
#                        file's dialog until the list is shown (bench/window-time.sh), beside
#                        wordlist unknown on the same text
#   --long               also check extraction against the pipeline on about 13 million
#                        distinct words (an index past 2^24 slots; minutes, and a few GB)
#   --cpu N              run every timed command on processor N (default: the last one this
#                        script may run on; none: wherever the system puts it)
#   --cold               time each command with the memory as the run before it left it, not
#                        right after bench/warm_memory.cpp (see below)
#
# The script fails (exit 1) when an output differs from the pipeline's, or when a
# `wordlist` command is slower than `LC_ALL=C wc -w` on the same file (on the text, than the
# fastest of the three locales timed): a change that halves the speed is seen there. The
# other targets are reported, met or MISSED.
#
# Dictionary: /usr/share/dict/american-english-huge (wamerican-huge, about 345,000 lines).
# Text (by default): 100,000,000 bytes of real English text that bench/real-text.sh makes
# from the licences, fortunes, man pages and copyright files Debian ships, their lines
# shuffled with a fixed seed. The man pages and copyright files are those of the packages
# installed, so the script prints the corpus's size and checksum to compare runs by.
#
# Everything lands in build-bench/ (release build), build-bench/corpus/ (the real text, kept
# for the next run) and build-bench/compare/ (the other files, removed at the end unless
# --keep). Timings are medians of one side-by-side run: rounds of one hyperfine run of every
# command, in turn forward and backward (time_side_by_side below). Each section also prints
# the median system time of the main commands: most of it is the memory the system hands out.
# A virtual machine that gives memory freed a few seconds before back to its host (free page
# reporting) pays many times more to hand that out again: here 505 MiB took 0.63-1.52 s of
# system time after 4 idle seconds, 0.02-0.03 s right after the same memory was freed. What a
# timed run paid for its memory then depended on how much the run before it had freed, and how
# long before: the 20M run below, which needs twice the memory of the 10M run it follows, took
# 0.1-0.9 s of system time for the same work. So each timed run comes right after an untimed run
# of warm_memory (bench/warm_memory.cpp) on the same processor, which writes to 768 MiB, more
# than any command here needs, and frees it (--cold: not; the 20M/10M step is timed both ways).
#   JOBS=N               parallel jobs of the build (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/lib.sh

runs=10
warmup=2
keep=0
baseline=
long=0
prebuilt=
text=
big=0
window=
cpu=
warm=1
while [[ $# -gt 0 ]]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --baseline) baseline=$(realpath "$2"); shift 2 ;;
    --long) long=1; shift ;;
    --wordlist) prebuilt=$(realpath "$2"); shift 2 ;;
    --text) text=$(realpath "$2"); shift 2 ;;
    --big) big=1; shift ;;
    --window) window=$(realpath "$2"); shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --cold) warm=0; shift ;;
    *) echo "usage: bench/compare.sh [--runs N] [--warmup N] [--keep] [--baseline WORDLIST] [--long]" \
         "[--wordlist WORDLIST] [--text FILE] [--big] [--window VELMORA] [--cpu N|none] [--cold]" >&2
       exit 2 ;;
  esac
done

jobs=$(velmora_jobs)
[[ -z $baseline || -x $baseline ]] || fail "no program $baseline (--baseline)"
[[ -z $prebuilt || -x $prebuilt ]] || fail "no program $prebuilt (--wordlist)"
# The processors of a virtual machine need not be alike: here one ran a command up to twice as
# long as another at the same moment, memory-bound work most of all, and which one a process
# gets is chance. So every timed command runs on one processor, the same for all (taskset),
# except the pipeline, whose programs run side by side on several as a shell runs them.
if [[ -z $cpu ]]; then
  cpu=$(taskset -pc $$ | sed 's/.*: //; s/.*,//; s/.*-//')
fi
pin=
if [[ $cpu != none ]]; then
  [[ $cpu =~ ^[0-9]+$ ]] || fail "--cpu takes a processor number or none, not $cpu"
  taskset -c "$cpu" true || fail "no processor $cpu (--cpu)"
  pin="taskset -c $cpu "
fi
scripts/deps.sh wamerican-huge fortunes-min fortune-mod man-db manpages hyperfine mawk time
[[ -z $text || -f $text ]] || { echo "compare.sh: no file $text" >&2; exit 2; }

build=$root/build-bench
work=$build/compare
wordlist=${prebuilt:-$build/bin/wordlist}
dict=/usr/share/dict/american-english-huge

if [[ -z $prebuilt ]]; then
  echo "== Release build in $build"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j"$jobs" --target wordlist warm_memory >/dev/null
elif [[ $warm -eq 1 ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j"$jobs" --target warm_memory >/dev/null
fi
echo "wordlist: $wordlist"
warmer="$build/bin/warm_memory 768"

rm -rf "$work"
mkdir -p "$work"
[[ $keep -eq 1 ]] || at_exit 'rm -rf "$work"'

# ---- The corpus --------------------------------------------------------------------------------
corpus=$build/corpus
if [[ -z $text ]]; then
  echo "== Real English text (bench/real-text.sh) in $corpus; --text FILE times another file"
  bench/real-text.sh "$corpus" 100000000
  text=$corpus/real-100000000.txt
else
  echo "== Text: $text, $(stat -c %s "$text") bytes, sha256 $(sha256sum "$text" | cut -c1-16)"
fi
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
failed=0
same() {  # same LABEL A B
  if cmp -s "$2" "$3"; then
    echo "$1: identical ($(wc -l <"$2") lines, same order)"
  else
    echo "$1: DIFFERENT: $(wc -l <"$2") lines against $(wc -l <"$3"); first difference:"
    diff "$2" "$3" | head -n 6
    failed=1
  fi
}
same "dictionary words (wordlist extract vs tr|tr|mawk)" "$work/dict.wordlist" "$work/dictwords.txt"
same "text words       (wordlist extract vs tr|tr|mawk)" "$work/text.wordlist" "$work/textwords.txt"
same "unknown words    (wordlist unknown vs pipeline)  " "$work/unknown.wordlist" "$work/unknown.pipeline"
if LC_ALL=C grep -q $'\x1a' "$text" "$dict"; then
  echo "note: a byte 26 occurs; wordlist stops there, the pipeline does not"
fi

# An older baseline may not know --occurrences: its rows are left out then.
base_occurrences=0
if [[ -n $baseline ]] && "$baseline" --occurrences extract "$dict" >/dev/null 2>&1; then
  base_occurrences=1
fi

# ---- Side by side --------------------------------------------------------------------------
# time_side_by_side CSV NAME COMMAND [NAME COMMAND...]: all the commands timed in $runs rounds,
# each a hyperfine run of one run of every command (after $warmup warm-up runs in the first
# round), in the order given and in the reverse order by turns; base-NAME times the baseline
# build. This machine's speed changes now and then, for minutes: in one hyperfine run of all
# the runs of each command after the other, such a change lands on one side only, while here
# it lands on every side alike. CSV gets each command's median over the rounds. With warm=1,
# every timed run comes right after an untimed run of warm_memory on the same processor
# (hyperfine --prepare; see the top of this script).
time_side_by_side() {
  local csv=$1 log=${1%.csv}.log
  shift
  local names=() commands=()
  while [[ $# -gt 0 ]]; do
    names+=("$1")
    commands+=("$2")
    if [[ -n $baseline && $2 == "$wordlist "* && ($base_occurrences -eq 1 || $2 != *--occurrences*) ]]; then
      names+=("base-$1")
      commands+=("$baseline ${2#"$wordlist "}")
    fi
    shift 2
  done
  local round i j args prepares=() rounds=() count=${#names[@]} command
  [[ $warm -eq 0 ]] || prepares=(--prepare "$pin$warmer")
  : >"$log"
  for ((round = 0; round < runs; round++)); do
    args=()
    for ((i = 0; i < count; i++)); do
      j=$(( round % 2 == 0 ? i : count - 1 - i ))
      command=${commands[j]}
      [[ ${names[j]} == pipeline ]] || command=$pin$command
      args+=(-n "${names[j]}" "$command")
    done
    rounds+=("${csv%.csv}.round$round.csv")
    hyperfine -N --warmup "$(( round == 0 ? warmup : 0 ))" --runs 1 --style basic \
      --export-csv "${rounds[-1]}" "${prepares[@]}" "${args[@]}" >>"$log" 2>&1 || {
      cat "$log" >&2
      exit 1
    }
  done
  # Each round's CSV has a row a command: its name, then its time (the mean of its one run),
  # and its user and system time (columns 5 and 6).
  { echo "command,median,rounds"; medians 2 "${rounds[@]}"; } >"$csv"
  { echo "command,median,rounds"; medians 6 "${rounds[@]}"; } >"${csv%.csv}.system.csv"
}
# medians COLUMN CSV...: each command's median of that column of the round CSVs.
medians() {
  local column=$1
  shift
  mawk -F, -v c="$column" 'FNR > 1 { print $1 "," $c }' "$@" | sort -t, -k1,1 -k2,2g |
    mawk -F, '
      function emit() { if (n) printf "%s,%.6f,%d\n", name, (n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2), n }
      $1 != name { emit(); name = $1; n = 0 }
      { t[++n] = $2 }
      END { emit() }'
}
# system_times CSV NAME...: the median system time of those commands, and of the baseline's run
# of the first one (with --baseline). It is mostly the pages the system hands out; on a virtual
# machine that has given memory freed a few seconds before back to its host, each of those
# costs several times more.
system_times() {
  local csv=${1%.csv}.system.csv name line=""
  shift
  for name in "$@" ${baseline:+base-$1}; do
    line+="${line:+, }$name $(seconds "$csv" "$name")"
  done
  echo "  system time, median: $line"
}
median() { mawk -F, -v n="$2" 'NR > 1 && $1 == n { print $2 }' "$1"; }
# quotient A B [FORMAT]: A / B, printed with FORMAT (by default as mawk prints a number)
quotient() { mawk -v a="$1" -v b="$2" -v f="${3:-%.6g}" 'BEGIN { printf f, a / b }'; }
seconds() { mawk -v t="$(median "$1" "$2")" 'BEGIN { printf "%.3f s", t }'; }  # seconds CSV NAME
peak_mb() {  # peak_mb WORDLIST ARGS...: peak resident memory in MB by getrusage
  local stats
  stats=$("$@" 2>&1 >/dev/null | tail -n 1)
  mawk -v k="${stats##*=}" 'BEGIN { printf "%.1f", k / 1024 }'
}
row() {  # row LABEL SECONDS [BASELINE_SECONDS]
  if [[ -n ${3:-} ]]; then
    mawk -v l="$1" -v t="$2" -v b="$3" \
      'BEGIN { printf "  %-44s median %7.3f s   baseline %7.3f s   %5.2fx faster than baseline\n", l, t, b, b / t }'
  else
    mawk -v l="$1" -v t="$2" 'BEGIN { printf "  %-44s median %7.3f s\n", l, t }'
  fi
}
check() {  # check LABEL VALUE OP LIMIT: prints whether a target is met
  mawk -v l="$1" -v v="$2" -v op="$3" -v m="$4" 'BEGIN {
    ok = (op == ">=" ? v >= m : v <= m)
    printf "target %-58s %8.2f (%s %s): %s\n", l, v, op, m, (ok ? "met" : "MISSED") }'
}
echo "== Timing: $runs alternated rounds of one run of each command, after $warmup warm-up runs" \
  "each, medians"
echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg) (a busy machine" \
  "slows every command; compare the ratios, which come from one side-by-side run)"
[[ -n $baseline ]] && echo "baseline: $baseline"
if [[ $warm -eq 1 ]]; then
  echo "memory: each timed run comes right after an untimed run of warm_memory 768 (--cold: not)"
else
  echo "memory: as the run before each timed run left it (--cold)"
fi
if [[ -n $pin ]]; then
  echo "processor: every timed command but the pipeline runs on processor $cpu (--cpu)"
else
  echo "processor: each command runs where the system puts it (--cpu none)"
fi
ambient=$(locale 2>/dev/null | sed -n 's/^LC_CTYPE="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p')
ambient=${LC_ALL:-${ambient:-C}}
times=$work/times.csv
time_side_by_side "$times" \
  wordlist "$wordlist unknown $dict $text" \
  occurrences "$wordlist --occurrences unknown $dict $text" \
  dictionary "$wordlist extract $dict" \
  pipeline "bash $work/pipeline.sh $dict $text $work" \
  "wc-w-ambient" "wc -w $text" \
  "wc-w-C" "env LC_ALL=C wc -w $text" \
  "wc-w-C.UTF-8" "env LC_ALL=C.UTF-8 wc -w $text"
w=$(median "$times" wordlist)
for name in pipeline wc-w-ambient wc-w-C wc-w-C.UTF-8; do
  m=$(median "$times" "$name")
  label=$name
  [[ $name == wc-w-ambient ]] && label="wc-w ($ambient, the locale this script runs in)"
  mawk -v w="$w" -v m="$m" -v l="$label" \
    'BEGIN { printf "  %-44s median %7.3f s   wordlist is %5.2fx faster\n", l, m, m / w }'
done
row "wordlist unknown DICT TEXT" "$w" "$(median "$times" base-wordlist)"
occurrences=$(median "$times" occurrences)
row "wordlist --occurrences unknown DICT TEXT" "$occurrences" "$(median "$times" base-occurrences)"
mawk -v o="$occurrences" -v w="$w" \
  'BEGIN { printf "  the window'"'"'s reading (with occurrences) takes %.2fx the plain one\n", o / w }'
row "wordlist extract DICT (loading the dictionary)" "$(median "$times" dictionary)" \
  "$(median "$times" base-dictionary)"
system_times "$times" wordlist occurrences wc-w-C
pipeline=$(median "$times" pipeline)
wcw=$(median "$times" wc-w-C)
check "unknown: times faster than the pipeline" "$(quotient "$pipeline" "$w")" ">=" 6
check "unknown: times faster than LC_ALL=C wc -w" "$(quotient "$wcw" "$w")" ">=" 5
if [[ -n $baseline ]]; then
  check "dictionary loading: times faster than the baseline" \
    "$(quotient "$(median "$times" base-dictionary)" "$(median "$times" dictionary)")" ">=" 1.5
fi
echo "peak memory, unknown DICT TEXT: $(peak_mb "$wordlist" --stats unknown "$dict" "$text") MB" \
  "${baseline:+(baseline $(peak_mb "$baseline" --stats unknown "$dict" "$text") MB)}"
fastest_wc=$(for name in wc-w-ambient wc-w-C wc-w-C.UTF-8; do median "$times" "$name"; done |
  sort -g | head -n 1)
# not_slower LABEL SECONDS WC_SECONDS: a failure when wordlist is slower than wc -w
not_slower() {
  if mawk -v w="$2" -v c="$3" 'BEGIN { exit !(w > c) }'; then
    echo "REGRESSION: $1 ($2 s) is slower than wc -w ($3 s) on the same file" >&2
    failed=1
  fi
}
not_slower "wordlist unknown" "$w" "$fastest_wc"
not_slower "wordlist --occurrences unknown" "$occurrences" "$fastest_wc"

# ---- The window ------------------------------------------------------------------------------
if [[ -n $window ]]; then
  echo "== The window on Xvfb: Return in the compare file's dialog until the list is shown"
  scripts/deps.sh xvfb xdotool x11-utils python3
  # As many rounds as the other sections (a round takes about 8 s, most of it waiting for the
  # screen to stay still): the window's rounds vary more than the command line's.
  BENCH_CPU=${pin:+$cpu} bench/window-time.sh "$window" "$wordlist" "$dict" "$text" "$runs" |
    tee "$work/window.log"
  check "window: times the time of wordlist unknown" \
    "$(sed -n 's/.*the window takes \([0-9.]*\)x$/\1/p' "$work/window.log")" "<=" 1.3
fi

# ---- Many distinct words -----------------------------------------------------------------------
# distinct_words COUNT SEED > FILE: COUNT different words of 2 to 14 letters, 8 a line.
distinct_words() {
  LC_ALL=C mawk -v count="$1" -v x="$2" 'BEGIN {
    split("2 3 4 4 5 5 6 6 6 7 7 7 8 8 8 9 9 10 10 11 12 13 14", len, " ")
    letters = "abcdefghijklmnopqrstuvwxyz"
    while (n < count) {
      x = (x * 16807) % 2147483647; l = len[1 + x % 23]; w = ""
      for (i = 0; i < l; i++) { x = (x * 16807) % 2147483647; w = w substr(letters, 1 + x % 26, 1) }
      if (!(w in seen)) { seen[w]; n++; printf "%s%s", w, (n % 8 ? " " : "\n") }
    }
  }'
}
# distinct_case LABEL FILE MB_LIMIT: extract and unknown against wc -w, both to be at least as
# fast.
distinct_case() {
  local label=$1 file=$2 csv=$work/$1.csv
  echo "file: $(stat -c %s "$file") bytes, $("$wordlist" extract "$file" | wc -l) distinct words"
  time_side_by_side "$csv" extract "$wordlist extract $file" \
    unknown "$wordlist unknown $dict $file" "wc-w-C" "env LC_ALL=C wc -w $file"
  local t u c
  t=$(median "$csv" extract)
  u=$(median "$csv" unknown)
  c=$(median "$csv" wc-w-C)
  row "wordlist extract" "$t" "$(median "$csv" base-extract)"
  row "wordlist unknown DICT FILE" "$u" "$(median "$csv" base-unknown)"
  row "LC_ALL=C wc -w" "$c"
  system_times "$csv" unknown wc-w-C
  local peak
  peak=$(peak_mb "$wordlist" --stats unknown "$dict" "$file")
  echo "peak memory, unknown: $peak MB${baseline:+ (baseline $(peak_mb "$baseline" --stats unknown "$dict" "$file") MB)}"
  check "$label: extract, times as fast as LC_ALL=C wc -w" "$(quotient "$c" "$t")" ">=" 1
  check "$label: unknown, times as fast as LC_ALL=C wc -w" "$(quotient "$c" "$u")" ">=" 1
  [[ -n $3 ]] && check "$label: peak memory in MB" "$peak" "<=" "$3"
  not_slower "$label: wordlist extract" "$t" "$c"
  not_slower "$label: wordlist unknown" "$u" "$c"
}

echo "== 1,000,000 distinct words"
million=$work/million.txt
distinct_words 1000000 4242 >"$million"
distinct_case million "$million" 60

runs_before=$runs
runs=$(( runs < 5 ? runs : 5 ))
echo "== 10,000,000 distinct words"
ten=$work/ten-million.txt
distinct_words 10000000 4242 >"$ten"
distinct_case ten-million "$ten" 400

echo "== 20,000,000 distinct words"
twenty=$work/twenty-million.txt
distinct_words 20000000 4343 >"$twenty"
distinct_case twenty-million "$twenty" ""
# The step from 10M to 20M words, timed side by side: the two sections above run minutes
# apart, and this machine's speed changes over minutes, wc -w's too. It is timed a second time
# with the memory as the run before left it (as --cold times everything), which shows what the
# memory costs on this machine: the 20M run needs twice the memory of the 10M run it follows.
# The step checked is the first one (with --cold, the only one).
step_line() {  # step_line CSV LABEL: the 20M and 10M medians and their ratio
  local csv=$1
  echo "  wordlist extract, 20M against 10M, $2: $(seconds "$csv" twenty) against" \
    "$(seconds "$csv" ten)${baseline:+ (baseline $(seconds "$csv" base-twenty) against $(seconds "$csv" base-ten))}:" \
    "$(quotient "$(median "$csv" twenty)" "$(median "$csv" ten)" %.2f)"
  system_times "$csv" ten twenty
}
steps=$work/step.csv
step_label="side by side"
[[ $warm -eq 1 ]] && step_label+=", each run right after warm_memory"
time_side_by_side "$steps" ten "$wordlist extract $ten" twenty "$wordlist extract $twenty"
step_line "$steps" "$step_label"
if [[ $warm -eq 1 ]]; then
  cold_steps=$work/step-cold.csv
  warm=0
  time_side_by_side "$cold_steps" ten "$wordlist extract $ten" twenty "$wordlist extract $twenty"
  warm=1
  step_line "$cold_steps" "side by side, with the memory as the run before left it"
fi
step=$(quotient "$(median "$steps" twenty)" "$(median "$steps" ten)")
check "20M distinct: extract time against 10M" "$step" "<=" 2.2
rm "$ten" "$twenty"
runs=$runs_before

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

# ---- 1 GB of real text -------------------------------------------------------------------------
if [[ $big -eq 1 ]]; then
  echo "== 1 GB of real text (bench/real-text.sh)"
  bench/real-text.sh "$corpus" 1000000000
  gb=$corpus/real-1000000000.txt
  runs_before=$runs
  runs=$(( runs < 5 ? runs : 5 ))
  time_side_by_side "$work/gb.csv" wordlist "$wordlist unknown $dict $gb" \
    occurrences "$wordlist --occurrences unknown $dict $gb" "wc-w-C" "env LC_ALL=C wc -w $gb"
  runs=$runs_before
  g=$(median "$work/gb.csv" wordlist)
  go=$(median "$work/gb.csv" occurrences)
  gc=$(median "$work/gb.csv" wc-w-C)
  row "wordlist unknown DICT 1GB" "$g" "$(median "$work/gb.csv" base-wordlist)"
  row "wordlist --occurrences unknown DICT 1GB" "$go" "$(median "$work/gb.csv" base-occurrences)"
  row "LC_ALL=C wc -w 1GB" "$gc"
  system_times "$work/gb.csv" wordlist wc-w-C
  check "1 GB unknown: times faster than LC_ALL=C wc -w" "$(quotient "$gc" "$g")" ">=" 6
  not_slower "1 GB: wordlist unknown" "$g" "$gc"
  not_slower "1 GB: wordlist --occurrences unknown" "$go" "$gc"
fi

# ---- Past 2^24 index slots ---------------------------------------------------------------------
if [[ $long -eq 1 ]]; then
  echo "== 13,000,000 distinct words: wordlist extract against tr|tr|mawk"
  big=$work/thirteen-million.txt
  distinct_words 13000000 777 >"$big"
  LC_ALL=C tr -cs "A-Za-z'" '\n' <"$big" | tr A-Z a-z | mawk 'length>1 && !seen[$0]++' \
    >"$work/big.pipeline"
  "$wordlist" extract "$big" >"$work/big.wordlist"
  same "13M distinct words (wordlist extract vs tr|tr|mawk)" "$work/big.wordlist" "$work/big.pipeline"
  rm "$big" "$work/big.pipeline" "$work/big.wordlist"
fi

if [[ $failed -ne 0 ]]; then
  echo "FAILED: see DIFFERENT or REGRESSION above" >&2
  exit 1
fi

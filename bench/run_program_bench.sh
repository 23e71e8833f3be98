#!/usr/bin/env bash
# Whole-program benchmark: generates a large song (bench/make_big_song.py) in
# a temporary working folder, builds the program in Release if needed, runs
# it with its keyboard input read from a file, and reports wall time, CPU
# time, peak memory and output bytes beside the time `cat` takes to write the
# same bytes to the same disk, measured in the same run; then the same song
# written in all four formats at once against SAMI alone. Then a typical song
# (60 caption lines) against starting `true`, both with the same standard
# input and output, median of 21 runs each. Every timed command is started
# by bench/run_timed.py, without a shell in front. With --profile it also
# counts the system calls (strace), samples the CPU (perf, when it works
# here) and runs callgrind on a smaller song.
#
# Usage: bench/run_program_bench.sh [options]
#   --lines N          caption lines (default 20000)
#   --syllables N      syllables (default 100000)
#   --seed N           song generator seed (default 6)
#   --repeat N         timed runs; the median is reported (default 3)
#   --typical-repeat N runs of the typical song and of `true` (default 21)
#   --build-dir DIR    Release build folder (default <repo>/build-bench)
#   --no-build         use the program already in the build folder
#   --expect FILE      compare the output's and console's SHA-256 with FILE
#   --write-expect FILE  write those SHA-256 sums to FILE
#   --profile          strace, perf and callgrind after the timed runs
#   --profile-lines N, --profile-syllables N   smaller song for strace and
#                      callgrind (default 2000 and 10000)
#   --keep             keep the working folder and print its path
#
# The output and the console transcript are the same bytes for the same
# seed and sizes, so --write-expect before a change and --expect after it
# tell whether the change kept every byte.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
lines=20000
syllables=100000
seed=6
repeat=3
typical_repeat=21
build_dir="$repo/build-bench"
build=1
expect=""
write_expect=""
profile=0
profile_lines=2000
profile_syllables=10000
keep=0
name=bigsong

while [ $# -gt 0 ]; do
  case "$1" in
    --lines) lines="$2"; shift 2 ;;
    --syllables) syllables="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --repeat) repeat="$2"; shift 2 ;;
    --typical-repeat) typical_repeat="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    --expect) expect="$2"; shift 2 ;;
    --write-expect) write_expect="$2"; shift 2 ;;
    --profile) profile=1; shift ;;
    --profile-lines) profile_lines="$2"; shift 2 ;;
    --profile-syllables) profile_syllables="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d'; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
case "$build_dir" in /*) ;; *) build_dir="$PWD/$build_dir" ;; esac
case "$expect" in ""|/*) ;; *) expect="$PWD/$expect" ;; esac
case "$write_expect" in ""|/*) ;; *) write_expect="$PWD/$write_expect" ;; esac

work="$(mktemp -d)"
cleanup() {
  if [ "$keep" = 1 ]; then
    echo "working folder kept: $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

program="$build_dir/vornakelthimbrule"
if [ "$build" = 1 ]; then
  if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DVORNA_TESTS=OFF -DVORNA_BENCHMARKS=OFF >/dev/null
  fi
  cmake --build "$build_dir" --target vornakelthimbrule >/dev/null
fi
if [ ! -x "$program" ]; then
  echo "no program at $program" >&2
  exit 1
fi
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt" 2>/dev/null || true)"

now_ns() { date +%s%N; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

timed="$repo/bench/run_timed.py"

# Runs the program in folder $1 with the keyboard input read from $1/keys.txt;
# "wall_ns user_s sys_s" into $1/time.txt, the console transcript into
# $1/console.txt. Returns the program's exit code.
run_program() {
  local folder="$1" facts
  printf '%s\r\n\r\n' "$name" > "$folder/keys.txt"
  facts="$(python3 "$timed" --repeat 1 --cwd "$folder" \
    --stdin "$folder/keys.txt" --stdout "$folder/console.txt" \
    --remove "$folder/sortie/$name.smi" -- "$program")"
  read -r _ wall _ _ _ rc _ user _ sys <<< "$facts"
  echo "$wall $user $sys" > "$folder/time.txt"
  return "$rc"
}

# Peak resident memory in kB of one more run in folder $1 (untimed).
peak_kb() {
  rm -f "$1/sortie/$name.smi"
  (cd "$1" && /usr/bin/time -f '%M' -o peak.txt "$program" \
    < keys.txt > /dev/null) && tail -1 "$1/peak.txt"
}

# Checks the run in folder $1: exit code $2, the closing, the final message.
verify_run() {
  local folder="$1" rc="$2" out="$1/sortie/$name.smi"
  if [ "$rc" != 0 ]; then
    echo "FAIL: the program ended with exit code $rc" >&2
    tail -5 "$folder/console.txt" >&2
    exit 1
  fi
  if [ "$(tail -c 16 "$out" | od -An -c | tr -s ' ')" != \
       "$(printf '</body></sami>\r\n' | od -An -c | tr -s ' ')" ]; then
    echo "FAIL: the output does not end with </body></sami> CR LF" >&2
    exit 1
  fi
  if ! grep -q '  \*\* Fichier "smi" genere' "$folder/console.txt"; then
    echo "FAIL: the console lacks the final message" >&2
    exit 1
  fi
}

song_facts="$(python3 "$repo/bench/make_big_song.py" "$work" --name "$name" \
  --lines "$lines" --syllables "$syllables" --seed "$seed")"
output="$work/sortie/$name.smi"

echo "program:  $program (${build_type:-unknown build type})"
echo "song:     $song_facts"
echo "folder:   $work"
echo
printf '%-4s %9s %8s %8s %12s %9s %8s\n' \
  run wall_s user_s sys_s out_bytes cat_s ratio
: > "$work/walls.txt"
: > "$work/ratios.txt"
for i in $(seq 1 "$repeat"); do
  rc=0
  run_program "$work" || rc=$?
  verify_run "$work" "$rc"
  read -r wall_ns user sys < "$work/time.txt"
  bytes=$(stat -c %s "$output")
  # The same bytes written to the same disk by cat, right after the run.
  read -r _ cat_ns _ < <(python3 "$timed" --repeat 1 --stdin "$output" \
    --stdout "$work/sortie/copy.smi" -- "$(type -P cat)")
  rm -f "$work/sortie/copy.smi"
  ratio=$(awk -v a="$wall_ns" -v b="$cat_ns" 'BEGIN { printf "%.1f", a / b }')
  printf '%-4s %9s %8s %8s %12s %9s %8s\n' "$i" "$(seconds "$wall_ns")" \
    "$user" "$sys" "$bytes" "$(seconds "$cat_ns")" "$ratio"
  echo "$wall_ns" >> "$work/walls.txt"
  echo "$ratio" >> "$work/ratios.txt"
done
echo
echo "median wall: $(seconds "$(median < "$work/walls.txt")") s," \
  "median ratio program/cat: $(median < "$work/ratios.txt")"
echo "exit code 0, output ends with </body></sami> CR LF"

smi_sum=$(sha256sum < "$output" | cut -d' ' -f1)
console_sum=$(sha256sum < "$work/console.txt" | cut -d' ' -f1)
echo "sha256 output:  $smi_sum"
echo "sha256 console: $console_sum"
if [ -n "$write_expect" ]; then
  printf 'smi %s\nconsole %s\n' "$smi_sum" "$console_sum" > "$write_expect"
  echo "sums written to $write_expect"
fi
if [ -n "$expect" ]; then
  if [ "$(printf 'smi %s\nconsole %s\n' "$smi_sum" "$console_sum")" = \
       "$(cat "$expect")" ]; then
    echo "same bytes as $expect"
  else
    echo "FAIL: output or console differs from $expect" >&2
    exit 1
  fi
fi
echo "peak memory: $(peak_kb "$work") kB"

# ------------------------------------------------------- every format
# The four caption files at once against the SAMI file alone, the runs of
# the two alternating so that the machine's load meets both alike.
formats_out=()
for extension in smi ass srt vtt; do
  formats_out+=(--remove "$work/sortie/$name.$extension")
done
{ read -r _ smi_ns _ _ _ smi_rc _; read -r _ all_ns _ _ _ all_rc _; } < <(
  python3 "$timed" --repeat "$repeat" --cwd "$work" --stdin "$work/keys.txt" \
    --stdout "$work/console-all.txt" "${formats_out[@]}" \
    -- "$program" -- "$program" --format smi,ass,srt,vtt)
if [ "$smi_rc" != 0 ] || [ "$all_rc" != 0 ]; then
  echo "FAIL: a run ended with exit codes $smi_rc (smi) and $all_rc (all)" >&2
  exit 1
fi
echo
echo "every format: $(for e in ass srt vtt; do
  printf '%s %s bytes, ' "$e" "$(stat -c %s "$work/sortie/$name.$e")"; done)median of $repeat runs"
echo "  smi alone $(seconds "$smi_ns") s, smi,ass,srt,vtt $(seconds "$all_ns") s," \
  "ratio all/smi: $(awk -v a="$all_ns" -v b="$smi_ns" 'BEGIN { printf "%.2f", a / b }')"

# ---------------------------------------------------------- typical song
# A song of 60 caption lines takes little more than starting the process:
# it is measured against starting `true` with the same input and output.
typical="$work/typical"
mkdir -p "$typical"
typical_facts="$(python3 "$repo/bench/make_big_song.py" "$typical" \
  --name "$name" --lines 60 --syllables 360 --seed "$seed" --intro-every 30)"
printf '%s\r\n\r\n' "$name" > "$typical/keys.txt"
read -r _ prog_ns _ _ _ prog_rc _ < <(python3 "$timed" \
  --repeat "$typical_repeat" --cwd "$typical" --stdin "$typical/keys.txt" \
  --stdout "$typical/console.txt" --remove "$typical/sortie/$name.smi" \
  -- "$program")
read -r _ true_ns _ < <(python3 "$timed" \
  --repeat "$typical_repeat" --cwd "$typical" --stdin "$typical/keys.txt" \
  --stdout "$typical/true.txt" -- "$(type -P true)")
if [ "$prog_rc" != 0 ]; then
  echo "FAIL: the typical song ended with exit code $prog_rc" >&2
  exit 1
fi
ms() { awk -v ns="$1" 'BEGIN { printf "%.2f", ns / 1e6 }'; }
echo
echo "typical song: $typical_facts, $(stat -c %s "$typical/sortie/$name.smi") bytes out"
echo "median of $typical_repeat runs: program $(ms "$prog_ns") ms," \
  "true $(ms "$true_ns") ms, ratio program/true:" \
  "$(awk -v a="$prog_ns" -v b="$true_ns" 'BEGIN { printf "%.2f", a / b }')"
echo "peak memory: $(peak_kb "$typical") kB"

[ "$profile" = 1 ] || exit 0

# ---------------------------------------------------------------- profile
# perf runs on the big song; strace and callgrind, which slow every system
# call or every instruction down by orders of magnitude, on a smaller one
# made with the same seed (the counts per SYNC block hardly depend on size).
first() { sed -n "1,${1}p"; }  # unlike head, reads its whole input (pipefail)

prof_dir="$build_dir-prof"
if [ ! -f "$prof_dir/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$prof_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="-g -fno-omit-frame-pointer" \
    -DVORNA_TESTS=OFF -DVORNA_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$prof_dir" --target vornakelthimbrule >/dev/null
prof_program="$prof_dir/vornakelthimbrule"

small="$work/small"
mkdir -p "$small"
small_facts="$(python3 "$repo/bench/make_big_song.py" "$small" --name "$name" \
  --lines "$profile_lines" --syllables "$profile_syllables" --seed "$seed")"
small_output="$small/sortie/$name.smi"

echo
echo "=== system calls (strace -C on the smaller song: $small_facts) ==="
if ! command -v strace >/dev/null; then
  echo "strace missing: apt-get install -y strace"
else
  (cd "$small" && printf '%s\r\n\r\n' "$name" |
    strace -C -o "$small/strace.txt" "$program" > console.txt)
  blocks=$(grep -c 'MS><P Class=KRCC>' "$small_output")
  sed -n '/^% time/,$p' "$small/strace.txt" | first 10
  echo "(strace's own cost inflates the seconds; the counts are exact)"
  echo
  echo "SYNC blocks written by the generator: $blocks"
  # Descriptors by path, so that the counts name files, not numbers.
  awk -v blocks="$blocks" '
    function fdof(s) { sub(/^[a-z0-9]+\(/, "", s); sub(/[^0-9].*/, "", s); return s }
    function name(f) {
      if (f == 0) return "keyboard"
      if (f == 1) return "console"
      return (f in path) ? path[f] : "fd" f
    }
    /^openat\(/ { split($0, q, "\""); n = $NF; if (n >= 0) path[n] = q[2]
                  opens[q[2]]++ }
    /^close\(/ { closes[name(fdof($0))]++ }
    /^(newfstatat|fstat)\(/ { stats[name(fdof($0))]++ }
    /^write\(/ { p = name(fdof($0)); writes[p]++; bytes[p] += $NF
                 if ($NF == 128) full[p]++ }
    /^read\(/ { reads[name(fdof($0))]++ }
    END {
      for (p in opens) if (opens[p] > 1 || p ~ /^sortie/)
        printf "  %-22s open %7d  close %7d  fstat %7d\n", p, opens[p], closes[p], stats[p]
      for (p in writes)
        printf "  %-22s write %7d (%d of them 128 bytes), %d bytes\n", p, writes[p], full[p], bytes[p]
      for (p in reads) if (p !~ /^\//) printf "  %-22s read %7d\n", p, reads[p]
      for (p in opens) if (p ~ /^sortie/) o = p
      printf "per SYNC block: output open %.2f, close %.2f, fstat %.2f, write %.2f (%.2f of 128 bytes); console write %.2f\n",
        opens[o] / blocks, closes[o] / blocks, stats[o] / blocks,
        writes[o] / blocks, full[o] / blocks, writes["console"] / blocks
    }' "$small/strace.txt"
fi

echo
echo "=== CPU samples on the big song (perf, cpu-clock) ==="
if command -v perf >/dev/null &&
   perf record -q -e cpu-clock -o "$work/perf-probe.data" true >/dev/null 2>&1; then
  rm -f "$output"
  (cd "$work" && printf '%s\r\n\r\n' "$name" |
    perf record -q -e cpu-clock -F 4000 -g -o "$work/perf.data" \
      "$prof_program" > console.txt 2>/dev/null)
  echo "-- by binary:"
  perf report -i "$work/perf.data" --stdio --no-children --sort dso -g none \
    2>/dev/null | grep -E '^ +[0-9]' | first 5
  echo "-- including callees ([.] program and libc, [k] kernel):"
  perf report -i "$work/perf.data" --stdio --children --sort sym -g none \
    --percent-limit 2 2>/dev/null | grep -E '^ +[0-9]' | first 45
else
  echo "perf cannot sample here; skipped"
fi

echo
echo "=== user-space instructions on the smaller song (callgrind) ==="
if command -v valgrind >/dev/null; then
  rm -f "$small_output"
  (cd "$small" && printf '%s\r\n\r\n' "$name" |
    valgrind -q --tool=callgrind --callgrind-out-file="$small/cg.out" \
      "$prof_program" > console.txt)
  echo "-- self:"
  callgrind_annotate "$small/cg.out" 2>/dev/null |
    grep -E '^ *[0-9][0-9,]* \(' | first 22
  echo "-- inclusive:"
  callgrind_annotate --inclusive=yes "$small/cg.out" 2>/dev/null |
    grep -E '^ *[0-9][0-9,]* \(' | grep -v -E 'below main|libc-start|ld-linux|main\.cc' |
    first 30
  echo "-- colour lookups and caption-line copies:"
  callgrind_annotate --inclusive=yes --threshold=100 "$small/cg.out" 2>/dev/null |
    grep -E '^ *[0-9][0-9,]* \(.*(FindColour|SwitchColour|ReadColourName|bounded_string\.h:.*WriteRow)' |
    grep -v '=>' | first 8
else
  echo "valgrind missing; skipped"
fi

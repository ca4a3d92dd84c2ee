#!/usr/bin/env bash
# The record list's load measured end to end in the real program: orlwen-ledger starts under
# Xvfb with a generated ledger in its data folder (set to load "所有记录" at login), the login
# window is driven from outside with xdotool (the password typed, Return pressed), and the time
# from that key press reaching the program to the list's totals painted in the status bar is
# read from the program's own trace (ORLWEN_TRACE_LOAD, see src/ui/common/LoadTrace.h). The
# floor is bench/list_floor_tool, the fixed "ORDER BY addtime DESC" read of the same ledger, run
# alone in a process of its own between the program's runs.
#
#   bench/e2e_load.sh [-r runs] [-n records] [-p cpus] BUILD_DIR [BUILD_DIR ...]
#
#   -r runs     runs per build (3)
#   -n records  records of the ledger (1000000)
#   -p cpus     pin Xvfb, the program and the floor to these cores (taskset -c cpus, e.g. 0,1)
#
# Several build folders (say the commit before a change and after it) are run in turn, A B A B,
# so that a change in the machine's load touches both alike. Each build needs bin/orlwen-ledger;
# the first also bin/generate_ledger_tool and bin/list_floor_tool. Every run starts from a fresh
# copy of the data folder. Prints the core count and the load average with the figures, each
# run, then medians with their ranges and the ratios to the floor's median.
set -euo pipefail

runs=3
records=1000000
pin=""
while getopts "r:n:p:" opt; do
  case "$opt" in
    r) runs="$OPTARG" ;;
    n) records="$OPTARG" ;;
    p) pin="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ "$#" -lt 1 ]; then
  echo "usage: $0 [-r runs] [-n records] [-p cpus] BUILD_DIR [BUILD_DIR ...]" >&2
  exit 2
fi
for tool in Xvfb xdotool iconv; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup-debian.sh)" >&2; exit 1; }
done
builds=()
for dir in "$@"; do
  builds+=("$(cd "$dir" && pwd)")
done
first="${builds[0]}"

run_pinned() {
  if [ -n "$pin" ]; then taskset -c "$pin" "$@"; else "$@"; fi
}
# The same for a program started in the background: the command replaces the shell that runs
# it, so that $! is the program itself and killing it ends the program (not only a shell).
start_pinned() {
  if [ -n "$pin" ]; then exec taskset -c "$pin" "$@"; else exec "$@"; fi
}

work="$(mktemp -d /tmp/orlwen-e2e.XXXXXX)"
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The ledger, generated once per size, and a data folder that loads every record at login.
ledger="/tmp/orlwen-e2e-ledger-$records.brov"
if [ ! -s "$ledger" ]; then
  "$first/bin/generate_ledger_tool" "$ledger" "$records" >/dev/null
fi
mkdir -p "$work/pristine"
printf '[Orlwen记账本]\r\n加载方式=a\r\n' | iconv -f UTF-8 -t GB18030 >"$work/pristine/set.ini"

# A display of our own: Xvfb picks a free number and writes it to fd 3 (a number another
# program's server holds would send the key presses there).
start_pinned Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
for _ in $(seq 50); do
  xdotool getmouselocation >/dev/null 2>&1 && break
  sleep 0.1
done

# One run of one build: prints "rows totals" in milliseconds after the login key press.
run_program() {
  local build="$1" dir="$work/program"
  rm -rf "$dir"
  mkdir -p "$dir/data"
  # The data folder lies beside the executable, so the program runs from a copy of its own.
  cp "$build/bin/orlwen-ledger" "$dir/"
  cp "$work/pristine/set.ini" "$dir/data/"
  cp "$ledger" "$dir/data/zb.brov"
  ORLWEN_TRACE_LOAD=1 start_pinned "$dir/orlwen-ledger" 2>"$dir/trace.log" >/dev/null &
  app_pid=$!
  local window
  window="$(xdotool search --sync --onlyvisible --name '^Orlwen记账本$' | head -1)"
  # Start-up has settled before the user types.
  sleep 1
  xdotool windowfocus --sync "$window"
  xdotool type --delay 10 123456
  sleep 0.3
  xdotool key Return
  for _ in $(seq 1200); do
    grep -q '^orlwen-trace totals' "$dir/trace.log" && break
    sleep 0.1
  done
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  awk '$1 == "orlwen-trace" { t[$2] = $3 }
       END {
         if (!("input" in t) || !("totals" in t)) { print "failed"; exit }
         printf "%.1f %.1f\n", t["rows"] - t["input"], t["totals"] - t["input"]
       }' "$dir/trace.log"
}

run_floor() {
  run_pinned "$first/bin/list_floor_tool" "$ledger" 3 | awk '$1 == "median" { print $2 }'
}

# "median (min-max)" of the numbers on stdin.
summary() {
  sort -n | awk '{ v[NR] = $1 } END { printf "%.0f (%.0f-%.0f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
median() {
  sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

echo "machine: $(nproc --all) cores, $(run_pinned nproc) usable by the runs${pin:+ (taskset -c $pin)}"
echo "load at the start: $(uptime)"
echo "ledger: $ledger ($records records)"
: >"$work/results"
for round in $(seq "$runs"); do
  for i in "${!builds[@]}"; do
    result="$(run_program "${builds[$i]}")"
    echo "run $round, build $i (${builds[$i]}): first rows, totals after the key press (ms): $result" \
      " [load $(cut -d' ' -f1-3 /proc/loadavg)]"
    echo "$i $result" >>"$work/results"
  done
  floor="$(run_floor)"
  echo "run $round, floor (fixed query read alone): $floor ms [load $(cut -d' ' -f1-3 /proc/loadavg)]"
  echo "floor $floor" >>"$work/results"
done
echo "load at the end: $(uptime)"

floor_median="$(awk '$1 == "floor" { print $2 }' "$work/results" | median)"
echo "floor: $(awk '$1 == "floor" { print $2 }' "$work/results" | summary) ms"
for i in "${!builds[@]}"; do
  totals_median="$(awk -v b="$i" '$1 == b && $2 != "failed" { print $3 }' "$work/results" | median)"
  echo "build $i (${builds[$i]}):"
  echo "  first rows painted: $(awk -v b="$i" '$1 == b && $2 != "failed" { print $2 }' "$work/results" | summary) ms"
  echo "  totals painted:     $(awk -v b="$i" '$1 == b && $2 != "failed" { print $3 }' "$work/results" | summary) ms" \
    "= $(awk -v t="$totals_median" -v f="$floor_median" 'BEGIN { printf "%.2f", t / f }') x the floor"
done

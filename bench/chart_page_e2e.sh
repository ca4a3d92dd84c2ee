#!/usr/bin/env bash
# Runs bench/chart_page_tool (the comparison chart of ten years timed in the real chart window,
# the page drawn included, against its GROUP BY floor) under Xvfb, as a desktop shows it.
#
#   bench/chart_page_e2e.sh [-p cpus] BUILD_DIR [tool arguments, e.g. --runs=5]
#
#   -p cpus   pin Xvfb and the tool to these cores (taskset -c cpus, e.g. 0,1)
set -euo pipefail

pin=""
while getopts "p:" opt; do
  case "$opt" in
    p) pin="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ "$#" -lt 1 ]; then
  echo "usage: $0 [-p cpus] BUILD_DIR [tool arguments]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
shift
command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/setup-debian.sh)" >&2; exit 1; }

run_pinned() {
  if [ -n "$pin" ]; then taskset -c "$pin" "$@"; else "$@"; fi
}
# A program started in the background replaces the shell that runs it, so $! is the program.
start_pinned() {
  if [ -n "$pin" ]; then exec taskset -c "$pin" "$@"; else exec "$@"; fi
}

# A display of our own: Xvfb picks a free number and writes it to fd 3.
log="$(mktemp /tmp/orlwen-chart-xvfb.XXXXXX)"
number="$(mktemp /tmp/orlwen-chart-display.XXXXXX)"
start_pinned Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" >"$log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$log" "$number"' EXIT
for _ in $(seq 100); do
  [ -s "$number" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$number" ] || { echo "Xvfb did not start: $(cat "$log")" >&2; exit 1; }
display=":$(head -1 "$number")"
echo "load at the start: $(uptime)"
DISPLAY="$display" QT_QPA_PLATFORM=xcb run_pinned "$build/bin/chart_page_tool" "$@" 2> >(grep -v '^js:' >&2)
echo "load at the end: $(uptime)"

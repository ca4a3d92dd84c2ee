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

display=":$((90 + RANDOM % 100))"
log="$(mktemp /tmp/orlwen-chart-xvfb.XXXXXX)"
start_pinned Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
echo "load at the start: $(uptime)"
DISPLAY="$display" QT_QPA_PLATFORM=xcb run_pinned "$build/bin/chart_page_tool" "$@" 2> >(grep -v '^js:' >&2)
echo "load at the end: $(uptime)"

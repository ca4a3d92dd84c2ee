#!/usr/bin/env bash
# The two set-up commands of the README:
#   scripts/build.sh run    install what the machine lacks, build, start the program
#   scripts/build.sh test   install what the machine lacks, build, run every test
# Needs nothing but bash on a fresh Debian 12 machine (make, cmake and the compilers come with
# the set-up).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
build_type=${BUILD_TYPE:-RelWithDebInfo}
jobs=$(nproc)

setup_and_build() {
  ./scripts/setup-debian.sh
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type"
  cmake --build "$build_dir" -j "$jobs"
}

case "${1:-}" in
  run)
    setup_and_build
    exec "./$build_dir/bin/orlwen-ledger"
    ;;
  test)
    setup_and_build
    ./scripts/check-format.sh
    cd "$build_dir" && ctest --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

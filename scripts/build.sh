#!/usr/bin/env bash
# The set-up commands of the README:
#   scripts/build.sh run      install what the machine lacks, build the program, start it
#   scripts/build.sh test     install what the machine lacks, build everything, run every test, then
#                             the core tests again under AddressSanitizer and UBSan
#   scripts/build.sh package  install what the machine lacks, build the program for the prefix /usr
#                             (Release, no tests or benchmarks) and make its Debian package in
#                             build-package/
# Needs nothing but bash on a fresh Debian 12 machine (make, cmake and the compilers come with
# the set-up).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
sanitize_dir=${SANITIZE_BUILD_DIR:-build-sanitize}
package_dir=${PACKAGE_BUILD_DIR:-build-package}
build_type=${BUILD_TYPE:-RelWithDebInfo}
jobs=$(nproc)

configure() {
  ./scripts/setup-debian.sh
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type"
}

case "${1:-}" in
  run)
    configure
    # Only the program: the first start does not wait for the tests and benchmarks to compile.
    cmake --build "$build_dir" -j "$jobs" --target orlwen-ledger
    exec "./$build_dir/bin/orlwen-ledger"
    ;;
  test)
    configure
    cmake --build "$build_dir" -j "$jobs"
    ./scripts/check-format.sh
    (cd "$build_dir" && ctest --output-on-failure -j "$jobs")
    cmake -S . -B "$sanitize_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORLWEN_SANITIZE=ON \
      -DORLWEN_BUILD_BENCH=OFF
    cmake --build "$sanitize_dir" -j "$jobs" --target core_tests
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen \
      "./$sanitize_dir/bin/core_tests" --gtest_brief=1
    ;;
  package)
    ./scripts/setup-debian.sh
    # Debian's hardening flags (stack protector, fortified libc calls, read-only relocations);
    # no -g, as the packaged binary is stripped.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    cmake -S . -B "$package_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DORLWEN_BUILD_TESTS=OFF -DORLWEN_BUILD_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="${cxxflags//-g /}" \
      -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
    cmake --build "$package_dir" -j "$jobs"
    # One package in the folder: the one just made.
    rm -f "$package_dir"/*.deb
    (cd "$package_dir" && cpack -G DEB)
    ls "$package_dir"/*.deb
    ;;
  *)
    echo "usage: $0 run|test|package" >&2
    exit 2
    ;;
esac

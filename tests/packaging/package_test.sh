#!/usr/bin/env bash
# Makes the Debian package of the build with CPack (in a temporary folder) and checks its control
# fields and its contents: the libraries found by dpkg-shlibdeps among the dependencies, and the
# executable, icons, desktop entry and metainfo under the prefix the program was built for.
#   package_test.sh <build folder> <install prefix> <program id>
set -euo pipefail
build=$1
prefix=$2
id=$3

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  exit 1
fi
debs=("$out"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: expected one .deb in $out, found: ${debs[*]}"
  exit 1
fi
deb=${debs[0]}

status=0
fail() {
  echo "FAIL: $*"
  status=1
}

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = orlwen-ledger ] || fail "Package is $(field Package)"
[ "$(field Section)" = utils ] || fail "Section is $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(dpkg-deb --field "$deb" Description | sed -n 2p)" != "" ] || fail "no long Description"

depends=$(field Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6webenginewidgets6 libqt6svg6 \
  libsqlite3-0 libsodium23 libicu72; do
  grep -qE "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends names no $library: $depends"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for path in "bin/orlwen-ledger" "share/icons/hicolor/scalable/apps/$id.svg" \
  "share/icons/hicolor/48x48/apps/$id.png" "share/icons/hicolor/128x128/apps/$id.png" \
  "share/icons/hicolor/256x256/apps/$id.png" "share/applications/$id.desktop" \
  "share/metainfo/$id.metainfo.xml"; do
  grep -qxF ".$prefix/$path" <<<"$contents" || fail "the package holds no .$prefix/$path"
done

exit $status

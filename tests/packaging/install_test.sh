#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks it as a desktop sees it: exactly the
# expected files, icons of the sizes their folders name, and the desktop entry and AppStream
# metainfo passing their validators without an error, a warning or a note.
#   install_test.sh <build folder> <install prefix> <program id>
set -euo pipefail
build=$1
prefix=$2
id=$3

destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT
DESTDIR=$destdir cmake --install "$build" >/dev/null

status=0
fail() {
  echo "FAIL: $*"
  status=1
}

expected=(
  "bin/orlwen-ledger"
  "share/applications/$id.desktop"
  "share/doc/orlwen-ledger/changelog.gz"
  "share/doc/orlwen-ledger/copyright"
  "share/icons/hicolor/128x128/apps/$id.png"
  "share/icons/hicolor/256x256/apps/$id.png"
  "share/icons/hicolor/48x48/apps/$id.png"
  "share/icons/hicolor/scalable/apps/$id.svg"
  "share/man/man1/orlwen-ledger.1.gz"
  "share/metainfo/$id.metainfo.xml"
)
# Every file under DESTDIR, so that nothing lands outside the prefix either.
if ! diff -u <(printf "${prefix#/}/%s\n" "${expected[@]}" | LC_ALL=C sort) \
  <(cd "$destdir" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort); then
  fail "installed files differ from the expected list (- expected, + installed)"
fi

root=$destdir$prefix
[ -x "$root/bin/orlwen-ledger" ] || fail "bin/orlwen-ledger is not executable"

# A PNG's width and height are the two big-endian 32-bit numbers at byte 16.
for size in 48 128 256; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$png" ] || continue
  dimensions=$(od -An -tu4 --endian=big -j16 -N8 "$png" | xargs)
  [ "$dimensions" = "$size $size" ] || fail "$png is $dimensions, not $size $size"
done

desktop=$root/share/applications/$id.desktop
if ! report=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$report" ]; then
  fail "desktop-file-validate: $report"
fi
# The menu finds the icon and the program by these names; the dock groups the window by its class.
for line in "Icon=$id" "Exec=orlwen-ledger" "StartupWMClass=orlwen-ledger" \
  "Categories=Office;Finance;" "Name=Orlwen记账本"; do
  grep -qxF "$line" "$desktop" || fail "$desktop has no line $line"
done

metainfo=$root/share/metainfo/$id.metainfo.xml
if ! report=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1); then
  fail "appstreamcli validate: $report"
fi
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "$metainfo does not launch $id.desktop"

exit $status

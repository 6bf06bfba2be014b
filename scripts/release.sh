#!/usr/bin/env bash
# release.sh [--out DIR]: builds the windows preset in Release mode and writes
# DIR/hostplugins-VERSION-win32.zip (DIR defaults to dist/) and its .sha256.
# The zip holds both DLLs, hostsim.exe, the user's guide in English and
# Japanese (Markdown and HTML), LICENSE, CHANGELOG.md and SHA256SUMS.
# The same commit gives the same zip bytes in any folder, at any time: every
# date in it is the commit's (SOURCE_DATE_EPOCH), and the build leaves no
# time stamp or path in the binaries.
set -euo pipefail
cd "$(dirname "$0")/.."
out=dist
case "${1:-}" in
  "") ;;
  --out) [ $# = 2 ] || { echo "usage: release.sh [--out DIR]" >&2; exit 2; }; out=$2 ;;
  *) echo "usage: release.sh [--out DIR]" >&2; exit 2 ;;
esac
scripts/setup.sh

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    { echo "release: not a git checkout; set SOURCE_DATE_EPOCH to the source's date" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "release: warning: the tree has uncommitted changes; the zip is not that of commit $(git rev-parse --short HEAD)" >&2
fi

cmake --preset windows -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build --preset windows --target textsearch folderpicker hostsim
build=build/windows
version=$(sed -n 's/^#define HOSTPLUGINS_VERSION "\(.*\)"$/\1/p' "$build/generated/hostplugins_version.h")
[ -n "$version" ] || { echo "release: no version in $build/generated/hostplugins_version.h" >&2; exit 1; }

name=hostplugins-$version-win32
stage=build/release/$name
rm -rf "$stage" && mkdir -p "$stage"
cp "$build/textsearch.dll" "$build/folderpicker.dll" "$build/hostsim.exe" \
   docs/guide.md docs/guide.ja.md LICENSE CHANGELOG.md "$stage/"
/usr/bin/python3 scripts/guide_html.py docs/guide.md "$stage/guide.html"
/usr/bin/python3 scripts/guide_html.py docs/guide.ja.md "$stage/guide.ja.html"
(cd "$stage" && LC_ALL=C ls | grep -vx SHA256SUMS | xargs sha256sum >SHA256SUMS)

mkdir -p "$out"
rm -f "$out/$name.zip"
/usr/bin/python3 scripts/deterministic_zip.py "$out/$name.zip" "$stage"
(cd "$out" && sha256sum "$name.zip" >"$name.zip.sha256")
echo "release: wrote $out/$name.zip"
cat "$out/$name.zip.sha256"

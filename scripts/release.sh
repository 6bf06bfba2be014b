#!/usr/bin/env bash
# release.sh [--out DIR]: builds the windows preset in Release mode and writes
# DIR/hostplugins-VERSION-win32.zip (DIR defaults to dist/) and its .sha256.
# The zip holds both DLLs and hostsim.exe, stripped; the user's guide in
# English and Japanese (Markdown with the pictures it shows, and HTML with
# them inside); README.txt, LICENSE.txt,
# CHANGELOG.txt (CRLF line ends, for Notepad) and SHA256SUMS. Beside it,
# hostplugins-VERSION-win32-debug.zip holds the three programs' debugging
# information (FILE.debug, which each stripped FILE names in its
# .gnu_debuglink), and its .sha256.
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
debug_stage=build/release/$name-debug
rm -rf "$stage" "$debug_stage" && mkdir -p "$stage" "$debug_stage"
# binutils stamps a PE file it writes with SOURCE_DATE_EPOCH: 0 keeps the
# linker's time stamp of 0.
for binary in textsearch.dll folderpicker.dll hostsim.exe; do
  SOURCE_DATE_EPOCH=0 i686-w64-mingw32-objcopy --only-keep-debug "$build/$binary" "$debug_stage/$binary.debug"
  SOURCE_DATE_EPOCH=0 i686-w64-mingw32-objcopy --strip-all --add-gnu-debuglink="$debug_stage/$binary.debug" \
    "$build/$binary" "$stage/$binary"
done
cp docs/guide.md docs/guide.ja.md docs/select_folder_dialog.png docs/select_folder_dialog.ja.png "$stage/"
/usr/bin/python3 scripts/guide_html.py docs/guide.md "$stage/guide.html"
/usr/bin/python3 scripts/guide_html.py docs/guide.ja.md "$stage/guide.ja.html"
# Text that a Windows user opens with a double-click: CRLF line ends, and a
# byte-order mark where it is not ASCII, so that every Notepad reads UTF-8.
notepad_text() {  # FROM TO
  { ! LC_ALL=C grep -q '[^[:print:][:space:]]' "$1" || printf '\357\273\277'
    sed "s/@VERSION@/$version/g; s/\$/\r/" "$1"; } >"$2"
}
notepad_text packaging/README.txt "$stage/README.txt"
notepad_text LICENSE "$stage/LICENSE.txt"
notepad_text CHANGELOG.md "$stage/CHANGELOG.txt"
(cd "$stage" && LC_ALL=C ls | grep -vx SHA256SUMS | xargs sha256sum >SHA256SUMS)

mkdir -p "$out"
for package in "$name" "$name-debug"; do
  rm -f "$out/$package.zip"
  /usr/bin/python3 scripts/deterministic_zip.py "$out/$package.zip" "build/release/$package"
  (cd "$out" && sha256sum "$package.zip" >"$package.zip.sha256")
  echo "release: wrote $out/$package.zip"
  cat "$out/$package.zip.sha256"
done

#!/usr/bin/env bash
# package_test.sh WINEPREFIX VERSION COPYRIGHT
# The release as a user gets it: scripts/release.sh writes the zip and the
# debug zip, which are unpacked into a fresh folder; the checksums hold; each
# has exactly the listed files; the text files are Notepad's (CRLF) and the
# repository's; the programs are stripped and name their debug files, which
# hold their debugging information; and, under Wine, the packaged hostsim.exe
# runs the case files and both guides' examples (as calls and as Command
# Prompt sessions) against the packaged DLLs, whose exports, imports and
# version resources are checked.
set -uo pipefail
prefix=$1 version=$2 copyright=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED $*"; failures=$((failures + 1)); }
step() { echo "== $(date +%T) $*"; }

step "scripts/release.sh --out $work/dist"
"$root/scripts/release.sh" --out "$work/dist" >"$work/release.log" 2>&1 || { cat "$work/release.log"; exit 1; }
name=hostplugins-$version-win32
for zip in "$name" "$name-debug"; do
  (cd "$work/dist" && sha256sum --quiet -c "$zip.zip.sha256") || fail "$zip.zip's .sha256"
done

mkdir "$work/user" && (cd "$work/user" && unzip -q "$work/dist/$name.zip") || { fail "unzip"; exit 1; }
package=$work/user/$name
[ "$(ls "$work/user")" = "$name" ] || fail "the zip holds more than the folder $name: $(ls "$work/user")"
expected_files="CHANGELOG.txt
LICENSE.txt
README.txt
SHA256SUMS
folderpicker.dll
guide.html
guide.ja.html
guide.ja.md
guide.md
hostsim.exe
select_folder_dialog.ja.png
select_folder_dialog.png
textsearch.dll"
[ "$(cd "$package" && LC_ALL=C ls)" = "$expected_files" ] || fail "the package holds: $(cd "$package" && ls | tr '\n' ' ')"
(cd "$package" && sha256sum --quiet --strict -c SHA256SUMS) || fail "SHA256SUMS"
[ "$(wc -l <"$package/SHA256SUMS")" = 12 ] || fail "SHA256SUMS does not list the other twelve files"
for picture in select_folder_dialog.png select_folder_dialog.ja.png; do
  cmp -s "$package/$picture" "$root/docs/$picture" || fail "$picture is not the repository's"
done

# notepad_text FILE SOURCE: CRLF at every line end, a byte-order mark where
# the text is not ASCII, and otherwise the repository's text.
notepad_text() {
  local file=$package/$1 text
  text=$(sed 's/\r$//' "$file" | sed '1s/^\xEF\xBB\xBF//')
  [ "$(tr -cd '\n' <"$file" | wc -c)" = "$(grep -c $'\r$' "$file")" ] && [ "$(tail -c 1 "$file" | od -An -tx1)" = " 0a" ] ||
    fail "$1 has a line end other than CRLF"
  if LC_ALL=C grep -q '[^[:print:][:space:]]' "$2"; then
    [ "$(head -c 3 "$file")" = $'\xEF\xBB\xBF' ] || fail "$1 is not ASCII and has no byte-order mark"
  else
    [ "$(head -c 3 "$file")" != $'\xEF\xBB\xBF' ] || fail "$1 is ASCII and has a byte-order mark"
  fi
  [ "$text" = "$(sed "s/@VERSION@/$version/g" "$2")" ] || fail "$1 is not $(basename "$2") of the repository"
}
notepad_text README.txt "$root/packaging/README.txt"
notepad_text LICENSE.txt "$root/LICENSE"
notepad_text CHANGELOG.txt "$root/CHANGELOG.md"
grep -qF "$copyright" "$package/LICENSE.txt" || fail "LICENSE.txt does not say '$copyright'"
# The changelog names this release first, dated no later than the package
# (the commit it was made from), and every earlier version below it, newest first.
first=$(grep -m 1 '^## ' "$package/CHANGELOG.txt" | tr -d '\r')
packaged=$(/usr/bin/python3 -c 'import sys, zipfile; print("%04d-%02d-%02d" % zipfile.ZipFile(sys.argv[1]).infolist()[0].date_time[:3])' \
  "$work/dist/$name.zip")
if [[ $first =~ ^"## [$version] - "([0-9]{4}-[0-9]{2}-[0-9]{2})$ ]] && date -d "${BASH_REMATCH[1]}" >/dev/null 2>&1; then
  [[ ! ${BASH_REMATCH[1]} > $packaged ]] || fail "CHANGELOG.txt dates $version ${BASH_REMATCH[1]}, after the package's $packaged"
else
  fail "CHANGELOG.txt begins with [$first], not with ## [$version] - its date"
fi
versions=$(sed -n 's/^## \[\([^]]*\)\].*/\1/p' "$package/CHANGELOG.txt")
[ "$versions" = "$(sort -Vru <<<"$versions")" ] || fail "CHANGELOG.txt's versions are not each newer than the next: $(echo $versions)"
for file in $expected_files $name-debug.zip; do
  grep -qF "$file" "$package/README.txt" || fail "README.txt does not tell what $file is"
done

step "the programs are stripped; the debug zip holds their debugging information"
(cd "$work/user" && unzip -q "$work/dist/$name-debug.zip") || fail "unzip $name-debug.zip"
debug=$work/user/$name-debug
[ "$(cd "$debug" && LC_ALL=C ls)" = "folderpicker.dll.debug
hostsim.exe.debug
textsearch.dll.debug" ] || fail "the debug zip holds: $(cd "$debug" && ls | tr '\n' ' ')"
for binary in textsearch.dll folderpicker.dll hostsim.exe; do
  sections=$(i686-w64-mingw32-objdump -h "$package/$binary")
  ! grep -q ' \.debug_' <<<"$sections" || fail "$binary has debug sections"
  i686-w64-mingw32-objdump -t "$package/$binary" | grep -qx 'no symbols' || fail "$binary has a symbol table"
  i686-w64-mingw32-objdump -h "$debug/$binary.debug" | grep -q ' \.debug_info ' || fail "$binary.debug has no .debug_info"
  # .gnu_debuglink: the debug file's name, NULs to a multiple of four, and its CRC-32.
  # (objcopy exits 0 when the section is not there.)
  rm -f "$work/link"
  i686-w64-mingw32-objcopy --dump-section .gnu_debuglink="$work/link" "$package/$binary" "$work/ignored" 2>/dev/null &&
    /usr/bin/python3 -c 'import sys, zlib
link, debug, name = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read(), sys.argv[3].encode()
size = (len(name) + 4) // 4 * 4
sys.exit(link != name.ljust(size, b"\0") + zlib.crc32(debug).to_bytes(4, "little"))' "$work/link" "$debug/$binary.debug" "$binary.debug" ||
    fail "$binary does not name $binary.debug with its checksum in .gnu_debuglink"
done
for page in guide guide.ja; do
  html=$package/$page.html
  grep -q '<meta charset="utf-8">' "$html" && grep -q '<style>' "$html" || fail "$page.html: no UTF-8 charset or no style sheet inside"
  ! grep -Eq '(src|href)="(https?:)?//' "$html" || fail "$page.html refers to something outside the package"
  for anchor in $(grep -o 'href="#[^"]*"' "$html" | sed 's/href="#\(.*\)"/\1/' | sort -u); do
    id=$(/usr/bin/python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.argv[1]))' "$anchor")
    grep -qF "id=\"$id\"" "$html" || fail "$page.html: link to #$id, which is not there"
  done
done

step "the packaged DLLs' exports, imports and version resources"
"$root/tests/check_plugin_binary.sh" windows "$package/textsearch.dll" >/dev/null || fail "textsearch.dll's exports or imports"
"$root/tests/check_plugin_binary.sh" windows "$package/folderpicker.dll" >/dev/null || fail "folderpicker.dll's exports or imports"
"$root/tests/folderpicker/check_platform_imports.sh" windows "$package/folderpicker.dll" >/dev/null || fail "folderpicker.dll's platform imports"
cd "$package"
wine_hostsim="$root/tests/wine_run.sh $prefix $package/hostsim.exe"
"$here/version_test.sh" "$wine_hostsim" "$version" "$copyright" textsearch.dll folderpicker.dll hostsim.exe || fail "version resources"
[ "$($wine_hostsim folderpicker.dll)" = "interface version 5
SelectFolder as FolderItem" ] || fail "folderpicker.dll does not register SelectFolder"

step "the case files, with the packaged hostsim.exe and textsearch.dll"
for cases in "$root"/tests/cases/*.cases; do
  out=$($wine_hostsim --check "$cases" textsearch.dll) || fail "$(basename "$cases"): $out"
  echo "$(basename "$cases"): ${out##*$'\n'}"
done
step "the guides' examples, as the user has them"
"$here/guide_examples_test.sh" "$wine_hostsim" textsearch.dll folderpicker.dll guide.md guide.ja.md || fail "the guides' examples"
step "the guides' Command Prompt sessions, run by cmd.exe on a Japanese Windows"
for guide in guide.md guide.ja.md; do
  /usr/bin/python3 "$here/guide_examples.py" prompts "$guide" "$work/session.bat" "$work/session.expected" || { fail "$guide's sessions"; continue; }
  cp "$work/session.bat" "$package/session.bat"
  # cmd.exe joins the two streams, in the order they are written, as a console shows them.
  WINE_CODE_PAGE=932 "$root/tests/wine_run.sh" "$prefix" cmd /c "session.bat 2>&1" </dev/null >"$work/session.out" 2>&1
  got=$(cat "$work/session.out")
  rm -f "$package/session.bat"
  if [ "$got" = "$(cat "$work/session.expected")" ]; then
    echo "$guide: $(grep -c . "$work/session.expected") lines printed as shown"
  else
    fail "$guide's Command Prompt sessions print otherwise:"; diff <(echo "$got") "$work/session.expected"
  fi
done
echo "package: $failures failure(s)"
[ $failures = 0 ]

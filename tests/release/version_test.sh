#!/usr/bin/env bash
# version_test.sh "HOSTSIM [prefix words]" VERSION COPYRIGHT [DLL or EXE...]
# hostsim --version prints the project's version; each DLL's version resource,
# read through Windows' own GetFileVersionInfoA and VerQueryValueA, carries
# that version and the project's names.
set -uo pipefail
read -r -a hostsim <<<"$1"
version=$2 copyright=$3; shift 3
failures=0
fail() { echo "FAILED $*"; failures=$((failures + 1)); }

got=$("${hostsim[@]}" --version 2>&1)
[ "$got" = "hostsim $version" ] || fail "--version printed '$got', expected 'hostsim $version'"
for dll in "$@"; do  # DLLs and hostsim.exe alike
  name=$(basename "$dll")
  info=$("${hostsim[@]}" --version-info "$dll" 2>&1) || fail "--version-info $name: $info"
  expected="FILEVERSION: $version.0
CompanyName: the hostplugins authors
FileDescription: $(grep -o '^FileDescription: .*' <<<"$info" | cut -d' ' -f2-)
FileVersion: $version
InternalName: ${name%.*}
LegalCopyright: $copyright
OriginalFilename: $name
ProductName: hostplugins
ProductVersion: $version"
  [ "$info" = "$expected" ] || fail "$name's version resource:
$info
expected:
$expected"
  grep -q '^FileDescription: ..........' <<<"$info" || fail "$name has no FileDescription"
done
echo "version: $failures failure(s)"
[ $failures = 0 ]

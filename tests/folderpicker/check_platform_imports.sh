#!/usr/bin/env bash
# check_platform_imports.sh linux|windows FOLDERPICKER
# The plugin takes from the shell exactly the operations it is built on (the
# ANSI forms, the wide forms that confirm the ANSI ones, and the item list parsed
# from a path and compared with the chosen one), and leaves preparing the
# thread for the shell to the host:
# on Windows from shell32, user32 and kernel32, on Linux from the stand-in
# shell (whose other, C++ exports are for tests only).
set -euo pipefail
export LC_ALL=C
kind=$1 plugin=$2
fail() { echo "check_platform_imports: $plugin: $*" >&2; exit 1; }
[ -f "$plugin" ] || fail "no such file"

case $kind in
linux)
  shell_library=$(dirname "$plugin")/libstandin_shell.so
  [ -f "$shell_library" ] || fail "no stand-in shell beside it"
  readelf -d "$plugin" | grep -q 'NEEDED.*\[libstandin_shell\.so\]' || fail "does not link the stand-in shell"
  taken=$(comm -12 <(nm -D --undefined-only "$plugin" | awk '{print $NF}' | sort -u) \
                   <(nm -D --defined-only "$shell_library" | awk '{print $NF}' | sort -u) | tr '\n' ' ')
  expected="GetACP GetCurrentDirectoryA GetCurrentDirectoryW GetForegroundWindow ILCreateFromPathW ILIsEqual SHBrowseForFolderA SHGetMalloc SHGetPathFromIDListA SHGetPathFromIDListW SendMessageA WideCharToMultiByte "
  [ "$taken" = "$expected" ] || fail "takes [$taken] from the stand-in shell, expected [$expected]"
  echo "from the stand-in shell: $taken"
  ;;
windows)
  # "dll function" per imported function.
  imports=$(i686-w64-mingw32-objdump -p "$plugin" |
    awk '/DLL Name:/ {dll = tolower($3); next} dll && NF == 3 && $2 ~ /^[0-9]+$/ {print dll, $3} /^$/ {dll = ""}')
  from() { awk -v dll="$1" '$1 == dll {print $2}' <<<"$imports" | sort | tr '\n' ' '; }
  [ "$(from shell32.dll)" = "ILCreateFromPathW ILIsEqual SHBrowseForFolderA SHGetMalloc SHGetPathFromIDListA SHGetPathFromIDListW " ] ||
    fail "takes [$(from shell32.dll)] from shell32.dll"
  [ "$(from user32.dll)" = "GetForegroundWindow SendMessageA " ] || fail "takes [$(from user32.dll)] from user32.dll"
  for call in GetCurrentDirectoryA GetCurrentDirectoryW GetACP WideCharToMultiByte; do
    grep -qx "kernel32.dll $call" <<<"$imports" || fail "does not take $call from kernel32.dll"
  done
  ! grep -Eq ' (CoInitialize|CoInitializeEx|OleInitialize|CoUninitialize|OleUninitialize)$' <<<"$imports" ||
    fail "prepares the thread for the shell itself"
  echo "shell32: $(from shell32.dll); user32: $(from user32.dll); kernel32 includes GetCurrentDirectoryA GetCurrentDirectoryW GetACP WideCharToMultiByte"
  ;;
*) fail "unknown kind $kind" ;;
esac

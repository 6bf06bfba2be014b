#!/usr/bin/env bash
# check_plugin_binary.sh linux|windows PLUGIN
# A plugin is 32-bit x86, exports REALPluginMain by name and nothing else, and
# on Windows imports only Windows' own DLLs.
set -euo pipefail
kind=$1 plugin=$2
fail() { echo "check_plugin_binary: $plugin: $*" >&2; exit 1; }
[ -f "$plugin" ] || fail "no such file"

case $kind in
linux)
  readelf -h "$plugin" | grep -q 'Machine:.*Intel 80386' || fail "not an i386 ELF object"
  exports=$(nm -D --defined-only "$plugin" | awk '{print $3}' | sort)
  ;;
windows)
  dump=$(i686-w64-mingw32-objdump -p "$plugin")
  grep -q 'file format pei-i386' <<<"$dump" || fail "not a 32-bit x86 PE image"
  exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {t=1; next} t && /^\t\[/ {print $NF} t && /^$/ {t=0}' <<<"$dump" | sort)
  imports=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$dump" | sort -u)
  for dll in $imports; do
    case $dll in
      kernel32.dll|user32.dll|shell32.dll|ole32.dll|msvcrt.dll|advapi32.dll) ;;
      *) fail "imports $dll, which is not one of Windows' own DLLs" ;;
    esac
  done
  echo "imports: $(echo $imports)"
  ;;
*) fail "unknown kind $kind" ;;
esac
[ "$exports" = "REALPluginMain" ] || fail "exports [$(echo $exports)], expected exactly REALPluginMain"
echo "exports: $exports"

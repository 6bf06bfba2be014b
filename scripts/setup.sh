#!/usr/bin/env bash
# Installs what the builds, the tests and the project's scripts need, from
# Debian's packages only. As root it installs; otherwise it prints the one
# command to run with sudo. Safe to run again: it does nothing when
# everything is there. --list prints the packages, one a line.
set -euo pipefail

packages=(
  cmake ninja-build g++ g++-multilib
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  googletest
  wine wine32:i386
  xvfb xdotool x11-apps imagemagick locales
  valgrind libc6-dbg:i386
  clang libclang-rt-14-dev llvm
  libbenchmark-dev:i386 gnuplot-nox dpkg-dev
  manpages-ja manpages-ja-dev debian-faq-ja
  python3 python3-markdown zip unzip
  git binutils chromium fonts-ipafont-gothic
)
case "${1:-}" in
  "") ;;
  --list) printf '%s\n' "${packages[@]}"; exit 0 ;;
  *) echo "usage: setup.sh [--list]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
i386_enabled=no
dpkg --print-foreign-architectures | grep -qx i386 && i386_enabled=yes
[ ${#missing[@]} -eq 0 ] && [ $i386_enabled = yes ] && exit 0

install_line="dpkg --add-architecture i386 && apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" != 0 ]; then
  echo "setup: some packages are missing. Run this once, then try again:" >&2
  echo "  sudo sh -c '$install_line'" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}" >&2
if ! sh -c "$install_line" >/tmp/setup-apt.log 2>&1; then
  tail -n 30 /tmp/setup-apt.log >&2
  echo "setup: apt-get failed (full log: /tmp/setup-apt.log)" >&2
  exit 1
fi

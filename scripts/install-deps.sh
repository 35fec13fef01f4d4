#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks.
#   scripts/install-deps.sh           what the main job builds with and what
#                                     the plug-in's editor draws its text in
#   scripts/install-deps.sh --package that, and what the Debian package is
#                                     built with (CPack computes its Depends
#                                     with dpkg-shlibdeps, which needs file)
#   scripts/install-deps.sh --tests   all that, and everything the tests run: the
#                                     test and benchmark libraries, the
#                                     compilers of the sanitizer and fuzzer
#                                     builds, and the packages of every
#                                     program in scripts/test-tools.txt
# As root it installs with apt-get, otherwise through sudo. A user with
# neither gets one line naming the packages and exit status 1, and nothing
# is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The main job: compiler and build tools, the libraries the plug-ins and the
# renderer link, lv2-dev's headers for the LV2 binding, and the faces the editor
# asks fontconfig for ("DejaVu Sans"; "Helvetica" and "Symbol", which
# fontconfig maps to URW's Nimbus Sans and Standard Symbols PS).
packages=(
  build-essential cmake pkg-config lv2-dev
  libsndfile1-dev libcli11-dev
  libxcb1-dev libfreetype-dev libfontconfig-dev libpng-dev
  fonts-dejavu-core fonts-urw-base35
)
case "${1:-}" in --package|--tests) packages+=(dpkg-dev file) ;; esac
if [ "${1:-}" = "--tests" ]; then
  # GoogleTest; Google Benchmark (the test command builds the benchmarks
  # too); the XCB parts the X11 tests use to type and press (XTest, key
  # symbols); clang and its sanitizer runtimes for the fuzzers; lilv,
  # through which the LV2 tests read the bundle back.
  packages+=(libgtest-dev libbenchmark-dev liblilv-dev
             libxcb-keysyms1-dev libxcb-xtest0-dev clang libclang-rt-14-dev)
  while read -r program package _; do
    case "$program" in ''|'#'*) continue ;; esac
    packages+=("$package")
  done < "$here/test-tools.txt"
elif [ $# -gt 1 ] || { [ $# -eq 1 ] && [ "$1" != --package ]; }; then
  echo "usage: $0 [--package | --tests]" >&2
  exit 2
fi
missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: missing Debian packages; as root run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"

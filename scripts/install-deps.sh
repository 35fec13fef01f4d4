#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks.
#   scripts/install-deps.sh           what the main job needs to build and run
#   scripts/install-deps.sh --tests   that, and everything the tests run: the
#                                     libraries of the test programs, the
#                                     compilers of the sanitizer and fuzzer
#                                     builds, and the packages of every
#                                     program in scripts/test-tools.txt
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
packages=(
  build-essential cmake pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev libcli11-dev
  libxcb1-dev libfreetype-dev libfontconfig-dev libpng-dev
  fonts-dejavu-core fonts-liberation2 fonts-urw-base35
)
if [ "${1:-}" = "--tests" ]; then
  packages+=(libxcb-keysyms1-dev libxcb-xtest0-dev x11-apps clang libclang-rt-14-dev)
  while read -r program package _; do
    case "$program" in ''|'#'*) continue ;; esac
    packages+=("$package")
  done < "$here/test-tools.txt"
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--tests]" >&2
  exit 2
fi
missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

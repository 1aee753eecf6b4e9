#!/usr/bin/env bash
# Installs the Debian packages that building and testing Vidmend need, where
# they are missing. Safe to run again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

packages=(cmake ninja-build g++ make pkg-config googletest libgtest-dev)
for list in "$here"/packages-*.txt; do
  [ -f "$list" ] || continue
  while read -r name; do
    [ -n "$name" ] && [ "${name#\#}" = "$name" ] && packages+=("$name")
  done <"$list"
done

missing=()
for name in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$name")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

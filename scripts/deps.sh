#!/usr/bin/env bash
# Installs the Debian packages VRAQ builds and runs with, when any is missing.
set -euo pipefail
packages=(qt6-base-dev libtiff-dev libcfitsio-dev libgtest-dev libbenchmark-dev fonts-liberation fonts-dejavu-core
          cmake g++ make pkg-config)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

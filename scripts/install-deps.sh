#!/usr/bin/env bash
# Installs the Debian packages mivo needs to build and test, skipping the ones
# already present (so it also works offline on a prepared machine).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config python3
  zlib1g-dev libpng-dev libexpat1-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zip unzip
)
if [[ "${MIVO_WITH_FUZZERS:-0}" == 1 ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if (( ${#missing[@]} )); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs the Debian 12 packages the build and tests need, only those missing.
set -euo pipefail
pkgs=(g++ cmake ninja-build ccache libgtest-dev libgmock-dev libbenchmark-dev libboost-dev
      nlohmann-json3-dev libcurl4-openssl-dev pkg-config gaviotatb libgaviotatb-dev
      qt6-base-dev qt6-svg-dev qt6-translations-l10n fonts-dejavu-core xvfb xauth openbox
      xdotool wmctrl util-linux   # the real window's check of .ci/run (util-linux: prlimit)
      clang libclang-rt-14-dev)   # the fuzz targets of .ci/run (libFuzzer)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

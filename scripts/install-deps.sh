#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# Safe to run again: packages already present are left alone and apt-get update runs
# only when something is missing.
set -euo pipefail

# ca-certificates: packages go in without their recommendations, and without it a fresh
# machine trusts no server, so every HTTPS request (WeiXin, location, head images) fails.
packages=(
  cmake ninja-build g++ pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  rapidjson-dev libtinyxml2-dev
  libcurl4-openssl-dev libssl-dev ca-certificates
  libcairo2-dev libpango1.0-dev fonts-wqy-microhei
  libpng-dev libjpeg-dev
  libcpp-httplib-dev
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

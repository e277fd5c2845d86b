#!/usr/bin/env bash
# Installs what the build needs, builds, and plays the default match with the host program:
# the app against loopback peers on this machine, one line per stage, a capture of each
# screen. Arguments go to the program (for example --out DIR or --real-time; --help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default
cmake --build --preset default --target zkclient
exec ./build/default/host/zkclient "$@"

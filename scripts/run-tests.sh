#!/usr/bin/env bash
# Installs what the build needs, configures, builds and runs every test.
# Usage: scripts/run-tests.sh [preset]   (default: "default"; "asan" for the sanitizer build)
set -euo pipefail
preset="${1:-default}"
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"

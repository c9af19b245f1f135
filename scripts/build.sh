#!/usr/bin/env bash
# Configures and builds the whole project (Release, Ninja) into build/.
# Usage: scripts/build.sh [extra CMake options, e.g. -DKELVRA_BUILD_VIEWER=OFF]
# KELVRA_BUILD_DIR overrides the build folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KELVRA_BUILD_DIR:-$root/build}

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build_dir" -j "$(nproc)"

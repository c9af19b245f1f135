#!/usr/bin/env bash
# Installs the dependencies, builds, and starts a viewer on its sample dump.
# Usage: scripts/run.sh [eps|adcs|highfreq]   (default eps: kelvra_eps)
# KELVRA_BUILD_DIR moves the build folder (default build/).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KELVRA_BUILD_DIR:-$root/build}
table=${1:-eps}
case "$table" in
    eps | adcs | highfreq) ;;
    *)
        echo "usage: scripts/run.sh [eps|adcs|highfreq]" >&2
        exit 2
        ;;
esac
cd "$root"

scripts/install-deps.sh
KELVRA_BUILD_DIR=$build_dir scripts/build.sh
exec "$build_dir/programs/kelvra_$table" "samples/${table}_2017-08-30.sql"

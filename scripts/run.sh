#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the main job: the exporter on the EPS sample
# dump, which writes samples/eps_2017-08-30.csv beside it.
# KELVRA_BUILD_DIR moves the build folder (default build/).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KELVRA_BUILD_DIR:-$root/build}
cd "$root"

scripts/install-deps.sh
KELVRA_BUILD_DIR=$build_dir scripts/build.sh
"$build_dir/programs/kelvra_export" --profile eps samples/eps_2017-08-30.sql

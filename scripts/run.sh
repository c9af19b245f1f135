#!/usr/bin/env bash
# Installs the dependencies, builds one viewer and starts it on its sample dump.
# Usage: scripts/run.sh [eps|adcs|highfreq]   (default eps: kelvra_eps)
# KELVRA_BUILD_DIR moves the build folder (default build/). Needs a display; without one, run
#   xvfb-run -a scripts/run.sh
# Builds the viewer only, without tests and benchmarks (scripts/test.sh builds everything).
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

# The window needs a display: say so now, not after the build.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    cat >&2 <<MESSAGE
run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so no window can open.
Run it on a desktop, over ssh -X, or on a virtual display:
    xvfb-run -a scripts/run.sh $table
MESSAGE
    exit 1
fi
cd "$root"

scripts/install-deps.sh
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKELVRA_BUILD_TESTS=OFF -DKELVRA_BUILD_BENCH=OFF
cmake --build "$build_dir" --target "kelvra_$table" -j "$(nproc)"
# The sample limits make some values of the samples cross their bounds; a limits.ini the user
# put beside the program stays as it is.
[[ -e $build_dir/programs/limits.ini ]] || cp samples/limits.ini "$build_dir/programs/limits.ini"
exec "$build_dir/programs/kelvra_$table" "samples/${table}_2017-08-30.sql"

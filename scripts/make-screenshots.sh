#!/usr/bin/env bash
# Takes the README's pictures of the three viewers: each opens its sample dump under a
# virtual X server (Xvfb), and its window is captured and saved with a small palette in
# docs/screenshots/. Needs a build in build/ (scripts/build.sh).
# KELVRA_BUILD_DIR moves the build folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KELVRA_BUILD_DIR:-$root/build}
output=$root/docs/screenshots
"$root/scripts/install-deps.sh" --screenshots >/dev/null
mkdir -p "$output"

if [[ -z ${DISPLAY:-} || ${KELVRA_IN_XVFB:-} != 1 ]]; then
    KELVRA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x800x24" "$0" "$@"
fi

for table in highfreq adcs eps; do
    if [[ ! -x $build_dir/programs/kelvra_$table ]]; then
        echo "make-screenshots.sh: no $build_dir/programs/kelvra_$table; run scripts/build.sh first" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Starts a copy of kelvra_<table> from folder $1 (so that the limits.ini beside it, or none, is
# the one it reads) on a copy of its sample, and sets $viewer and $window.
start_viewer() {
    local folder=$1 table=$2
    mkdir -p "$folder"
    cp "$build_dir/programs/kelvra_$table" "$folder/"
    # A copy, so that nothing the viewer writes lands in the repository.
    cp "$root/samples/${table}_2017-08-30.sql" "$folder/"
    "$folder/kelvra_$table" "$folder/${table}_2017-08-30.sql" &
    viewer=$!
    window=""
    for _ in $(seq 50); do
        window=$(xdotool search --onlyvisible --pid "$viewer" 2>/dev/null | head -n 1 || true)
        [[ -n $window ]] && break
        sleep 0.2
    done
    if [[ -z $window ]]; then
        echo "make-screenshots.sh: kelvra_$table showed no window" >&2
        kill "$viewer" 2>/dev/null || true
        exit 1
    fi
    sleep 2 # let the load finish and the window paint
}

stop_viewer() {
    kill "$viewer"
    wait "$viewer" 2>/dev/null || true
}

# Saves the window as docs/screenshots/$1.png with a small palette.
capture() {
    import -window "$window" "$work/$1.png"
    convert "$work/$1.png" -colors 96 "PNG8:$output/$1.png"
    echo "wrote docs/screenshots/$1.png"
}

# Each viewer as it opens its sample, without limits.
for table in highfreq adcs eps; do
    start_viewer "$work/plain-$table" "$table"
    capture "kelvra_$table"
    stop_viewer
done

# The EPS viewer with the sample limits: the Limits tab, then its red Battery Volt line chosen
# (a double click), which shows the field's worst record in the grid and the chart.
mkdir -p "$work/limits"
cp "$root/samples/limits.ini" "$work/limits/"
start_viewer "$work/limits" eps
xdotool mousemove --window "$window" 134 38 click 1
sleep 0.5
capture kelvra_eps_limits_page
xdotool mousemove --window "$window" 60 111 click --repeat 2 --delay 100 1
sleep 1
capture kelvra_eps_limits
stop_viewer

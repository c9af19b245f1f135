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
for table in highfreq adcs eps; do
    # A copy, so that nothing the viewer writes lands in the repository.
    cp "$root/samples/${table}_2017-08-30.sql" "$work/"
    "$build_dir/programs/kelvra_$table" "$work/${table}_2017-08-30.sql" &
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
    sleep 2  # let the load finish and the window paint
    import -window "$window" "$work/$table.png"
    convert "$work/$table.png" -colors 96 "PNG8:$output/kelvra_$table.png"
    kill "$viewer"
    wait "$viewer" 2>/dev/null || true
    echo "wrote docs/screenshots/kelvra_$table.png"
done

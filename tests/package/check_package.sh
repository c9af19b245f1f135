#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a fresh folder and starts
# every program from there: each viewer offscreen (it must still be running after a few
# seconds) and `kelvra_export --help`. Also checks the package's dependencies.
# Usage: tests/package/check_package.sh BUILD_DIR
set -euo pipefail

build_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log"
    exit 1
}
package=$(ls "$work"/out/*.deb)
echo "package: $(basename "$package")"

depends=$(dpkg-deb -f "$package" Depends)
echo "depends: $depends"
for needed in libqt6widgets6 libqcustomplot2.1-qt6 qt6-qpa-plugins fonts-liberation; do
    [[ $depends == *"$needed"* ]] || { echo "missing dependency $needed" >&2; exit 1; }
done
if [[ $depends == *-dev* ]]; then
    echo "a -dev package among the dependencies" >&2
    exit 1
fi

root="$work/root"
dpkg-deb -x "$package" "$root"
for file in usr/bin/kelvra_export usr/bin/kelvra_highfreq usr/bin/kelvra_adcs \
    usr/bin/kelvra_eps usr/bin/conf.ini usr/share/man/man1/kelvra_export.1 \
    usr/share/applications/org.kelvra.EPSViewer.desktop \
    usr/share/icons/hicolor/48x48/apps/org.kelvra.Telemetry.png; do
    [[ -e "$root/$file" ]] || { echo "not in the package: $file" >&2; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root"/usr/share/applications/*.desktop
fi

"$root/usr/bin/kelvra_export" --help | grep -q -- "--profile"

for viewer in kelvra_highfreq kelvra_adcs kelvra_eps; do
    status=0
    QT_QPA_PLATFORM=offscreen timeout 4 "$root/usr/bin/$viewer" >"$work/$viewer.log" 2>&1 ||
        status=$?
    if [[ $status -ne 124 ]]; then
        echo "$viewer ended with status $status before it was stopped:" >&2
        cat "$work/$viewer.log" >&2
        exit 1
    fi
    echo "$viewer started from the package"
done
echo "package check passed"

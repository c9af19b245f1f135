#!/usr/bin/env bash
# Builds the Debian package from a build folder, runs lintian on it (any error or warning
# fails), unpacks it into a fresh folder and starts every program from there: each viewer
# offscreen (it must still be running after a few seconds) and under Xvfb (its window must
# carry the window class its desktop entry names), and `kelvra_export --help`. Also checks the
# package's dependencies, its conffiles and the examples of its limits file.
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

# Lintian's whole report is shown; errors and warnings fail the check.
echo "lintian:"
lintian --fail-on error,warning --display-level ">=info" --no-tag-display-limit "$package" ||
    { echo "lintian reports errors or warnings" >&2; exit 1; }
echo "lintian: no errors, no warnings"

dpkg-deb -e "$package" "$work/control"
for conffile in /etc/kelvra/conf.ini /etc/kelvra/limits.ini; do
    grep -qx "$conffile" "$work/control/conffiles" ||
        { echo "$conffile is not a conffile" >&2; exit 1; }
done

root="$work/root"
dpkg-deb -x "$package" "$root"
for file in usr/bin/kelvra_export usr/bin/kelvra_highfreq usr/bin/kelvra_adcs \
    usr/bin/kelvra_eps etc/kelvra/conf.ini etc/kelvra/limits.ini \
    usr/share/man/man1/kelvra_export.1.gz usr/share/man/man1/kelvra_highfreq.1.gz \
    usr/share/man/man1/kelvra_adcs.1.gz usr/share/man/man1/kelvra_eps.1.gz \
    usr/share/man/man5/conf.ini.5.gz usr/share/man/man5/limits.ini.5.gz \
    usr/share/doc/kelvra/copyright usr/share/doc/kelvra/changelog.gz \
    usr/share/applications/org.kelvra.EPSViewer.desktop \
    usr/share/icons/hicolor/48x48/apps/org.kelvra.Telemetry.png; do
    [[ -e "$root/$file" ]] || { echo "not in the package: $file" >&2; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root"/usr/share/applications/*.desktop
fi

"$root/usr/bin/kelvra_export" --help | grep -q -- "--profile"

# The examples of the limits file name real fields and read without a problem once their "#"
# is gone.
samples=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../samples" && pwd)
sed 's/^#\([A-Za-z]\)/\1/' "$root/etc/kelvra/limits.ini" >"$work/limits.ini"
grep -q '^Battery Volt' "$work/limits.ini" || { echo "no example in limits.ini" >&2; exit 1; }
for table in highfreq adcs eps; do
    status=0
    "$root/usr/bin/kelvra_export" --profile "$table" --limits "$work/limits.ini" \
        --output-dir "$work" "$samples/${table}_2017-08-30.sql" >/dev/null 2>"$work/limits.err" ||
        status=$?
    if [[ -s "$work/limits.err" || ($status -ne 0 && $status -ne 4) ]]; then
        echo "the examples of limits.ini, $table: status $status" >&2
        cat "$work/limits.err" >&2
        exit 1
    fi
done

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

# Each window's class (WM_CLASS) is its program's name, as its desktop entry's StartupWMClass.
for entry in "$root"/usr/share/applications/*.desktop; do
    class=$(sed -n 's/^StartupWMClass=//p' "$entry")
    viewer=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [[ -n $class && $class == "$viewer" ]] ||
        { echo "$entry: StartupWMClass '$class' is not its program '$viewer'" >&2; exit 1; }
    # shellcheck disable=SC2016
    classes=$(QT_QPA_PLATFORM=xcb timeout 60 xvfb-run -a sh -c '"$1" & pid=$!; sleep 4; xwininfo -root -tree; kill $pid' \
        sh "$root/usr/bin/$viewer" 2>/dev/null | grep -o '("[^"]*" "[^"]*")' | sort -u)
    if ! grep -qx "(\"$viewer\" \"$class\")" <<<"$classes"; then
        echo "$viewer: no window of class $class; classes seen: $classes" >&2
        exit 1
    fi
    echo "$viewer: window class $class"
done
echo "package check passed"

#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests and the screenshots need.
# Usage: scripts/install-deps.sh [--fuzz] [--screenshots] [--bench]
#   --fuzz         also installs clang and its libFuzzer runtime (for scripts/fuzz.sh)
#   --screenshots  also installs ImageMagick and xdotool (for scripts/make-screenshots.sh)
#   --bench        also installs hyperfine (for scripts/bench-export.sh, which can do without)
# Runs as root or through sudo. Installs only what is missing, so a second run does nothing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config   # compiler and build
    zlib1g-dev libbz2-dev liblzma-dev               # compressed dumps: gzip, bzip2, xz
    libzstd-dev liblz4-dev                          # compressed dumps: zstd, lz4
    gzip bzip2 xz-utils zstd lz4                    # their tools, for the tests and benchmarks
    libgtest-dev googletest                         # core tests
    qt6-base-dev qt6-base-dev-tools libgl-dev       # viewer (Qt Widgets, Qt Test)
    qt6-qpa-plugins                                 # viewer windows under X (xcb)
    libqcustomplot-dev libqcustomplot2.1-qt6        # viewer chart
    xvfb xauth fonts-dejavu-core                    # windows and screenshots without a desktop
    fonts-liberation                                # the viewer's own fonts (window_fonts.h)
    python3 locales                                 # exporter tests (locales: a comma locale)
    dpkg-dev desktop-file-utils                     # the Debian package and its check
    lintian x11-utils                               # the package's lint; window classes
)

for arg in "$@"; do
    case "$arg" in
        --fuzz) packages+=(clang libclang-rt-14-dev) ;;
        --screenshots) packages+=(imagemagick xdotool) ;;
        --bench) packages+=(hyperfine) ;;
        -h | --help)
            sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'
            exit 0
            ;;
        *)
            echo "install-deps.sh: unknown option '$arg'" >&2
            exit 2
            ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "install-deps.sh: all ${#packages[@]} packages are installed"
    exit 0
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
        echo "install-deps.sh: missing packages (${missing[*]}) and neither root nor sudo" >&2
        exit 1
    fi
    as_root=(sudo)
fi

echo "install-deps.sh: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq "${missing[@]}" >/dev/null
echo "install-deps.sh: done"

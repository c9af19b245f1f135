#!/bin/sh
# Draws viewer/resources/satellite.png, viewer/resources/kelvra.png and the icon at the
# sizes of the desktop icon theme (viewer/resources/icons/) anew.
# Needs g++, pkg-config and the Qt 6 GUI development files (Debian: qt6-base-dev).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
output=${1:-"$here/../viewer/resources"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck disable=SC2046 # the flags are meant to split into words
g++ -std=c++20 -O1 -fPIC -Wall -Wextra $(pkg-config --cflags Qt6Gui) \
    "$here/make_artwork.cpp" -o "$work/make_artwork" $(pkg-config --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/make_artwork" "$output"
echo "pictures written to $output"

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each of them for a set
# time, starting from the sample dumps and a few settings files. Not part of CI.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
# Inputs that crash are kept as build-fuzz/artifacts/<target>-crash-*.
# KELVRA_FUZZ_BUILD_DIR moves the build folder.
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KELVRA_FUZZ_BUILD_DIR:-$root/build-fuzz}

"$root/scripts/install-deps.sh" --fuzz

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DKELVRA_FUZZ=ON -DKELVRA_SANITIZE=ON \
    -DKELVRA_BUILD_VIEWER=OFF -DKELVRA_BUILD_TESTS=OFF -DKELVRA_BUILD_BENCH=OFF
cmake --build "$build_dir" -j "$(nproc)" --target fuzz_loader fuzz_row_readers fuzz_settings

seeds=$build_dir/seeds
mkdir -p "$seeds/loader" "$seeds/settings" "$build_dir/corpus/loader" \
    "$build_dir/corpus/settings" "$build_dir/corpus/row_readers" "$build_dir/artifacts"
ln -sfn loader "$seeds/row_readers"  # the row readers start from the loader's dumps
cp "$root"/samples/*.sql "$seeds/loader/"
# Small dumps in both layouts, with the faults a malformed row can have.
printf "INSERT INTO \`EPS\` VALUES (1,7,'2017-08-30 12:00:00',0,1,81'25,3),(2,7,'2017-08-30 1',0,1,4,(3,7,'2017-08-30 12:00:02','a),(b',5);\n" \
    >"$seeds/loader/one_line.sql"
printf "INSERT INTO \`ADCS\` VALUES\r\n(1,7,'2017-08-30 12:00:00',0,1,'x''y',_binary 'z'),\r\n(2,7,'2017-08-30 12:00:01'5,0,1,\r\n(3,7,'open\r\n(4,7,'2017-08-30 12:00:03',0,1,2);\r\nUNLOCK TABLES;\r\n" \
    >"$seeds/loader/row_per_line.sql"
printf '# pictures\r\nIMAGE_PATH = /srv/shots/\r\nscreenshot = yes\r\n' >"$seeds/settings/crlf.ini"
printf 'IMAGE_PATH=/a=b/\nSCREENSHOT=\n #IMAGE_PATH=/x/\n\tSCREENSHOT = NO\n' >"$seeds/settings/lf.ini"
printf 'SCREENSHOT\rIMAGE_PATH=\r\r' >"$seeds/settings/cr.ini"

status=0
for target in loader row_readers settings; do
    echo "== fuzz_$target for ${seconds}s"
    (cd "$build_dir" && "fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -max_len=65536 \
        -artifact_prefix="$build_dir/artifacts/$target-" \
        "$build_dir/corpus/$target" "$seeds/$target") || status=1
done
if [[ $status -ne 0 ]]; then
    echo "fuzz.sh: a target found a fault; see $build_dir/artifacts/" >&2
fi
exit "$status"

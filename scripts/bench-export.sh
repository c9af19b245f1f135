#!/usr/bin/env bash
# Measures kelvra_export as a whole process against `cat` of the same file, in one run:
#  - the load and the CSV export of a one-line HighFreq dump of 100000 rows (about 57 MB),
#    over the CSV of the run before and into a new file: replacing a file costs the file
#    system the old file's blocks, and ext4 writes out the new file's before the rename;
#  - the load alone: the same with a --day that matches no row;
#  - the file system's share of replacing the CSV: mv of a new copy over it;
#  - the exporter's peak memory on dumps of 1000000 and 4000000 rows (about 570 MB and 2.3 GB);
#  - the same for gzip and zstd copies of the dumps (gzip and zstd at their default levels),
#    against `zcat FILE` and `zstdcat FILE` to /dev/null.
# Timings are medians of interleaved runs (hyperfine when installed: scripts/install-deps.sh
# --bench; else a loop of its own).
# Not a test. Needs a Release build (KELVRA_BUILD_DIR, default build/) with the targets
# kelvra_export and kelvra_make_bench_dump.
# Usage: scripts/bench-export.sh [RUNS]   (default 15)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${KELVRA_BUILD_DIR:-$root/build}
runs=${1:-15}
exporter=$build_dir/programs/kelvra_export
maker=$build_dir/bench/kelvra_make_bench_dump
for program in "$exporter" "$maker"; do
    [[ -x $program ]] || { echo "bench-export.sh: $program is not built" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvra_bench_export.XXXXXX")
trap 'rm -rf "$work"' EXIT
dump=$work/highfreq.sql
csv=$work/highfreq.csv
big=$work/big.sql
huge=$work/huge.sql
"$maker" "$dump" 100000
"$maker" "$big" 1000000
"$maker" "$huge" 4000000
gzip -k "$dump"
zstd -q -k "$dump"
gzip -k "$big"
zstd -q -k "$big"
cat "$dump" "$big" "$huge" "$dump.gz" "$dump.zst" >/dev/null # into the file cache, as for every run below
# The dumps written out now, so that the disk is not still busy with them in the timed runs
# (a CSV replaced then waits for it).
sync

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "dump: $(stat -c %s "$dump") bytes, 100000 rows; big dumps: $(stat -c %s "$big") and $(stat -c %s "$huge") bytes"

# The file system's share of replacing the CSV: `mv` of a new copy over a CSV whose blocks are
# allocated, as the exporter's rename finds the CSV of its run before.
"$exporter" --profile highfreq "$dump" >/dev/null
cp "$csv" "$work/full.csv"
printf 'cp %q %q && sync && cp %q %q\n' "$work/full.csv" "$csv" "$work/full.csv" "$work/copy.csv" \
    >"$work/prepare_mv.sh"

commands=(
    "cat $dump"
    "$exporter --profile highfreq $dump"
    "$exporter --profile highfreq $dump"
    "$exporter --profile highfreq --day 1999-01-01 $dump"
    "mv $work/copy.csv $csv"
    "zcat $dump.gz"
    "$exporter --profile highfreq $dump.gz"
    "$exporter --profile highfreq --day 1999-01-01 $dump.gz"
    "zstdcat $dump.zst"
    "$exporter --profile highfreq $dump.zst"
    "$exporter --profile highfreq --day 1999-01-01 $dump.zst"
)
# Before each timed run, untimed: the new-file runs find no CSV.
prepares=("true" "true" "rm -f $csv" "true" "bash $work/prepare_mv.sh" "true" "true" "true" "true"
    "true" "true")

if command -v hyperfine >/dev/null; then
    prepare_options=()
    for prepare in "${prepares[@]}"; do prepare_options+=(--prepare "$prepare"); done
    hyperfine -N --warmup 3 --runs "$runs" --style none --export-json "$work/times.json" \
        "${prepare_options[@]}" "${commands[@]}" >/dev/null 2>&1
    medians=$(python3 -c '
import json, sys
for result in json.load(open(sys.argv[1]))["results"]:
    print(result["median"])' "$work/times.json")
else
    # Interleaved runs, so that whatever else the machine does weighs on all alike.
    declare -A samples
    for ((run = 0; run < runs + 2; ++run)); do
        for index in "${!commands[@]}"; do
            ${prepares[$index]}
            start=$(date +%s%N)
            ${commands[$index]} >/dev/null 2>&1
            end=$(date +%s%N)
            ((run < 2)) || samples[$index]+="$(((end - start)))e-9 "
        done
    done
    medians=$(for index in "${!commands[@]}"; do
        python3 -c 'import statistics, sys; print(statistics.median(map(float, sys.argv[1:])))' \
            ${samples[$index]}
    done)
fi
python3 - "$runs" $medians <<'REPORT'
import sys
runs, medians = sys.argv[1], [float(m) for m in sys.argv[2:]]
rows = [("cat", None), ("load and CSV, over the last CSV", 6), ("load and CSV, into a new file", 6),
        ("load alone (--day matching no row)", 3), ("mv of a new copy over the CSV", None)]
print(f"{'whole process, median of ' + runs:<38} {'seconds':>8} {'x cat':>6}  goal")
for (label, limit), median in zip(rows, medians):
    ratio = median / medians[0]
    goal = "" if limit is None else f"within {limit} x cat: " + ("met" if ratio <= limit else "NOT met")
    print(f"{label:<38} {median:8.4f} {ratio:6.2f}  {goal}")
# What replacing the old CSV costs beyond writing a new one, for the exporter and for mv.
print(f"replacing the old CSV: exporter {medians[1] - medians[2]:.4f} s more than into a new file;"
      f" mv {medians[4]:.4f} s")
# Compressed copies, each against its own tool's unpacking; the goal is gzip's.
for first, tool, goal in ((5, "zcat", 1.3), (8, "zstdcat", None)):
    print(f"{tool + ' FILE >/dev/null':<38} {medians[first]:8.4f} {medians[first] / medians[0]:6.2f}")
    for offset, label, limit in ((1, "  load and CSV, over the last CSV", None),
                                 (2, "  load alone (--day matching no row)", goal)):
        ratio = medians[first + offset] / medians[first]
        goal = "" if limit is None else f"within {limit} x {tool}: " + (
            "met" if ratio <= limit else "NOT met")
        print(f"{label:<38} {medians[first + offset]:8.4f} {ratio:6.2f} x {tool}  {goal}")
REPORT

# Peak memory of the exporter on the big dumps (resident set, file pages included).
for rows_and_file in "1000000 $big" "4000000 $huge" "1000000 $big.gz" "1000000 $big.zst"; do
    read -r rows file <<<"$rows_and_file"
    /usr/bin/time -v "$exporter" --profile highfreq "$file" >/dev/null 2>"$work/time.txt" || true
    peak_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    peak_mb=$(python3 -c "import sys; print(f'{int(sys.argv[1]) * 1024 / 1e6:.1f}')" "$peak_kb")
    verdict=$(python3 -c "import sys; print('met' if float(sys.argv[1]) < 250 else 'NOT met')" "$peak_mb")
    echo "exporter peak memory, $rows-row dump $(basename "$file"): $peak_mb MB; goal under 250 MB: $verdict"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

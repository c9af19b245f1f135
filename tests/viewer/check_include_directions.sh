#!/usr/bin/env bash
# Checks that the viewer's folders include one another in one direction only: a file includes
# headers of its own folder and of folders of a lower rank, never of its rank or above, so that
# no folder reaches up (widgets/ into app/, say) and no two folders include each other. Every
# include of a viewer header names its folder. Prints the folder graph; exits 1 on any breach.
# Usage: check_include_directions.sh [VIEWER_DIR]
set -euo pipefail

viewer=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../viewer" && pwd)}

# The ranks, lowest first; the files at the top of viewer/ stand above every folder.
declare -A rank=(
    [look]=0 [platform]=0
    [widgets]=1
    [chart]=2 [dump_list]=2 [grid]=2
    [limits]=3 [load]=3
    [about]=4 [export]=4 [navigator]=4 [open]=4 [screenshot]=4
    [app]=5
    [.]=6
)

breaches=0
declare -A edges=()
while IFS= read -r file; do
    relative=${file#"$viewer"/}
    from=.
    [[ $relative == */* ]] && from=${relative%%/*}
    if [[ -z ${rank[$from]+set} ]]; then
        echo "BREACH: $relative lies in a folder without a rank"
        breaches=$((breaches + 1))
        continue
    fi
    while IFS= read -r header; do
        [[ $header == kelvra/* ]] && continue  # the telemetry core
        if [[ $header != */* ]]; then
            # A header at the top of viewer/ has no folder to name; any other must name its own.
            if [[ ! -e $viewer/$header && -n $(find "$viewer" -name "$header" -print -quit) ]]; then
                echo "BREACH: $relative includes \"$header\" without its folder"
                breaches=$((breaches + 1))
            fi
            continue
        fi
        to=${header%%/*}
        [[ -z ${rank[$to]+set} || ! -e $viewer/$header ]] && continue  # not a viewer header
        [[ $to == "$from" ]] && continue
        edges["$from $to"]=1
        if ((rank[$to] >= rank[$from])); then
            echo "BREACH: $relative ($from, rank ${rank[$from]}) includes $header ($to, rank ${rank[$to]})"
            breaches=$((breaches + 1))
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find "$viewer" -name '*.h' -o -name '*.cpp' | sort)

echo "Folder includes (from -> to):"
for edge in "${!edges[@]}"; do echo "  ${edge/ / -> }"; done | sort
# A second look, independent of the ranks: the graph has no cycle.
if ! loops=$(printf '%s\n' "${!edges[@]}" | tsort 2>&1 >/dev/null); then
    echo "$loops"
    breaches=$((breaches + 1))
fi
if ((breaches > 0)); then
    echo "$breaches breaches"
    exit 1
fi
echo "No folder includes one of its rank or above; the folder graph has no cycle."

#!/usr/bin/env bash
# Checks every #include "..." of src/ and tools/ against the layer order:
# a file may include its own layer and the layers before it, never one
# after it. Prints each violation and exits 1 when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."

# The layer of a path below src/ (or tools/), by its folder alone.
layer_of() {
    local path=$1
    case "$path" in
        base/*) echo 1 ;;
        platform/*) echo 2 ;;
        core/*) echo 3 ;;
        tags/*|files/*|process/*|cache/*) echo 4 ;;
        payload/*|instructions/*) echo 5 ;;
        jvm/*|runtime/*) echo 6 ;;
        launch/*) echo 7 ;;
        discovery/*) echo 8 ;;
        commands/*) echo 9 ;;
        shell/*) echo 10 ;;
        tools/twpack/*) echo 7 ;;  # the packer may use layers 1 to 7
        tools/stubcompact/*) echo 7 ;;  # a build tool on the packer's image code
        *) echo "" ;;
    esac
}

# Layers 4, 5 and 6 hold folders that are independent of each other.
independent() {
    local from=${1%%/*} to=${2%%/*}
    [ "$from" = "$to" ] && return 1
    case "$from:$to" in
        tags:files|tags:process|tags:cache|files:tags|files:process|files:cache) return 0 ;;
        process:tags|process:files|process:cache|cache:tags|cache:files|cache:process) return 0 ;;
        payload:instructions|instructions:payload) return 0 ;;
        jvm:runtime|runtime:jvm) return 0 ;;
    esac
    return 1
}

status=0
while IFS= read -r -d '' file; do
    relative=${file#src/}
    [ "${file#tools/}" != "$file" ] && relative=$file
    from=$(layer_of "$relative")
    [ -n "$from" ] || continue
    while IFS= read -r line; do
        number=${line%%:*}
        target=${line#*#include \"}
        target=${target%%\"*}
        # A packer file including its own folder's headers.
        [ "${file#tools/}" != "$file" ] && [ -f "${file%/*}/$target" ] && continue
        to=$(layer_of "$target")
        # A build tool including the packer's headers.
        if [ -z "$to" ] && [ "${file#tools/}" != "$file" ] && [ -f "tools/twpack/$target" ]; then
            to=7
        fi
        if [ -z "$to" ]; then
            echo "$file:$number: includes \"$target\", which is in no layer"
            status=1
        elif [ "$to" -gt "$from" ] || independent "$relative" "$target"; then
            echo "$file:$number: \"$target\" (layer $to) may not be included from layer $from"
            status=1
        fi
    done < <(grep -n '^#include "' "$file")
done < <(find ${LAYER_ROOTS:-src tools} \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ $status -eq 0 ]; then
    echo "layers: every include follows the layer order"
fi
exit $status

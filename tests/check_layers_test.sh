#!/usr/bin/env bash
# The layer check passes on the tree as it is and fails on an upward include
# planted in a copy of it, naming the file and line.
set -euo pipefail
source_dir=$1
python3 "$source_dir/tools/check_layers.py" "$source_dir"

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
(cd "$source_dir" && find . \( -name '*.h' -o -name '*.cpp' -o -name CMakeLists.txt \) \
  -not -path './build*' -not -path './.git/*' -print0 | xargs -0 cp --parents -t "$copy")
lines=$(wc -l < "$copy/records/console.h")
echo '#include "cli/listing.h"' >> "$copy/records/console.h"
if output=$(python3 "$source_dir/tools/check_layers.py" "$copy"); then
  echo "the planted include of cli/ in records/console.h was not caught"
  exit 1
fi
expected="records/console.h:$((lines + 1)): includes cli/, which stands above records/"
grep -qxF "$expected" <<<"$output" || { echo "expected '$expected' in:"; echo "$output"; exit 1; }
echo "the planted include was caught: $expected"

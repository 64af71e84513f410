#!/usr/bin/env bash
# The layer check passes on the tree as it is and fails on each upward include
# planted in a copy of it, naming the file and line.
set -euo pipefail
source_dir=$1
python3 "$source_dir/tools/check_layers.py" "$source_dir"

# plant FILE INCLUDE EXPECTED-FAULT: a fresh copy of the tree with INCLUDE
# appended to FILE must fail the check with EXPECTED-FAULT (the line is added).
plant() {
  local file=$1 include=$2 fault=$3 copy output lines expected
  copy=$(mktemp -d)
  (cd "$source_dir" && find . \( -name '*.h' -o -name '*.cpp' -o -name CMakeLists.txt \) \
    -not -path './build*' -not -path './.git/*' -print0 | xargs -0 cp --parents -t "$copy")
  lines=$(wc -l < "$copy/$file")
  echo "#include \"$include\"" >> "$copy/$file"
  if output=$(python3 "$source_dir/tools/check_layers.py" "$copy"); then
    rm -rf "$copy"
    echo "the planted include of $include in $file was not caught"
    exit 1
  fi
  rm -rf "$copy"
  expected="$file:$((lines + 1)): $fault"
  grep -qxF "$expected" <<<"$output" || { echo "expected '$expected' in:"; echo "$output"; exit 1; }
  echo "the planted include was caught: $expected"
}

plant records/console.h cli/listing.h "includes cli/, which stands above records/"
plant jedec/fuse_list.h compiler/design_state.h "includes compiler/, which stands above jedec/"
plant sim/fuse_faults.h compiler/design_state.h "includes compiler/, which stands beside sim/"
plant fuses/fuse_map.h design/design_text.h "includes design/, which stands above fuses/"

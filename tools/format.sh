#!/usr/bin/env bash
# clang-format, with the layout of .clang-format, on every C++ file of the
# repository (or on the files named after the option).
#
#   tools/format.sh                  rewrites the files in place
#   tools/format.sh --check          names each file that differs; fails if one does
#   tools/format.sh [--check] FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
check=false
if [[ ${1:-} == --check ]]; then check=true; shift; fi
if (($# > 0)); then files=("$@"); else mapfile -t files < <(git ls-files -- '*.cpp' '*.h'); fi

if ! $check; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc)" "$format" -i --style=file
  exit 0
fi
differ=0
for file in "${files[@]}"; do
  if ! "$format" --style=file "$file" | cmp -s - "$file"; then
    echo "$file: $("$format" --style=file "$file" | diff "$file" - | grep -c '^<') lines would change"
    differ=$((differ + 1))
  fi
done
if ((differ > 0)); then
  echo "format: $differ files differ from .clang-format (tools/format.sh rewrites them)"
  exit 1
fi
echo "format: every file as .clang-format lays it out"

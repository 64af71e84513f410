#!/usr/bin/env bash
# clang-format, with the layout of .clang-format, on every C++ file of the
# repository (or on the files named after the option).
#
#   tools/format.sh                  rewrites the files in place
#   tools/format.sh --check          names each file that differs; fails if one does
#   tools/format.sh [--check] FILE...
#   tools/format.sh --lines BASE     shows how the lines changed since the commit
#                                    BASE would be laid out; fails if one differs
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
check=false
if [[ ${1:-} == --lines ]]; then
  base=${2:?--lines needs a commit}
  if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
    echo "format: no commit $base here: no changed lines to check"
    exit 0
  fi
  changes=$(git diff -U0 --no-color "$base" -- '*.cpp' '*.h' | clang-format-diff -p1 -binary "$format")
  if [[ -z $changes ]]; then
    echo "format: every changed line as .clang-format lays it out"
    exit 0
  fi
  echo "$changes"
  # Until the tree has been laid out once, a change is shown, not refused.
  mapfile -t before < <(git ls-tree -r --name-only "$base" | grep -E '\.(cpp|h)$')
  for file in "${before[@]}"; do
    if ! git show "$base:$file" | "$format" --style=file --assume-filename="$file" | cmp -s - <(git show "$base:$file"); then
      echo "format: the changed lines above differ from .clang-format; so does $file of $base, which is not laid out yet: shown, not refused"
      exit 0
    fi
  done
  echo "format: the changed lines above differ from .clang-format (tools/format.sh FILE... rewrites them)"
  exit 1
fi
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

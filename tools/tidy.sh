#!/usr/bin/env bash
# clang-tidy, with the checks of .clang-tidy, on the C++ files that differ from
# BASE (a commit; default the one before HEAD), or on every C++ file with --all.
# A finding fails it. The flags come from build/compile_commands.json (another
# build directory with BUILD=DIR), which configuring with CMake writes; a header
# takes the flags of its nearest source file.
#
#   tools/tidy.sh            the files of the last commit
#   tools/tidy.sh main       what a branch changes against main, uncommitted work included
#   tools/tidy.sh --all      every file
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
tidy=${CLANG_TIDY:-clang-tidy}

if [[ ! -f $build/compile_commands.json ]]; then
  echo "tidy: $build/compile_commands.json is missing: configure first (cmake -S . -B $build)" >&2
  exit 2
fi

# The folders of the code: the layers (ZEDRAX_LAYERS in CMakeLists.txt) and
# what stands on them; others (the page's scripts, editors' files) hold no C++ of this build.
read -r -a folders <<<"$(sed -n 's/^set(ZEDRAX_LAYERS \(.*\))$/\1/p' CMakeLists.txt) programs tests fuzz bench"
patterns=()
for folder in "${folders[@]}"; do patterns+=("$folder/*.cpp" "$folder/*.h"); done

if [[ ${1:-} == --all ]]; then
  mapfile -t files < <(git ls-files -- "${patterns[@]}")
else
  base=${1:-HEAD~1}
  if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
    # A clone without the commit before (the first commit, a shallow clone): every file.
    echo "tidy: no commit $base here: checking every file"
    mapfile -t files < <(git ls-files -- "${patterns[@]}")
  else
    mapfile -t files < <(git diff --name-only --diff-filter=d "$base" -- "${patterns[@]}")
  fi
fi
# A source file that this build does not compile (the Windows platform file,
# the WebAssembly entry, the fuzz entries) has flags of another build: left out.
# A header is checked on its own, with the flags of its nearest source file.
mapfile -t files < <(printf '%s\n' "${files[@]}" | python3 -c '
import json, os, sys
compiled = {os.path.realpath(e["file"]) for e in json.load(open(sys.argv[1]))}
for name in sys.stdin.read().split():
    if name.endswith(".h") or os.path.realpath(name) in compiled:
        print(name)
    else:
        print("tidy: " + name + " is not compiled by this build: left out", file=sys.stderr)
' "$build/compile_commands.json")
echo "tidy: ${#files[@]} files"
if ((${#files[@]} == 0)); then
  echo "tidy: no C++ file to check"
  exit 0
fi

# One clang-tidy a file, as many at once as there are cores. A header is
# checked on its own (so a header must be whole by itself), and only there: the
# files that include it do not report it again. The release build's GCC-only
# LTO flag means nothing to clang, and its -Wconversion is GCC's, without the
# sign conversions that clang's takes in.
printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "$(nproc)" "$tidy" -p "$build" --quiet --header-filter='^$' \
    --extra-arg=-Wno-ignored-optimization-argument --extra-arg=-Wno-sign-conversion \
    2> >(grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing' >&2) ||
  { echo "tidy: findings above (the checks and why some are left out: .clang-tidy)"; exit 1; }
echo "tidy: clean"

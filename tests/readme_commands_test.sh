#!/usr/bin/env bash
# The README's two commands for a newcomer stay what they claim to be:
#   readme_commands_test.sh SOURCE_DIR ZEDRAX40
# the test command is the one .ci/run runs, each begins by installing what it
# needs, the main job builds every program it runs (it builds only its --target
# programs) and leaves the shell where it started, and the sample session
# shows the load summary that the program prints. Then both commands run in
# order in one shell, as a newcomer runs them, in a copy of the source tree with
# a build directory of its own: the main job whole, the test command up to its
# configure step (its full build and ctest are what runs this test). Their
# apt-get part is left out when not root or when every package is installed.
set -euo pipefail
source_dir=$1
zedrax40=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

# The first command line of the code block after the paragraph that begins PARAGRAPH.
command_after() {
  awk -v start="$1" 'index($0, start) == 1 { found = 1 } found && /^```$/ { block = !block; next } found && block { print; exit }' \
    "$source_dir/README.md"
}

main_job=$(command_after "In a clone of this repository, the main job")
test_command=$(command_after "Build and run every test")
[ -n "$main_job" ] || fail "the README has no main job"
[ -n "$test_command" ] || fail "the README has no test command"

grep -qF "$test_command" "$source_dir/.ci/run" || fail ".ci/run does not run the README's test command: $test_command"

install='S=$([ "$(id -u)" = 0 ] || echo sudo); $S apt-get update && $S apt-get install -y '
for command in "$main_job" "$test_command"; do
  [[ "$command" == "$install"* ]] || fail "a command does not begin with the install of what it needs: $command"
done
[[ "$main_job" == *"( cd examples && "*" )"* && "$main_job" != *"&& cd "* ]] ||
  fail "the main job does not leave the shell where it started: $main_job"

# The session's load summary as the program prints it for the design the README names.
summary=$(grep -m1 '^VQL DESIGN FILE READ' "$source_dir/README.md")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_dir/examples/COUNT8.PLD" "$work/count8.pld"
printed=$(cd "$work" && printf 'count8.pld\ncount8.lst\nj\nq\nN\n' | "$zedrax40" | tr -d '\r' | grep -m1 '^VQL DESIGN FILE READ')
[ "$summary" = "$printed" ] || fail "the README's session shows '$summary', the program prints '$printed'"

targets=$(sed -n 's/.*--target \([^&]*[^ &]\) *&&.*/\1/p' <<<"$main_job")
[ -n "$targets" ] || fail "the main job builds no --target: $main_job"
for program in $(grep -o '\.\./build/[a-z0-9_]*' <<<"$main_job" | sed 's|.*/||' | sort -u); do
  [[ " $targets " == *" $program "* ]] || fail "the main job runs $program but builds only: $targets"
done
echo "the main job builds $targets and runs only those; the test command is .ci/run's"

# The command without its install part when that cannot or need not run.
without_install() {
  local command=$1 rest packages installed
  rest=${command#"$install"}
  packages=${rest%% && *}
  installed=$(dpkg-query -W -f='${db:Status-Status}\n' $packages 2>/dev/null | grep -c '^installed$' || true)
  if [ "$(id -u)" = 0 ] && [ "$installed" -ne "$(wc -w <<<"$packages")" ]; then
    echo "$command"
    return
  fi
  echo "$([ "$(id -u)" = 0 ] && echo "every package is installed" || echo "not root"): leaving out apt-get install $packages" >&2
  echo "${rest#"$packages && "}"
}

copy=$work/clone
mkdir "$copy"
(cd "$source_dir" && tar --exclude-vcs --exclude='./build*' --exclude='./examples/*.LST' --exclude='./examples/*.jed' \
  --exclude='./examples/*.JED' -cf - .) | tar -xf - -C "$copy"
[ ! -e "$copy/examples/DEMO.LST" ] && [ ! -e "$copy/examples/DEMO.jed" ] || fail "the copy already holds the main job's outputs"

main_run=$(without_install "$main_job")
setup_run=$(without_install "$test_command")
setup_run=${setup_run%% && cmake --build *}
[[ "$setup_run" == *"cmake -S . -B build" ]] || fail "the test command's set-up does not end in its configure step: $setup_run"

session=$work/session.sh
printf 'cd %q\n%s\npwd >%q\n%s\n' "$copy" "$main_run" "$work/after_main" "$setup_run" >"$session"
bash -e "$session" </dev/null >"$work/session.log" 2>&1 || { tail -30 "$work/session.log" >&2; fail "the README's commands failed in one shell"; }
[ "$(cat "$work/after_main")" = "$copy" ] || fail "the main job left the shell in $(cat "$work/after_main"), not $copy"
[ -s "$copy/examples/DEMO.LST" ] || fail "the main job left no examples/DEMO.LST"
grep -q '^QF' "$copy/examples/DEMO.jed" || fail "the main job left no standard JEDEC file examples/DEMO.jed"
grep -q 'Wrote examples/DEMO.LST' "$work/session.log" || fail "the main job did not say what it wrote"
[ -f "$copy/build/CMakeCache.txt" ] || fail "the test command's set-up configured no build"
echo "the main job and the test command's set-up ran in one shell in a copy"

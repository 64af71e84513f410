#!/usr/bin/env bash
# The README's two commands for a newcomer stay what they claim to be:
#   readme_commands_test.sh SOURCE_DIR ZEDRAX40
# the test command is the one .ci/run runs, each begins by installing what it
# needs, the main job builds every program it runs (it builds only its --target
# programs) and leaves the shell where it started, and the sample session
# shows the load summary that the program prints.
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

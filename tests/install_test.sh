#!/usr/bin/env bash
# Checks what `cmake --install` and cpack deliver, from a build tree:
#   install_test.sh BUILD_DIR SOURCE_DIR CHECK
# CHECK is one of
#   pages       every manual page is installed, gzipped reproducibly, and
#               renders without a warning;
#   run         the installed programs compile every installed example, the
#               interactive one of its device and `zedrax build`;
#   links       every relative link of the installed README and guide resolves
#               in the installed tree;
#   makefile    the installed examples' Makefile builds them with the installed
#               zedrax, and stops on a design with an error;
#   completion  the installed bash completion offers the installed zedrax's
#               subcommands, options and files;
#   editors     the installed Vim and VS Code files read a sample design right
#               (tests/editors/syntax_test.py);
#   package     the Debian package and the tar archive hold the expected files,
#               the Debian package its control fields, its copyright file the
#               licence, its programs hardened and stripped.
set -euo pipefail

build=$1 source=$2 check=$3
programs=(zedrax40 zedrax84 zedrax)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# A check whose tool is missing skips (exit 77, which CTest reports as skipped).
need() { command -v "$1" >/dev/null || { echo "SKIP: $1 ($2) is not installed"; exit 77; }; }

install_into() {
  cmake --install "$build" --prefix "$1" >/dev/null || fail "cmake --install into $1"
}

# The device a design is written for, from the part type in columns 4-8 of its first line.
part_type() { head -c 8 "$1" | tail -c 5; }

# A gzip file made with -n9: no file name (flag bit 3 of byte 3 clear), no
# time stamp (bytes 4-7 zero), maximum compression (byte 8 is 2).
check_reproducible_gzip() {
  local header
  header=$(od -An -tx1 -N10 "$1" | tr -d ' \n')
  [ "${header:0:6}" = 1f8b08 ] || fail "$1 is not a gzip file"
  (( (0x${header:6:2} & 0x08) == 0 )) || fail "$1 holds a file name in its gzip header"
  [ "${header:8:8}" = 00000000 ] || fail "$1 holds a time stamp in its gzip header"
  [ "${header:16:2}" = 02 ] || fail "$1 is not compressed at the highest level"
}

check_pages() {
  need groff "Debian package groff-base"
  install_into "$tmp/usr"
  local pages=("$source"/docs/*.1)
  [ -e "${pages[0]}" ] || fail "no manual pages in docs/"
  # The pages unpacked into a tree of their own, where ".so man1/..." resolves.
  mkdir -p "$tmp/man/man1"
  for page in "${pages[@]}"; do
    local name=man1/$(basename "$page")
    [ -f "$tmp/usr/share/man/$name.gz" ] || fail "$name.gz is not installed"
    check_reproducible_gzip "$tmp/usr/share/man/$name.gz"
    gzip -dc "$tmp/usr/share/man/$name.gz" >"$tmp/man/$name"
    cmp -s "$tmp/man/$name" "$page" || fail "$name.gz does not hold docs/$(basename "$page")"
  done
  cd "$tmp/man"
  for page in "${pages[@]}"; do
    local name=man1/$(basename "$page")
    groff -man -ww -z "$name" 2>"$tmp/warnings" || fail "groff failed on $name"
    if [ -s "$tmp/warnings" ]; then
      cat "$tmp/warnings" >&2
      fail "$name renders with warnings"
    fi
  done
}

# Every installed example through the installed interactive program of its
# device and through the installed `zedrax build`.
check_run() {
  local prefix=$tmp/usr
  install_into "$prefix"
  local work=$tmp/work
  cp -r "$prefix/share/doc/zedrax/examples" "$work"
  cd "$work"
  local designs=(*.PLD)
  [ -e "${designs[0]}" ] || fail "no example designs installed"
  for design in "${designs[@]}"; do
    local program fuses
    case $(part_type "$design") in
      57K09) program=zedrax40 fuses=8466 ;;
      93K41) program=zedrax84 fuses=33312 ;;
      *) fail "$design names neither device" ;;
    esac
    local listing=${design%.PLD}.LST
    printf '%s\n%s\nJ\nQ\nN\n' "$design" "$listing" | "$prefix/bin/$program" >"$tmp/screen" ||
      fail "installed $program on $design"
    [ -s "$listing" ] || fail "installed $program wrote no $listing"
    [ $(( $(stat -c %s "$listing") % 128 )) -eq 0 ] || fail "$listing is not padded to 128-byte blocks"
    grep -aq 'G[01]\*F0\*' "$listing" || fail "$listing holds no JEDEC security field"

    local jed=${design%.PLD}.jed
    "$prefix/bin/zedrax" build "$design" || fail "installed zedrax build $design"
    [ "$(head -c 1 "$jed" | od -An -tx1 | tr -d ' ')" = 02 ] || fail "$jed does not start with STX"
    grep -aq "QF$fuses\*" "$jed" || fail "$jed does not declare $fuses fuses"
    local expected=expected/${design%.PLD}/standard.jed
    [ ! -f "$expected" ] || cmp -s "$jed" "$expected" || fail "$jed differs from the installed $expected"
  done
}

# Paths, relative to the install prefix, that every package must hold.
expected_files() {
  for p in "${programs[@]}"; do echo "bin/$p"; done
  for page in "$source"/docs/*.1; do echo "share/man/man1/$(basename "$page").gz"; done
  echo share/doc/zedrax/README.md
  echo share/doc/zedrax/copyright
  echo share/doc/zedrax/changelog.gz
  echo share/doc/zedrax/docs/language.md
  for design in "$source"/examples/*.PLD; do echo "share/doc/zedrax/examples/$(basename "$design")"; done
  echo share/doc/zedrax/examples/Makefile
  for verilog in "$source"/examples/verilog/*.v; do echo "share/doc/zedrax/examples/verilog/$(basename "$verilog")"; done
  echo share/vim/vimfiles/syntax/zedrax.vim
  echo share/vim/vimfiles/ftdetect/zedrax.vim
  echo share/bash-completion/completions/zedrax
  echo share/zedrax/vscode/package.json
  echo share/zedrax/vscode/language-configuration.json
  echo share/zedrax/vscode/syntaxes/zedrax.tmLanguage.json
  echo share/zedrax/vscode/README.md
  echo share/zedrax/vscode/LICENSE
}

# A listing of package contents (one path per line, relative to the prefix)
# holds every expected file and nothing outside the programs, pages, docs and
# the editor and shell files.
check_listing() {
  local what=$1 listing=$2
  while read -r file; do
    grep -qxF "$file" "$listing" || fail "$what lacks $file"
  done < <(expected_files)
  local stray
  stray=$(grep -v -e '^bin/' -e '^share/man/man1/' -e '^share/doc/zedrax/' -e '^share/zedrax/vscode/' \
      -e '^share/vim/vimfiles/syntax/' -e '^share/vim/vimfiles/ftdetect/' -e '^share/bash-completion/completions/' "$listing" |
    grep -v -x -e bin -e share -e share/man -e share/man/man1 -e share/doc -e share/doc/zedrax \
      -e share/zedrax -e share/zedrax/vscode -e share/vim -e share/vim/vimfiles -e share/vim/vimfiles/syntax \
      -e share/vim/vimfiles/ftdetect -e share/bash-completion -e share/bash-completion/completions || true)
  [ -z "$stray" ] || fail "$what holds unexpected files: $stray"
  # Beside the designs, their answers and their Makefile, examples/ holds only
  # the expected outputs and the Verilog designs.
  stray=$(grep '^share/doc/zedrax/examples/[^/]*$' "$listing" |
    grep -v -e '\.PLD$' -e '\.answers$' -e '/Makefile$' -e '/expected$' -e '/verilog$' || true)
  [ -z "$stray" ] || fail "$what holds files that runs leave in examples/: $stray"
}

# The programs of an unpacked package: bound at start-up with read-only
# relocations, stack protectors and checked buffer calls in, symbols and the
# compilers' notes out.
check_hardened() {
  local dir=$1
  for p in "${programs[@]}"; do
    local elf=$dir/usr/bin/$p dynamic segments symbols sections
    dynamic=$(readelf -d "$elf") segments=$(readelf -lW "$elf")
    symbols=$(readelf -sW --dyn-syms "$elf") sections=$(readelf -SW "$elf")
    grep -q 'BIND_NOW' <<<"$dynamic" || fail "$p is not linked with -z now"
    grep -q 'GNU_RELRO' <<<"$segments" || fail "$p is not linked with -z relro"
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$p has no stack protector"
    ! grep -q -e ' \.symtab ' -e ' \.comment ' <<<"$sections" || fail "$p is not stripped of its symbols and .comment"
    # zedrax's command line takes its texts through snprintf and std::string,
    # whose buffer calls _FORTIFY_SOURCE turns into their checked versions.
    # No grep -q here: a reader that stops at the first match can end the
    # writer by SIGPIPE, which pipefail counts as a failure.
    [ "$p" != zedrax ] || grep -v __stack_chk_fail <<<"$symbols" | grep '__[a-z0-9_]*_chk' >/dev/null ||
      fail "zedrax calls no checked buffer function: not built with _FORTIFY_SOURCE"
  done
}

# The copyright file: Debian's machine-readable format, the holder and the
# licence text of LICENSE.
check_copyright() {
  local copyright=$1
  head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "the copyright file is not in Debian's machine-readable format"
  local holder
  holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
  grep -qxF "Copyright: $holder" "$copyright" || fail "the copyright file does not name '$holder'"
  # The paragraph that begins "License: Expat", its lines unindented and " ."
  # made empty, is LICENSE from its permission notice on.
  awk 'start && /^License: Expat$/ { on = 1 } { start = ($0 == "") } on && NR > 1 && /^( |$)/ { if ($0 == "") exit; print ($0 == " ." ? "" : substr($0, 2)) }' \
    "$copyright" >"$tmp/licence"
  sed -n '/^Permission/,$p' "$source/LICENSE" >"$tmp/notice"
  cmp -s "$tmp/licence" "$tmp/notice" || { diff "$tmp/notice" "$tmp/licence" >&2; fail "the copyright file's licence is not LICENSE's"; }
}

# Every relative link of the installed README and language guide names a file
# or folder of the installed tree.
check_links() {
  install_into "$tmp/usr"
  local doc=$tmp/usr/share/doc/zedrax checked=0
  for page in "$doc/README.md" "$doc/docs/language.md"; do
    while read -r target; do
      target=${target%%#*}
      [ -n "$target" ] || continue
      [ -e "$(dirname "$page")/$target" ] || fail "${page#"$doc/"} links to $target, which is not installed"
      checked=$((checked + 1))
    done < <(grep -o '](\([^)]*\))' "$page" | sed -e 's/^](//' -e 's/)$//' | grep -v -e '^[a-z]*:' -e '^#' || true)
  done
  [ "$checked" -gt 0 ] || fail "no relative links found: the check reads no link"
  echo "$checked links resolve"
}

# The installed Makefile builds every installed example into the standard file
# that the tests expect of it, builds nothing on a second run, and stops on a
# design with an error without writing its JEDEC file; make check passes on
# every example.
check_makefile() {
  need make "Debian package make"
  install_into "$tmp/usr"
  local work=$tmp/work zedrax=$tmp/usr/bin/zedrax
  cp -r "$tmp/usr/share/doc/zedrax/examples" "$work"
  make -s -C "$work" ZEDRAX="$zedrax" >"$tmp/make.log" 2>&1 || { cat "$tmp/make.log" >&2; fail "make of the examples"; }
  for design in "$work"/*.PLD; do
    local name
    name=$(basename "$design" .PLD)
    [ -f "$work/$name.jed" ] || fail "make wrote no $name.jed"
    local expected=$work/expected/$name/standard.jed
    [ ! -f "$expected" ] || cmp -s "$work/$name.jed" "$expected" || fail "make's $name.jed differs from $expected"
  done
  make -q -C "$work" ZEDRAX="$zedrax" || fail "a second make would build again"
  make -s -C "$work" ZEDRAX="$zedrax" check >"$tmp/make.log" 2>&1 || { cat "$tmp/make.log" >&2; fail "make check of the examples"; }

  # A lower-case design whose equation names no pin.
  sed 's/^Q0 := \/CLR/Q0 := \/CLR * NOPIN/' "$work/DEMO.PLD" >"$work/broken.pld"
  grep -q NOPIN "$work/broken.pld" || fail "the broken design was not made"
  if make -s -C "$work" ZEDRAX="$zedrax" broken.jed >"$tmp/make.log" 2>&1; then
    fail "make of a design with an error succeeded"
  fi
  grep -q 'broken.pld:[0-9]*:.*error' "$tmp/make.log" || { cat "$tmp/make.log" >&2; fail "make showed no error of broken.pld"; }
  [ ! -e "$work/broken.jed" ] || fail "a design with an error left broken.jed"
}

# The words the installed completion offers for a command line whose last
# word is being completed, in the working directory: "offers WORD..."
offers() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _zedrax; printf "%s\n" "${COMPREPLY[@]}"' \
    offers "$tmp/usr/share/bash-completion/completions/zedrax" "$@" | sort | tr '\n' ' '
}

check_completion() {
  install_into "$tmp/usr"
  export PATH="$tmp/usr/bin:$PATH"
  mkdir "$tmp/work" "$tmp/work/sub"
  cd "$tmp/work"
  touch A.PLD b.pld c.jed D.JED e.LST f.txt g.svg h.v i.vcd
  local cases=(
    # what is typed                  what must be offered, sorted
    "zedrax b"                       "build"
    "zedrax build --li"              "--listing"
    "zedrax check --w"               "--werror"
    "zedrax build -d ''"             "40 84"
    "zedrax build ''"                "A.PLD b.pld sub"
    "zedrax build -q ''"             "A.PLD b.pld sub"
    "zedrax check A.PLD ''"          "A.PLD b.pld sub"
    "zedrax build -o ''"             "D.JED c.jed sub"
    "zedrax build --svg ''"          "g.svg sub"
    "zedrax view ''"                 "D.JED c.jed e.LST sub"
    "zedrax view --design ''"        "A.PLD b.pld sub"
    "zedrax build --listing ''"      "A.PLD D.JED b.pld c.jed e.LST f.txt g.svg h.v i.vcd sub"
    "zedrax build --verilog ''"      "h.v sub"
    "zedrax sim --vcd ''"            "i.vcd sub"
    "zedrax equiv A.PLD ''"          "A.PLD D.JED b.pld c.jed e.LST sub"
    "zedrax sim ''"                  "A.PLD b.pld sub"
    "zedrax sim --jedec ''"          "D.JED c.jed sub"
    "zedrax sim --vectors ''"        "A.PLD D.JED b.pld c.jed e.LST f.txt g.svg h.v i.vcd sub"
    "zedrax vectors ''"              "A.PLD b.pld sub"
    "zedrax vectors -o ''"           "A.PLD D.JED b.pld c.jed e.LST f.txt g.svg h.v i.vcd sub"
    "zedrax convert ''"              "D.JED c.jed e.LST sub"
    "zedrax convert -o ''"           "D.JED c.jed sub"
    "zedrax --v"                     "--version"
  )
  local i
  for ((i = 0; i < ${#cases[@]}; i += 2)); do
    local got
    eval "got=\$(offers ${cases[i]})"
    [ "$got" = "${cases[i + 1]} " ] || fail "'${cases[i]}' offers '$got', expected '${cases[i + 1]}'"
  done
  # Every subcommand of the installed program, and no other word.
  local subcommands
  subcommands=$(zedrax --help | awk '/ommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }' | sort | tr '\n' ' ')
  for sub in build check view; do
    [[ " $subcommands" == *" $sub "* ]] || fail "zedrax --help lists '$subcommands', without $sub"
  done
  [ "$(offers zedrax '')" = "$subcommands" ] || fail "'zedrax ' offers '$(offers zedrax '')', expected '$subcommands'"
}

check_editors() {
  need python3 "Debian package python3"
  install_into "$tmp/usr"
  local test=$source/tests/editors/syntax_test.py
  python3 "$test" textmate "$tmp/usr/share/zedrax/vscode"
  python3 "$test" matcher "$tmp/usr/share/zedrax/vscode" "$tmp/usr/bin/zedrax"
  python3 "$test" vim "$tmp/usr/share/vim/vimfiles"
  # The extension is shipped on its own too, so it carries the project's licence.
  cmp -s "$tmp/usr/share/zedrax/vscode/LICENSE" "$source/LICENSE" ||
    fail "the VS Code extension's LICENSE is not the project's"
  [ -s "$tmp/usr/share/zedrax/vscode/README.md" ] || fail "the VS Code extension has no README.md"
}

check_package() {
  need dpkg-shlibdeps "Debian package dpkg-dev"
  cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log" >&2; fail "cpack"; }
  local deb tgz
  deb=$(echo "$tmp"/out/zedrax_*.deb) tgz=$(echo "$tmp"/out/zedrax-*.tar.gz)
  [ -f "$deb" ] || fail "cpack made no Debian package"
  [ -f "$tgz" ] || fail "cpack made no tar archive"

  # dpkg-deb -c prints "perms owner size date time ./usr/PATH"; keep the path below /usr.
  dpkg-deb -c "$deb" | awk '{print $6}' | sed -e 's|^\./usr/||' -e 's|/$||' | grep -v -x -e '' -e './usr' >"$tmp/deb.list"
  check_listing "the Debian package" "$tmp/deb.list"
  for field in Package Version Maintainer Description; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the Debian package has no $field field"
  done
  # The version and the maintainer are stated once in CMakeLists.txt and
  # cmake/packaging.cmake and once in the changelog and the VS Code extension.
  local version
  version=$(dpkg-deb -f "$deb" Version)
  [ "$(dpkg-parsechangelog -l "$source/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's last entry is not for version $version"
  [ "$(dpkg-parsechangelog -l "$source/changelog" -S Maintainer)" = "$(dpkg-deb -f "$deb" Maintainer)" ] ||
    fail "the changelog's last entry is not signed by the package's maintainer"
  grep -q "^  \"version\": \"$version\",$" "$source/editors/vscode/package.json" ||
    fail "the VS Code extension is not at version $version"
  dpkg-deb -x "$deb" "$tmp/deb"
  check_copyright "$tmp/deb/usr/share/doc/zedrax/copyright"
  gzip -dc "$tmp/deb/usr/share/doc/zedrax/changelog.gz" | cmp -s - "$source/changelog" ||
    fail "changelog.gz does not hold the changelog"
  check_reproducible_gzip "$tmp/deb/usr/share/doc/zedrax/changelog.gz"
  # Only a Release build is hardened (the sanitizer build is a Debug one).
  [ "${ZEDRAX_HARDENED:-}" != ON ] || check_hardened "$tmp/deb"
  # Dependencies come from dpkg-shlibdeps; the C library is always linked shared.
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  [[ $depends == *"libc6 (>="* ]] || fail "Depends is '$depends'"

  tar -tzf "$tgz" | sed -e 's|^[^/]*/||' -e 's|/$||' | grep -v -x '' >"$tmp/tgz.list"
  check_listing "the tar archive" "$tmp/tgz.list"
}

case $check in
  pages) check_pages ;;
  run) check_run ;;
  links) check_links ;;
  makefile) check_makefile ;;
  completion) check_completion ;;
  editors) check_editors ;;
  package) check_package ;;
  *) fail "unknown check $check" ;;
esac

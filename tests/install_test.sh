#!/usr/bin/env bash
# Checks what `cmake --install` and cpack deliver, from a build tree:
#   install_test.sh BUILD_DIR SOURCE_DIR CHECK
# CHECK is one of
#   pages    every manual page is installed and renders without a warning;
#   run      the installed programs compile every installed example, the
#            interactive one of its device and `zedrax build`;
#   package  the Debian package and the tar archive hold the expected files
#            and the Debian package its control fields.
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

check_pages() {
  need groff "Debian package groff-base"
  install_into "$tmp/usr"
  local pages=("$source"/docs/*.1)
  [ -e "${pages[0]}" ] || fail "no manual pages in docs/"
  cd "$tmp/usr/share/man"
  for page in "${pages[@]}"; do
    local name=man1/$(basename "$page")
    [ -f "$name" ] || fail "$name is not installed"
    # Run from the top of the page hierarchy, where ".so man1/..." resolves.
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
  for page in "$source"/docs/*.1; do echo "share/man/man1/$(basename "$page")"; done
  echo share/doc/zedrax/README.md
  echo share/doc/zedrax/docs/language.md
  for design in "$source"/examples/*.PLD; do echo "share/doc/zedrax/examples/$(basename "$design")"; done
}

# A listing of package contents (one path per line, relative to the prefix)
# holds every expected file and nothing outside the programs, pages and docs.
check_listing() {
  local what=$1 listing=$2
  while read -r file; do
    grep -qxF "$file" "$listing" || fail "$what lacks $file"
  done < <(expected_files)
  local stray
  stray=$(grep -v -e '^bin/' -e '^share/man/man1/' -e '^share/doc/zedrax/' "$listing" | grep -v -x -e bin -e share -e share/man -e share/man/man1 -e share/doc -e share/doc/zedrax || true)
  [ -z "$stray" ] || fail "$what holds unexpected files: $stray"
  # Beside the designs and their answers, examples/ holds only the expected outputs.
  stray=$(grep '^share/doc/zedrax/examples/[^/]*$' "$listing" | grep -v -e '\.PLD$' -e '\.answers$' -e '/expected$' || true)
  [ -z "$stray" ] || fail "$what holds files that runs leave in examples/: $stray"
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
  package) check_package ;;
  *) fail "unknown check $check" ;;
esac

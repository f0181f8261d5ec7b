#!/usr/bin/env bash
# The toolchain as a user gets it: installed from the build folder
# N64CART_BUILD into a fresh prefix, projects of their own built against it
# from folders outside the source tree. The first argument names the check.
set -euo pipefail
check=$1
build=$N64CART_BUILD
source=$N64CART_SOURCE
tmp=$(mktemp -d "${TMPDIR:-/tmp}/n64cart-$check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
quiet() { "$@" >"$tmp/log" 2>&1 || { local status=$?; cat "$tmp/log"; fail "$* exited with status $status"; }; }
stamp() { stat -c %.9Y "$1"; }
same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }

install_into() {
  quiet "$CMAKE" --install "$build" --prefix "$1"
}

# The image as the README builds one: each tool run by hand in the project's
# folder (the C source is the MAIN object), the objects in $tmp/hand.
hand_link() {
  local dir=$1 out=$2 csrc=$3 asm=$4
  rm -rf "$tmp/hand" && mkdir "$tmp/hand"
  (cd "$dir" && quiet "$build/bin/karvel" "$csrc" "$tmp/hand/MAIN.OBJ" &&
    quiet "$build/bin/mixor" "$asm" "$tmp/hand/SUB.OBJ")
  (cd "$tmp/hand" && quiet "$build/bin/vantor" MAIN.OBJ SUB.OBJ && quiet "$build/bin/sumtik" MAIN.V64)
  mv "$tmp/hand/MAIN.V64" "$out"
}

# Runs a build step and tells whether it remade the image: rebuilt or kept.
remade() {
  local image=$1; shift
  local before; before=$(stamp "$image")
  quiet "$@"
  [ "$(stamp "$image")" != "$before" ] && echo rebuilt || echo kept
}
expect() { [ "$2" = "$3" ] || fail "$1: image $2, expected $3"; }

# True where the installed n64run can run images (the core is there).
can_run_images() { [ -x "$build/bin/n64run" ] && "$build/bin/n64run" --check >/dev/null 2>&1; }
# The address the map gives a name, as n64run prints it.
map_address() { awk -v n="$2" '$3 == n && $2 ~ /^[TDA]$/ { print "0x" $1; exit }' "$1"; }

# The rebuild rules every way of building shares: nothing for an unrelated
# file, the image for a source, and for a file the assembler includes with
# .FILE (whose new bytes reach the image).
check_rebuilds() {
  local image=$1 csrc=$2 data=$3; shift 3
  expect "nothing changed" "$(remade "$image" "$@")" kept
  touch "$(dirname "$csrc")/notes.txt"
  expect "unrelated file" "$(remade "$image" "$@")" kept
  touch "$csrc"
  expect "source touched" "$(remade "$image" "$@")" rebuilt
  cp "$image" "$tmp/before.V64"
  printf '\377\377\377\377' | dd of="$data" conv=notrunc status=none
  expect ".FILE input changed" "$(remade "$image" "$@")" rebuilt
  cmp -s "$image" "$tmp/before.V64" && fail "the changed .FILE input did not reach the image"
  return 0
}

# A man page holds its program's --help text whole: each usage line as a
# line of the synopsis, every line after them, as written, as the
# description; and roff reads it without a warning.
check_man_page() {
  local page=$1 tool=$2 name; name=$(basename "$2")
  [ -f "$page" ] || fail "no man page for $name"
  "$tool" --help >"$tmp/help"
  awk -v n="$name" 'u && ($0 ~ "^Usage: " n "( |$)" || $0 ~ "^ +" n "( |$)") { next } { u = 0; print }' u=1 \
    "$tmp/help" >"$tmp/described"
  sed -n '/^\.nf$/,/^\.fi$/p' "$page" | sed -e '1d;$d' -e 's/\\-/-/g' -e 's/\\e/\\/g' -e 's/^\\&//' >"$tmp/shown"
  cmp -s "$tmp/described" "$tmp/shown" || { diff "$tmp/described" "$tmp/shown"; fail "the man page of $name is not its --help text"; }
  local usages; usages=$(awk -v n="$name" '$0 ~ "^Usage: " n "( |$)" || (u && $0 ~ "^ +" n "( |$)") { u = 1; c++; next } { u = 0 } END { print c }' "$tmp/help")
  [ "$(grep -c "^\.B $name\$" "$page")" = "$usages" ] || fail "the man page of $name has not its $usages usage lines"
  if command -v groff >/dev/null; then
    [ -z "$(groff -man -Tutf8 -ww "$page" 2>&1 >/dev/null)" ] || fail "groff warns about the man page of $name"
  fi
}

case $check in
install)
  install_into "$tmp/p"
  for f in bin/mixor bin/karvel bin/vantor bin/sumtik bin/START.V64 \
           lib/cmake/N64Cart/N64CartConfig.cmake lib/cmake/N64Cart/N64CartConfigVersion.cmake \
           share/n64cart/n64cart.mk share/doc/n64cart/projects.md share/doc/n64cart/assembler.md; do
    [ -f "$tmp/p/$f" ] || fail "$f is not installed"
  done
  for tool in "$build"/bin/*; do
    [ "$(basename "$tool")" = START.V64 ] && continue
    [ -x "$tmp/p/bin/$(basename "$tool")" ] || fail "$(basename "$tool") is not installed"
    check_man_page "$tmp/p/share/man/man1/$(basename "$tool").1" "$tmp/p/bin/$(basename "$tool")"
  done
  same "$tmp/p/bin/START.V64" "$build/bin/START.V64"
  # The installed vantor reads the START.V64 beside it, run through PATH and
  # through a symlink from other folders: mark the installed copy to tell.
  printf 'MARK' | dd of="$tmp/p/bin/START.V64" bs=1 seek=32 conv=notrunc status=none
  mkdir "$tmp/work" "$tmp/links"
  ln -s "$tmp/p/bin/vantor" "$tmp/links/vantor"
  printf ' .MAIN\n PROC main\n NOP\n' >"$tmp/work/main.asm"
  (cd "$tmp/work" && quiet "$tmp/p/bin/mixor" main.asm main.obj)
  for way in path symlink; do
    rm -f "$tmp/work/MAIN.V64"
    if [ $way = path ]; then
      (cd "$tmp/work" && PATH="$tmp/p/bin:/usr/bin:/bin" quiet vantor main.obj)
    else
      (cd "$tmp/work" && quiet "$tmp/links/vantor" main.obj)
    fi
    [ "$(dd if="$tmp/work/MAIN.V64" bs=1 skip=32 count=4 status=none)" = MARK ] ||
      fail "vantor ($way) did not link with the installed START.V64"
  done
  ;;
cmake_project)
  install_into "$tmp/p"
  generators=("Unix Makefiles")
  command -v ninja >/dev/null && generators+=(Ninja)
  for gen in "${generators[@]}"; do
    rm -rf "$tmp/proj" "$tmp/b"
    cp -r "$source/examples/cmake-project" "$tmp/proj"
    hand_link "$tmp/proj" "$tmp/ref.V64" stripes.c palette.asm
    quiet "$CMAKE" -S "$tmp/proj" -B "$tmp/b" -G "$gen" -DCMAKE_PREFIX_PATH="$tmp/p"
    quiet "$CMAKE" --build "$tmp/b"
    same "$tmp/b/STRIPES.V64" "$tmp/ref.V64"
    [ -f "$tmp/b/STRIPES.map" ] || fail "$gen: MAP wrote no STRIPES.map"
    if can_run_images; then
      # The sample's two tests pass, labelled; one that fails on purpose
      # fails with n64run's line, the address the map gives y in it.
      (cd "$tmp/b" && quiet ctest -L n64cart)
      [ "$(cd "$tmp/b" && ctest -N -L STRIPES | grep -c 'Test *#')" = 2 ] || fail "$gen: the tests are not labelled"
      cp "$tmp/proj/CMakeLists.txt" "$tmp/CMakeLists.txt"
      # An image named by its file, a fixed number of frames (so no
      # --require-exit) and the screen as frame 5 begins.
      printf '%s\n' 'n64cart_add_test(stripes_wrong IMAGE STRIPES UNTIL drawn=1 EXPECT y=239)' \
        'n64cart_add_test(stripes_file IMAGE ${CMAKE_CURRENT_BINARY_DIR}/STRIPES.V64 FRAMES 5 SCREEN stripes.png@5 EXPECT 0x80300000=1)' \
        >>"$tmp/proj/CMakeLists.txt"
      quiet "$CMAKE" -S "$tmp/proj" -B "$tmp/b"
      if (cd "$tmp/b" && ctest --output-on-failure >"$tmp/log" 2>&1); then fail "$gen: a failing test passed"; fi
      grep -q "n64run: expected $(map_address "$tmp/b/STRIPES.map" y)=0x000000EF, found 0x000000F0" "$tmp/log" &&
        grep -q '1 tests failed out of 4' "$tmp/log" && grep -q 'stripes_file .*Passed' "$tmp/log" ||
        { cat "$tmp/log"; fail "$gen: the failing test's message is not shown"; }
      cp "$tmp/CMakeLists.txt" "$tmp/proj/CMakeLists.txt"
      quiet "$CMAKE" -S "$tmp/proj" -B "$tmp/b"
    fi
    # The map is remade with the image, and on its own when it is gone.
    map_stamp=$(stamp "$tmp/b/STRIPES.map")
    check_rebuilds "$tmp/b/STRIPES.V64" "$tmp/proj/stripes.c" "$tmp/proj/palette.bin" "$CMAKE" --build "$tmp/b"
    [ "$(stamp "$tmp/b/STRIPES.map")" != "$map_stamp" ] || fail "$gen: the map was not written with the image"
    rm "$tmp/b/STRIPES.map"
    expect "map removed" "$(remade "$tmp/b/STRIPES.V64" "$CMAKE" --build "$tmp/b")" rebuilt
    [ -f "$tmp/b/STRIPES.map" ] || fail "$gen: the removed map was not made again"
    hand_link "$tmp/proj" "$tmp/ref.V64" stripes.c palette.asm
    same "$tmp/b/STRIPES.V64" "$tmp/ref.V64"
    # A failing tool fails the build with its messages, and again on the next
    # build: the old object is not taken for current.
    echo ' FOO' >>"$tmp/proj/palette.asm"
    for run in 1 2; do
      if "$CMAKE" --build "$tmp/b" >"$tmp/log" 2>&1; then fail "$gen: a source with an error built (run $run)"; fi
      grep -q "Syntax Error (Line [0-9]*): 'FOO'" "$tmp/log" || { cat "$tmp/log"; fail "$gen: the assembler's error is not shown"; }
    done
  done
  ;;
build_folder)
  # The package straight from the build folder, without installing.
  cp -r "$source/examples/cmake-project" "$tmp/proj"
  hand_link "$tmp/proj" "$tmp/ref.V64" stripes.c palette.asm
  quiet "$CMAKE" -S "$tmp/proj" -B "$tmp/b" -DN64Cart_DIR="$build"
  quiet "$CMAKE" --build "$tmp/b"
  same "$tmp/b/STRIPES.V64" "$tmp/ref.V64"
  # Extensions in either case, sources in a folder of their own, the image
  # named exactly as given.
  mkdir "$tmp/proj/src"
  mv "$tmp/proj/stripes.c" "$tmp/proj/src/STRIPES.C"
  mv "$tmp/proj/palette.asm" "$tmp/proj/src/Palette.Asm"
  mv "$tmp/proj/palette.bin" "$tmp/proj/src/"
  # LISTING and ELF too, and the paths of what the image target writes as
  # its properties.
  elf=""
  grep -q 'N64CART_HAS_ELF ON' "$build/N64CartConfig.cmake" && elf=ELF
  printf '%s\n' 'cmake_minimum_required(VERSION 3.20)' 'project(stripes LANGUAGES NONE)' \
    'find_package(N64Cart CONFIG REQUIRED)' \
    "n64cart_add_image(Stripes SOURCES src/STRIPES.C src/Palette.Asm LISTING MAP $elf)" \
    'file(GENERATE OUTPUT paths.txt CONTENT "$<TARGET_PROPERTY:Stripes,N64CART_IMAGE> $<TARGET_PROPERTY:Stripes,N64CART_MAP> $<TARGET_PROPERTY:Stripes,N64CART_ELF>\n")' \
    >"$tmp/proj/CMakeLists.txt"
  quiet "$CMAKE" -S "$tmp/proj" -B "$tmp/b2" -DN64Cart_DIR="$build"
  quiet "$CMAKE" --build "$tmp/b2"
  same "$tmp/b2/Stripes.V64" "$tmp/ref.V64"
  for f in Stripes_objects/STRIPES.C.lst Stripes_objects/Palette.Asm.lst Stripes.map \
      ${elf:+Stripes.elf Stripes_objects/STRIPES.C.obj.lines Stripes_objects/Palette.Asm.obj.lines}; do
    [ -s "$tmp/b2/$f" ] || fail "$f was not written"
  done
  # The ELF file gdb is given has the source lines of both languages.
  if [ -n "$elf" ] && command -v mips-linux-gnu-readelf >/dev/null; then
    lines=$(mips-linux-gnu-readelf --debug-dump=decodedline "$tmp/b2/Stripes.elf")
    for f in STRIPES.C Palette.Asm; do
      grep -q "$f" <<<"$lines" || fail "Stripes.elf has no line table of $f"
    done
  fi
  [ "$(cat "$tmp/b2/paths.txt")" = "$tmp/b2/Stripes.V64 $tmp/b2/Stripes.map ${elf:+$tmp/b2/Stripes.elf}" ] ||
    fail "the image target's properties are $(cat "$tmp/b2/paths.txt")"
  # A test that names a symbol of an image without a map is a configure
  # error that says so.
  printf '%s\n' 'cmake_minimum_required(VERSION 3.20)' 'project(stripes LANGUAGES NONE)' \
    'find_package(N64Cart CONFIG REQUIRED)' 'n64cart_add_image(Stripes SOURCES src/STRIPES.C src/Palette.Asm)' \
    'n64cart_add_test(named IMAGE Stripes UNTIL drawn=1)' >"$tmp/proj/CMakeLists.txt"
  if "$CMAKE" -S "$tmp/proj" -B "$tmp/b3" -DN64Cart_DIR="$build" >"$tmp/log" 2>&1; then
    fail "a test naming a symbol configured without MAP"
  fi
  problem="'drawn=1' names a symbol, but the image Stripes was added without MAP"
  grep -qw n64run "$build/N64CartConfig.cmake" || problem="this toolchain has no n64run"
  tr -s ' \n' '  ' <"$tmp/log" | grep -q "$problem" || { cat "$tmp/log"; fail "no configure error saying: $problem"; }
  ;;
make_project)
  install_into "$tmp/p"
  cp -r "$source/examples/make-project" "$tmp/proj"
  hand_link "$tmp/proj" "$tmp/ref.V64" gradient.c video.asm
  cd "$tmp/proj"
  quiet make N64CART="$tmp/p"
  same gradient.V64 "$tmp/ref.V64"
  [ -f build/video.asm.obj ] || fail "the objects are not in build/"
  [ -f gradient.map ] || fail "MAP := 1 wrote no gradient.map"
  if can_run_images; then
    # make check runs the sample's tests in parallel and sums them up,
    # without linking the image again; a test that fails on purpose fails
    # check with n64run's line.
    before=$(stamp gradient.V64)
    make -j4 N64CART="$tmp/p" check >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "make check failed"; }
    [ "$(tail -n 1 "$tmp/log")" = "2 passed, 0 failed" ] && grep -q '^PASS: gradient_screen$' "$tmp/log" ||
      { cat "$tmp/log"; fail "make check did not pass both tests"; }
    [ "$(stamp gradient.V64)" = "$before" ] || fail "make check linked the image again"
    cp Makefile "$tmp/Makefile"
    sed -i 's/^endef$/gradient_wrong --until drawn=1 --expect y=239\nendef/' Makefile
    if make -j4 N64CART="$tmp/p" check >"$tmp/log" 2>&1; then fail "make check passed a failing test"; fi
    grep -q '^FAIL: gradient_wrong (n64run exit status 1)$' "$tmp/log" &&
      grep -q "^    n64run: expected $(map_address gradient.map y)=0x000000EF, found 0x000000F0$" "$tmp/log" &&
      [ "$(grep -v '^make' "$tmp/log" | tail -n 1)" = "2 passed, 1 failed" ] ||
      { cat "$tmp/log"; fail "the failing test's message is not shown"; }
    cp "$tmp/Makefile" Makefile
  fi
  check_rebuilds gradient.V64 gradient.c vi_ntsc.bin make N64CART="$tmp/p"
  # An input deleted together with the .FILE line that read it: make rebuilds
  # rather than stopping at the file that is gone.
  cp video.asm "$tmp/video.asm"
  printf '        .FILE "extra.bin"\n' >>video.asm
  printf 'xy' >extra.bin
  quiet make N64CART="$tmp/p"
  rm extra.bin && cp "$tmp/video.asm" video.asm
  quiet make N64CART="$tmp/p"
  hand_link "$tmp/proj" "$tmp/ref.V64" gradient.c video.asm
  same gradient.V64 "$tmp/ref.V64"
  # A failing link fails the build with vantor's messages and leaves no image.
  if make N64CART="$tmp/p" IMAGE=nomain SOURCES=video.asm >"$tmp/log" 2>&1; then fail "an image without a MAIN object linked"; fi
  grep -q 'Must have a MAIN object file' "$tmp/log" || { cat "$tmp/log"; fail "vantor's error is not shown"; }
  [ ! -e nomain.V64 ] || fail "an image was left after a failed link"
  quiet make N64CART="$tmp/p" clean
  [ ! -e gradient.V64 ] && [ ! -e gradient.map ] && [ ! -e build ] || fail "make clean left the image, the map or build/"
  quiet make N64CART="$tmp/p" LISTING=1
  [ -s build/gradient.c.lst ] && [ -s build/video.asm.lst ] || fail "LISTING := 1 wrote no listings"
  quiet make N64CART="$tmp/p" LISTING=1 clean
  # ELF := 1: the ELF file beside the image, with the source lines of both
  # languages from the objects' line tables; the image is the same.
  if grep -q 'N64CART_HAS_ELF ON' "$build/N64CartConfig.cmake"; then
    quiet make N64CART="$tmp/p" ELF=1
    same gradient.V64 "$tmp/ref.V64"
    [ -s gradient.elf ] && [ -s build/gradient.c.obj.lines ] && [ -s build/video.asm.obj.lines ] ||
      fail "ELF := 1 wrote no ELF file or no line tables"
    if command -v mips-linux-gnu-readelf >/dev/null; then
      lines=$(mips-linux-gnu-readelf --debug-dump=decodedline gradient.elf)
      grep -q gradient.c <<<"$lines" && grep -q video.asm <<<"$lines" || fail "gradient.elf has no line tables"
    fi
    quiet make N64CART="$tmp/p" ELF=1 clean
    [ ! -e gradient.elf ] && [ ! -e build ] || fail "make clean left the ELF file or build/"
  fi
  quiet make -j4 N64CART="$tmp/p" BUILD_DIR=objects
  same gradient.V64 "$tmp/ref.V64"
  [ -f objects/gradient.c.obj ] || fail "BUILD_DIR is not used"
  # BUILD_DIR := . puts the objects beside the sources: another image there
  # is neither taken for the one linked nor removed, by the link or by clean.
  cp "$tmp/ref.V64" other.V64
  quiet make N64CART="$tmp/p" BUILD_DIR=.
  same gradient.V64 "$tmp/ref.V64"
  same other.V64 "$tmp/ref.V64"
  quiet make N64CART="$tmp/p" BUILD_DIR=. clean
  [ -f other.V64 ] && [ ! -e gradient.V64 ] && [ ! -e gradient.c.obj ] || fail "make clean with BUILD_DIR=. removed the wrong files"
  rm other.V64
  # The tools from PATH, extensions in either case, sources in a folder of
  # their own, the image named exactly as given.
  mkdir src && mv gradient.c src/GRADIENT.C && mv video.asm src/Video.ASM && mv vi_ntsc.bin src/
  printf '%s\n' 'IMAGE := Grad' 'SOURCES := src/GRADIENT.C src/Video.ASM' \
    "include $tmp/p/share/n64cart/n64cart.mk" >path.mk
  PATH="$tmp/p/bin:$PATH" quiet make -f path.mk
  same Grad.V64 "$tmp/ref.V64"
  ;;
runtime)
  # RUNTIME links the installed runtime library behind the project's objects,
  # as the toolchain's own SELFTEST sample is linked.
  [ -f "$build/examples/SELFTEST.V64" ] || { echo "this build has no runtime library"; exit 77; }
  install_into "$tmp/p"
  mkdir "$tmp/proj"
  cp "$source/examples/compiled/selftest.c" "$tmp/proj/"
  printf '%s\n' 'cmake_minimum_required(VERSION 3.20)' 'project(selftest LANGUAGES NONE)' \
    'find_package(N64Cart CONFIG REQUIRED)' 'n64cart_add_image(SELFTEST SOURCES selftest.c RUNTIME)' \
    >"$tmp/proj/CMakeLists.txt"
  printf '%s\n' 'IMAGE := selftest' 'SOURCES := selftest.c' 'RUNTIME := 1' \
    'include $(N64CART)/share/n64cart/n64cart.mk' >"$tmp/proj/Makefile"
  quiet "$CMAKE" -S "$tmp/proj" -B "$tmp/b" -DCMAKE_PREFIX_PATH="$tmp/p"
  quiet "$CMAKE" --build "$tmp/b"
  same "$tmp/b/SELFTEST.V64" "$build/examples/SELFTEST.V64"
  (cd "$tmp/proj" && quiet make N64CART="$tmp/p")
  same "$tmp/proj/selftest.V64" "$build/examples/SELFTEST.V64"
  # The installed n64run finds its plugins in the prefix and passes the test.
  if [ -x "$build/bin/n64run" ] && "$build/bin/n64run" --check >/dev/null 2>&1; then
    quiet "$tmp/p/bin/n64run" "$tmp/b/SELFTEST.V64"
  fi
  # A changed runtime object links the image again.
  touch "$tmp/p/share/n64cart/runtime/"*.obj
  expect "runtime changed (CMake)" "$(remade "$tmp/b/SELFTEST.V64" "$CMAKE" --build "$tmp/b")" rebuilt
  cd "$tmp/proj"
  expect "runtime changed (make)" "$(remade selftest.V64 make N64CART="$tmp/p")" rebuilt
  ;;
tests_off)
  # Configuring with the tests off still builds every program.
  "$CMAKE" -S "$source" -B "$tmp/b" -DBUILD_TESTING=OFF >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "configure failed"; }
  [ "$(grep -c 'tests are off' "$tmp/log")" = 1 ] || { cat "$tmp/log"; fail "no single line saying the tests are off"; }
  quiet "$CMAKE" --build "$tmp/b" -j4
  for tool in mixor karvel vantor sumtik START.V64; do
    [ -f "$tmp/b/bin/$tool" ] || fail "$tool is not built"
  done
  [ ! -e "$tmp/b/tests" ] || fail "the tests were configured"
  # Where GoogleTest cannot be found, the tests are off as well.
  "$CMAKE" -S "$source" -B "$tmp/b2" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$tmp/log" 2>&1 ||
    { cat "$tmp/log"; fail "configure without GoogleTest failed"; }
  [ "$(grep -c 'tests are off' "$tmp/log")" = 1 ] || { cat "$tmp/log"; fail "no single line saying the tests are off"; }
  [ ! -e "$tmp/b2/tests" ] || fail "the tests were configured without GoogleTest"
  ;;
debian)
  command -v dpkg-deb >/dev/null || { echo "dpkg-deb not found"; exit 77; }
  (cd "$build" && quiet "$CPACK" -G DEB -B "$tmp/deb")
  deb=$(ls "$tmp"/deb/*.deb)
  dpkg-deb -c "$deb" >"$tmp/contents"
  for f in usr/bin/vantor usr/bin/START.V64 usr/lib/cmake/N64Cart/N64CartConfig.cmake \
           usr/share/n64cart/n64cart.mk usr/share/man/man1/mixor.1 usr/share/doc/n64cart/projects.md; do
    grep -q " \./$f\$" "$tmp/contents" || fail "$f is not in the package"
  done
  # n64run loads the emulator core at run time: the package names it.
  if [ -x "$build/bin/n64run" ]; then
    [ "$(dpkg-deb -f "$deb" Recommends)" = "libmupen64plus2, mupen64plus-data" ] ||
      fail "the package recommends '$(dpkg-deb -f "$deb" Recommends)'"
  fi
  # The package's files, unpacked anywhere, build the make project.
  dpkg-deb -x "$deb" "$tmp/root"
  cp -r "$source/examples/make-project" "$tmp/proj"
  hand_link "$tmp/proj" "$tmp/ref.V64" gradient.c video.asm
  (cd "$tmp/proj" && quiet make N64CART="$tmp/root/usr")
  same "$tmp/proj/gradient.V64" "$tmp/ref.V64"
  ;;
*)
  fail "unknown check $check"
  ;;
esac
echo "$check: ok"

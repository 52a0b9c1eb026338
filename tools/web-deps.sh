# Sourced by tools/web: the browser build's toolchain and third-party
# libraries. Emscripten's own ports download from the web, so SDL2, Bullet
# and GoogleTest are built here from Debian's source packages, once, into a
# cache folder outside the source tree that later runs reuse.

KB_WEB_PACKAGES="emscripten nodejs chromium dpkg-dev xz-utils python3 fonts-dejavu-core libgtest-dev
libglm-dev nlohmann-json3-dev libstb-dev libfmt-dev cmake ninja-build"

KB_WEB_DEPS="${KB_WEB_DEPS:-$PWD/build/web-deps}"
KB_EMSCRIPTEN_TOOLCHAIN=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
# Emscripten's node tools load their modules from Debian's node folder.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# The deb-src entry apt-get source needs, added once.
kb_web_sources() {
  local list=/etc/apt/sources.list.d/knockabout-src.sources
  if ! grep -rqs "^Types:.*deb-src" /etc/apt/sources.list.d/ && ! grep -qs "^deb-src" /etc/apt/sources.list; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
      $sudo tee "$list" >/dev/null
    $sudo apt-get update -qq
  fi
}

# kb_web_source PACKAGE DIR: the package's upstream source unpacked as DIR
# under the cache (Debian's repacked original, without its packaging).
kb_web_source() {
  local pkg="$1" dir="$2" src="$KB_WEB_DEPS/src"
  [ -d "$src/$dir" ] && return 0
  mkdir -p "$src"
  kb_web_sources
  (cd "$src" && apt-get source -qq --download-only "$pkg" >/dev/null 2>&1) || {
    echo "tools/web: apt-get source $pkg failed" >&2
    return 1
  }
  local orig
  orig=$(ls "$src"/"${pkg}"_*.orig.tar.* | head -1)
  tar -xf "$orig" -C "$src"
  [ -d "$src/$dir" ] || { echo "tools/web: $orig did not unpack into $dir" >&2; return 1; }
}

# kb_web_cmake NAME SOURCE_DIR ARGS...: configure, build and install one
# library into the cache's prefix; a stamp keeps later runs from redoing it.
kb_web_cmake() {
  local name="$1" srcdir="$2"
  shift 2
  local stamp="$KB_WEB_DEPS/stamps/$name"
  [ -f "$stamp" ] && return 0
  echo "tools/web: building $name for the browser"
  local b="$KB_WEB_DEPS/build/$name"
  rm -rf "$b"
  emcmake cmake -S "$srcdir" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$KB_WEB_DEPS/prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$KB_WEB_DEPS/$name.log" 2>&1 &&
    cmake --build "$b" -j "$(kb_jobs)" >>"$KB_WEB_DEPS/$name.log" 2>&1 &&
    cmake --install "$b" >>"$KB_WEB_DEPS/$name.log" 2>&1 || {
    echo "tools/web: building $name failed; see $KB_WEB_DEPS/$name.log" >&2
    tail -20 "$KB_WEB_DEPS/$name.log" >&2
    return 1
  }
  mkdir -p "$KB_WEB_DEPS/stamps"
  touch "$stamp"
}

kb_web_deps() {
  kb_install_deps "$KB_WEB_PACKAGES"
  # Some node builds bring their own npm, which Debian's npm package conflicts with.
  command -v npm >/dev/null || kb_install_deps npm
  mkdir -p "$KB_WEB_DEPS"
  # Exceptions cross the test framework and the routines: every C++ library
  # is built with the same wasm exceptions as our code.
  local eh="-fwasm-exceptions"
  kb_web_source libsdl2 SDL2-2.26.5
  kb_web_cmake sdl2 "$KB_WEB_DEPS/src/SDL2-2.26.5" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
  kb_web_source bullet bullet3-3.24
  kb_web_cmake bullet "$KB_WEB_DEPS/src/bullet3-3.24" -DCMAKE_CXX_FLAGS="$eh" -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF
  kb_web_cmake googletest /usr/src/googletest -DCMAKE_CXX_FLAGS="$eh" -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON
}

# Sourced by tools/*: installs the Debian packages the build needs, only
# those that are missing. (chromium: the telemetry report's page test draws
# the page in it.)
KB_PACKAGES="cmake ninja-build g++ pkg-config libbullet-dev libsdl2-dev libepoxy-dev libglm-dev
nlohmann-json3-dev libstb-dev libfmt-dev fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev
libegl1 libegl-mesa0 libgl1-mesa-dri python3 clang-format libsqlite3-dev chromium"

# Only tools/fuzz needs these: clang and its libFuzzer runtime.
KB_FUZZ_PACKAGES="clang libclang-rt-14-dev"

# kb_install_deps [PACKAGES]: the given packages, by default KB_PACKAGES.
kb_install_deps() {
  local missing=""
  for p in ${1:-$KB_PACKAGES}; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  echo "installing:$missing"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
}

kb_jobs() { nproc 2>/dev/null || echo 2; }

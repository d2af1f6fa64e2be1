# Shared by scripts/run and scripts/test: finding and installing the Debian
# packages the project needs, and building a preset. Sourced, not run.

set -euo pipefail

SOBREMESA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# What compiling the project needs.
BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libepoxy-dev libbullet-dev librecast-dev libglm-dev
  nlohmann-json3-dev libstb-dev libfreetype-dev libfontconfig-dev
)
# Fonts for every supported language (Latin, Cyrillic, CJK) and software OpenGL.
RUNTIME_PACKAGES=(fontconfig fonts-dejavu-core fonts-noto-cjk libgl1-mesa-dri)
# Window tests run under a virtual X server; the fuzz targets need clang's libFuzzer.
TEST_PACKAGES=(xvfb xauth clang libclang-rt-14-dev)

say() { printf '[sobremesa] %s\n' "$*" >&2; }
die() { printf '[sobremesa] error: %s\n' "$*" >&2; exit 1; }

missing_packages() {
  local pkg status
  for pkg in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || printf '%s\n' "$pkg"
  done
}

ensure_packages() {
  command -v dpkg-query >/dev/null 2>&1 || die "this set-up expects Debian 12 (dpkg-query not found); install the packages listed in scripts/lib.sh by hand"
  local missing
  mapfile -t missing < <(missing_packages "$@")
  [[ ${#missing[@]} -eq 0 ]] && return 0
  say "installing missing Debian packages: ${missing[*]}"
  local -a as_root=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null 2>&1 || die "not root and sudo is not available; as root run: apt-get install ${missing[*]}"
    as_root=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}" >/tmp/sobremesa-apt.log 2>&1; then
    say "apt-get install failed; refreshing the package lists and trying again"
    "${as_root[@]}" apt-get update >>/tmp/sobremesa-apt.log 2>&1 \
      || die "apt-get update failed (see /tmp/sobremesa-apt.log); is the network or the package mirror reachable?"
    "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}" >>/tmp/sobremesa-apt.log 2>&1 \
      || die "could not install ${missing[*]} (see /tmp/sobremesa-apt.log)"
  fi
}

jobs_count() { nproc 2>/dev/null || echo 2; }

# build_preset <preset> [extra cmake -D options...]
build_preset() {
  local preset=$1; shift
  say "configuring '$preset'"
  cmake -S "$SOBREMESA_ROOT" --preset "$preset" "$@" >/dev/null \
    || die "configuring the '$preset' build failed"
  say "building '$preset'"
  cmake --build --preset "$preset" --parallel "$(jobs_count)" \
    || die "building '$preset' failed"
}

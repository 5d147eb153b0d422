# Shared by scripts/test, scripts/demo and bench/run: installs what is
# missing, builds, and prepares Wine prefixes.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
NATIVE_BUILD="$ROOT/build/native"
WINDOWS_BUILD="$ROOT/build/windows"
export WINEDEBUG=-all

PACKAGES=(cmake make g++ googletest libgtest-dev python3 g++-mingw-w64-i686
          wine wine32:i386 wine64 xvfb x11-apps x11-utils imagemagick
          clang-format clang-tidy pyflakes3)

log() { printf '==> %s\n' "$*"; }

# Installs the Debian packages the build and the tests need, if any is
# missing (as root; apt-get update first, i386 for the 32-bit Wine).
install_packages() {
  local missing=()
  local package
  for package in "${PACKAGES[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  if ((${#missing[@]} == 0)); then
    return 0
  fi
  log "installing: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
    --no-install-recommends "${missing[@]}"
}

# Build presets are looked up in the current directory, so both steps run
# from this tree whatever directory the script was started from.
build_native() {
  log "building native (sanitizers on)"
  (cd "$ROOT" && cmake --preset native >/dev/null &&
    cmake --build --preset native -j "$(nproc)")
}

build_windows() {
  log "building windows (i686 mingw-w64)"
  (cd "$ROOT" && cmake --preset windows >/dev/null &&
    cmake --build --preset windows -j "$(nproc)")
}

# Wine prefixes and X displays come from the project's winekit package,
# which the tests and the benchmarks use too.
export PYTHONPATH="$ROOT${PYTHONPATH:+:$PYTHONPATH}"

# A settled Wine prefix at the path given (see winekit/wine_base.py).
make_settled_prefix() {
  python3 -m winekit.wine_base make-prefix "$1"
}

# Starts Xvfb on a free display (-noreset keeps a docked panel's work area);
# with an argument x,y,width,height docks panels to that work area. Sets
# XVFB_PID and DISPLAY.
start_xvfb() {
  local started
  started="$(python3 -m winekit.display start ${1:+--work-area "$1"})" ||
    return 1
  export DISPLAY="${started% *}"
  XVFB_PID="${started#* }"
}

# Shared by scripts/test, scripts/demo and bench/run: installs what is
# missing, builds, and prepares Wine prefixes.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
NATIVE_BUILD="$ROOT/build/native"
WINDOWS_BUILD="$ROOT/build/windows"
export WINEDEBUG=-all

PACKAGES=(cmake make g++ googletest libgtest-dev python3 g++-mingw-w64-i686
          wine wine32:i386 wine64 xvfb x11-apps x11-utils imagemagick)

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

# A settled Wine prefix: after wineboot a prefix can briefly run two
# service managers, so wait for its wineserver to go idle; without a window
# manager Wine also delays hiding managed windows, so make windows unmanaged.
make_settled_prefix() {
  local prefix="$1"
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  # No .NET or browser engine: the program needs neither.
  WINEPREFIX="$prefix" WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i \
    >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver -w
  WINEPREFIX="$prefix" wine reg add 'HKCU\Software\Wine\X11 Driver' \
    /v Managed /d N /f >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver -w
}

# Starts Xvfb on a free display; sets XVFB_PID and DISPLAY. -noreset keeps
# the root window's properties (a docked panel's work area) when the last
# client disconnects.
start_xvfb() {
  local displayfile
  displayfile="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
    3>"$displayfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  local tries=0
  while [[ ! -s "$displayfile" ]] && ((tries < 100)); do
    sleep 0.1
    tries=$((tries + 1))
  done
  export DISPLAY=":$(cat "$displayfile")"
  rm -f "$displayfile"
}

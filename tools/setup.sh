# Shared set-up of ./run and ./check, sourced by both: the packages of tools/packages.txt, the
# fetched libraries, and the configured builds. Each step is quiet when there is nothing to do and
# ends the script with one clear line when it fails.

FOYER_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export FOYER_DEPS_DIR="${FOYER_DEPS_DIR:-$FOYER_ROOT/.deps}"
FOYER_JOBS="${FOYER_JOBS:-$(nproc)}"

Fail() {
  echo "foyer: $*" >&2
  exit 1
}

Step() { [ -n "${FOYER_QUIET:-}" ] || echo "foyer: $*"; }

# Installs what tools/packages.txt lists and the machine lacks, with sudo when not root.
EnsurePackages() {
  local wanted missing=()
  wanted=$(grep -v '^\s*#' "$FOYER_ROOT/tools/packages.txt" | grep -v '^\s*$')
  for package in $wanted; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  command -v apt-get >/dev/null || Fail "apt-get not found: install ${missing[*]} by hand"
  Step "installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq >/dev/null 2>&1 || true
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" \
    >"$FOYER_ROOT/build/apt.log" 2>&1 ||
    Fail "could not install ${missing[*]} (see build/apt.log)"
}

# Fetches the libraries' Debian sources and builds them for both builds, once.
EnsureDeps() {
  "$FOYER_ROOT/tools/deps/fetch-deps" || Fail "fetching the libraries failed"
  "$FOYER_ROOT/tools/deps/build-deps" || Fail "building the libraries failed"
}

# Configures (once) and builds one CMake preset.
BuildPreset() {
  local preset=$1
  shift
  if [ ! -f "$FOYER_ROOT/build/$preset/build.ninja" ]; then
    cmake --preset "$preset" -S "$FOYER_ROOT" >"$FOYER_ROOT/build/$preset.configure.log" 2>&1 ||
      Fail "configuring the $preset build failed (see build/$preset.configure.log)"
  fi
  cmake --build "$FOYER_ROOT/build/$preset" -j "$FOYER_JOBS" "$@" >"$FOYER_ROOT/build/$preset.log" 2>&1 || {
    grep -E 'error|FAILED' "$FOYER_ROOT/build/$preset.log" | head -20 >&2
    Fail "the $preset build failed (see build/$preset.log)"
  }
}

Setup() {
  mkdir -p "$FOYER_ROOT/build"
  EnsurePackages
  EnsureDeps
}

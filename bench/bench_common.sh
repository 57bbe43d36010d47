# Sourced by the bench scripts: strict mode, root (the project's folder, the
# current one from here on, so that a relative BUILD_DIR is taken from it), and
# bench_build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# bench_build BUILD_DIR WORK TARGET...: configures BUILD_DIR and builds the
# targets (quietly); sets build, decoder (its zerbafon-decode) and work
# (BUILD_DIR/WORK, made now and removed when the script exits).
bench_build() {
  build=$1
  work=$1/$2
  shift 2
  cmake -S . -B "$build" >/dev/null
  cmake --build "$build" -j 6 --target "$@" >/dev/null
  decoder=$build/decode/zerbafon-decode
  mkdir -p "$work"
  trap 'rm -rf "$work"' EXIT
}

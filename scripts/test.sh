#!/usr/bin/env bash
# Configures, builds and runs the whole test suite, printing the wall time of
# each step. Extra arguments go to the CMake configure step, e.g.
#   scripts/test.sh -DLW_SANITIZE=address,undefined
# BUILD_DIR chooses the build tree (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
jobs=$(nproc)
# Clang when installed (scripts/install-deps.sh installs it): it builds this
# project for less processor time than GCC (docs/build-cost.md). CC and
# CXX choose another compiler; a configured tree keeps its own.
if [ -z "${CC:-}${CXX:-}" ] && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi

step() {
  local name=$1
  shift
  local start=$SECONDS
  "$@"
  echo "== ${name}: $((SECONDS - start)) s"
}

step configure cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLW_DEBUG_CHECKS=ON "$@"
step build cmake --build "$build_dir" -j "$jobs"
# What the build cost (docs/build-cost.md): scripts/build_cost.py
# "$build_dir" lists the dearest steps.
python3 scripts/build_cost.py "$build_dir" --summary
step test ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"

#!/usr/bin/env bash
# Builds the command-line translator and the demo package (German-English
# dictionary words and phrases, and sentences phrase by phrase) and
# translates a few examples with it. With
# arguments, runs the translator with them instead:
#   scripts/demo.sh --from en --to de "good night"
# BUILD_DIR chooses the build tree (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
# Clang when installed (scripts/install-deps.sh installs it): it builds this
# project for less processor time than GCC (docs/build-cost.md). CC and
# CXX choose another compiler; a configured tree keeps its own.
if [ -z "${CC:-}${CXX:-}" ] && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  # The settings of scripts/test.sh, so that a later test run reuses this
  # build.
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLW_DEBUG_CHECKS=ON >/dev/null
fi
cmake --build "$build_dir" --target lingoweave-translate demo_package >&2

program="$build_dir/examples/translate/lingoweave-translate"
if [ $# -gt 0 ]; then
  exec "$program" "$@"
fi
# Each example is shown as a command that runs as pasted from the project
# root.
example() {
  local from=$1 to=$2 text=$3
  echo "\$ $program --from $from --to $to \"$text\""
  "$program" --from "$from" --to "$to" "$text"
}
example en de "house"
example en de "good morning"
example de en "Hund"
example en de "the dog"
example en de "a small house"
example en de "I have 2 dogs."

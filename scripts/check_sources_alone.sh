#!/usr/bin/env bash
# Checks what the default build cannot see: that every source compiles by
# itself, and that the benchmarks build.
#
# Unity builds compile sources in groups, so a source that forgets an
# include still builds when another source of its group includes it first;
# precompiled headers hide the same fault in tests. Step 1 configures a tree
# with both off (BUILD_DIR, default build-alone), generates the headers the
# sources include (protobuf, FlatBuffers, tables) and compiles every C++
# source of compile_commands.json alone with -fsyntax-only: the compiler
# reads each source but writes no code, which takes a fraction of a build.
# Step 2 builds the benchmarks with the command docs/testing.md gives
# (BENCH_DIR, default build-bench) and runs engine_bench's quickest case.
#
#   scripts/check_sources_alone.sh [--no-bench] [--jobs N] [--generated DIR]
#
# --generated DIR takes the generated headers from DIR, a built tree of the
# same sources (such as build), and generates only those DIR lacks.
#
# Prints each source that does not compile alone with the compiler's
# message, and the time of each step; exits 1 when a step fails. CI leaves
# this out (it would add a configure, a generation and a parse of every
# source to a run that is near its limit); run it before a merge that adds
# sources or moves headers.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-alone}
bench_dir=${BENCH_DIR:-build-bench}
jobs=$(nproc)
bench=1
generated=
while [ $# -gt 0 ]; do
  case $1 in
    --no-bench) bench=0 ;;
    --jobs) jobs=$2; shift ;;
    --generated) generated=$(cd "$2" && pwd); shift ;;
    *) echo "usage: $0 [--no-bench] [--jobs N] [--generated DIR]" >&2; exit 2 ;;
  esac
  shift
done
if [ -z "${CC:-}${CXX:-}" ] && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi

# Runs a step and prints its time; returns the step's own status (called
# after "||", a function runs without errexit, so it must pass it on).
step() {
  local name=$1
  shift
  local start=$SECONDS
  local status=0
  "$@" || status=$?
  echo "== ${name}: $((SECONDS - start)) s"
  return "$status"
}

failed=0
configure() {
  cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLW_DEBUG_CHECKS=ON \
    -DLW_UNITY_LIBRARIES=OFF -DLW_UNITY_TESTS=OFF -DLW_TEST_PCH=OFF \
    -DLW_BUILD_BENCHMARKS=ON >/dev/null
}
step "configure (unity off)" configure

# Every file a custom command makes that a compile can include or compile.
generated_sources() {
  ninja -C "$build_dir" -t targets all |
    sed -n 's/^\([^/].*\): CUSTOM_COMMAND$/\1/p' |
    grep -E '\.(h|hh|hpp|inc|c|cc|cpp|cxx)$' || true
}
# With --generated, only what that tree lacks (a tree built without the
# benchmarks has none of theirs).
generate() {
  local targets=() target
  while IFS= read -r target; do
    [ -n "$generated" ] && [ -e "$generated/$target" ] && continue
    targets+=("$target")
  done < <(generated_sources)
  [ ${#targets[@]} -eq 0 ] || ninja -C "$build_dir" -j "$jobs" "${targets[@]}" >/dev/null
}
step "generate headers" generate

step "compile each source alone" python3 - "$build_dir" "$jobs" "$generated" <<'EOF' || failed=1
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

build_dir, jobs, generated = sys.argv[1], int(sys.argv[2]), sys.argv[3]
root = os.getcwd()
own_generated = os.path.abspath(build_dir)
with open(os.path.join(build_dir, 'compile_commands.json')) as f:
    entries = json.load(f)


def syntax_only(entry):
    args = shlex.split(entry['command'])
    # The compiler itself, past any launcher (env VAR=..., ccache).
    while args and (args[0] in ('env', 'ccache') or '=' in args[0]):
        args.pop(0)
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ('-o', '-MF', '-MT', '-MQ'):
            skip = True
            continue
        if arg in ('-MD', '-MMD'):
            continue
        if generated and arg.startswith('-I') and \
                os.path.abspath(arg[2:]).startswith(own_generated):
            # The given tree's headers first, then what this tree made of
            # what that one lacks.
            kept.append('-I' + generated + os.path.abspath(arg[2:])[len(own_generated):])
        kept.append(arg)
    kept.append('-fsyntax-only')
    run = subprocess.run(kept, cwd=entry['directory'], capture_output=True,
                         text=True)
    return entry['file'], run.returncode, run.stderr


sources = [entry for entry in entries
           if os.path.abspath(entry['file']).startswith(root + os.sep) and
           not os.path.abspath(entry['file']).startswith(
               os.path.abspath(build_dir) + os.sep) and
           entry['file'].endswith(('.cc', '.cpp', '.cxx', '.c'))]


def is_test(entry):
    path = os.path.relpath(entry['file'], root)
    return ('_test' in os.path.basename(path) or '_testing' in path or
            path.startswith(('fuzz/', 'bench/')))


# Sources the last commits touched first, library sources before tests:
# a run cut short has checked the likeliest faults.
recent = set(subprocess.run(
    ['git', 'log', '-300', '--name-only', '--format='], capture_output=True,
    text=True).stdout.split())
sources.sort(key=lambda entry: (
    os.path.relpath(entry['file'], root) not in recent, is_test(entry),
    entry['file']))
bad = 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for done, (path, code, stderr) in enumerate(
            pool.map(syntax_only, sources), 1):
        if done % 200 == 0:
            print('%d of %d sources' % (done, len(sources)), flush=True)
        if code != 0:
            bad += 1
            print('-- %s does not compile alone:\n%s' %
                  (os.path.relpath(path, root), stderr), flush=True)
print('%d sources compiled alone, %d failed' % (len(sources), bad))
sys.exit(1 if bad else 0)
EOF

if [ "$bench" = 1 ]; then
  bench_build() {
    cmake -S . -B "$bench_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DLW_BUILD_BENCHMARKS=ON -DLW_BUILD_TESTS=OFF >/dev/null &&
      cmake --build "$bench_dir" -j "$jobs" >/dev/null
  }
  step "build benchmarks" bench_build || failed=1
  if [ "$failed" = 0 ]; then
    step "run engine_bench" "$bench_dir/bench/engine_bench" \
      --benchmark_filter='BM_HashMapWords/0' --benchmark_min_time=0.01 || failed=1
  fi
fi
exit $failed

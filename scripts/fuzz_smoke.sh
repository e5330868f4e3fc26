#!/usr/bin/env bash
# Builds the fuzz targets as libFuzzer binaries under ASan and UBSan (Clang)
# and runs each for a few seconds over a scratch corpus and its committed
# one. Prints "ok" or what stopped it per target, then a summary; exits
# non-zero when any target stopped.
#
#   scripts/fuzz_smoke.sh [--seconds N] [--jobs J] [TARGET...]
#
# --seconds N   run time of each target (default 10)
# --jobs J      targets run at once, and build jobs (default: half the cores)
# TARGET...     only these targets (default: every *_fuzzer)
# BUILD_DIR     the libFuzzer tree (default build-libfuzzer, in the source
#               root); configured on first use
# Each target first runs every committed input once, then fuzzes. Inputs that
# stop a target and their logs are kept in $BUILD_DIR/fuzz-smoke/.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-build-libfuzzer}
[[ $build_dir = /* ]] || build_dir=$root/$build_dir
seconds=10
jobs=$(( $(nproc) / 2 ))
(( jobs >= 1 )) || jobs=1
targets=()

usage() { sed -n '2,15p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; }
while (( $# > 0 )); do
  case $1 in
    --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
    --jobs) jobs=${2:?--jobs needs a number}; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "fuzz_smoke: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "fuzz_smoke: bad --seconds $seconds" >&2; exit 2; }
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "fuzz_smoke: bad --jobs $jobs" >&2; exit 2; }

if [[ ! -f $build_dir/build.ninja ]]; then
  CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$root" -B "$build_dir" -G Ninja \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLW_LIBFUZZER=ON \
      -DLW_SANITIZE=address,undefined
fi
# Regenerate first if the sources added targets since the last build.
ninja -C "$build_dir" build.ninja > /dev/null
if (( ${#targets[@]} == 0 )); then
  mapfile -t targets < <(ninja -C "$build_dir" -t targets all |
      sed -n 's|^fuzz/\([A-Za-z0-9_]*_fuzzer\): CXX_EXECUTABLE_LINKER.*|\1|p' |
      sort)
fi
(( ${#targets[@]} > 0 )) || { echo "fuzz_smoke: no fuzz targets in $build_dir" >&2; exit 1; }
cmake --build "$build_dir" --target "${targets[@]}" -j "$jobs"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/fuzz_smoke.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
kept=$build_dir/fuzz-smoke
mkdir -p "$kept" "$scratch/results" "$scratch/tmp"

# One target: every committed input once, however long that takes (a timed
# run may end before it has read its corpus), then the timed run over a
# scratch corpus and the committed one. Findings go to $kept, the target's
# own temporary files to the scratch directory. A single input may take a
# quarter of the run (at least 25 s) before it counts as a hang.
run_one() {
  local target=$1 corpus=$scratch/corpus/$1 log=$scratch/$1.log status
  local binary=$build_dir/fuzz/$1 committed=$root/fuzz/corpus/$1
  local timeout=$(( seconds / 4 > 25 ? seconds / 4 : 25 ))
  mkdir -p "$corpus"
  [[ -d $committed ]] || committed=$corpus
  set +e
  ( cd "$scratch" &&
    export TMPDIR=$scratch/tmp \
        UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 &&
    "$binary" -runs=0 -timeout="$timeout" -artifact_prefix="$kept/$target-" \
        "$committed" &&
    "$binary" -max_total_time="$seconds" -timeout="$timeout" \
        -print_final_stats=1 -artifact_prefix="$kept/$target-" \
        "$corpus" "$committed" ) 2>&1 | tail -c 200000 > "$log"
  status=${PIPESTATUS[0]}
  set -e
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if (( status == 0 )) && [[ -n $runs ]]; then
    echo "ok   $target ($runs cases in ${seconds} s)"
    echo ok > "$scratch/results/$target"
    return
  fi
  cp "$log" "$kept/$target.log"
  local what input
  what=$(grep -m1 -E '^==[0-9]+==ERROR|runtime error:|Check failed|ERROR: libFuzzer|SUMMARY:' "$log" || true)
  input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
  echo "FAIL $target (exit $status): ${what:-see log}"
  echo "     input: ${input:-none saved}; log: $kept/$target.log"
  echo fail > "$scratch/results/$target"
}
export -f run_one
export scratch kept build_dir root seconds

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}

passed=$(grep -l '^ok$' "$scratch"/results/* 2>/dev/null | wc -l)
failed=$(( ${#targets[@]} - passed ))
echo "fuzz smoke: ${#targets[@]} targets, $passed ok, $failed stopped (${seconds} s each)"
(( failed == 0 ))

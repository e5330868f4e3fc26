#!/usr/bin/env bash
# Flake hunt: runs the test suite of a built tree many times under load and
# prints which tests failed and how often.
#
#   scripts/stress_tests.sh [--build DIR] [--rounds N] [--repeat R]
#                           [--jobs J] [--no-load] [--fuzz-smoke SECONDS]
#
# 1. The whole suite N times in a row (ctest -j J, default twice the cores,
#    --schedule-random), each round with a second copy of the suite running
#    beside it as load (its failures are counted too: two copies of one test
#    at once must not collide either).
# 2. Each test binary run whole R times in random order (--gtest_repeat,
#    --gtest_shuffle, a new seed per binary and round), J/2 at a time.
# 3. With --fuzz-smoke, scripts/fuzz_smoke.sh runs every fuzz target as a
#    libFuzzer binary (Clang, ASan and UBSan) for that many seconds each.
#
# Exit code 0 when nothing failed. Logs stay in DIR/stress-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build
rounds=10
repeat=3
jobs=$(( $(nproc) * 2 ))
load=1
fuzz_seconds=0
while [ $# -gt 0 ]; do
  case $1 in
    --build) build_dir=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --no-load) load=0; shift ;;
    --fuzz-smoke) fuzz_seconds=$2; shift 2 ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "stress_tests.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ ! -f "$build_dir/CTestTestfile.cmake" ]; then
  echo "stress_tests.sh: $build_dir is not a configured and built tree (run scripts/test.sh first)" >&2
  exit 2
fi
build_dir=$(cd "$build_dir" && pwd)
# Test binaries run from the source root of their tree, as ctest runs them.
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build_dir/CMakeCache.txt")
logs=$build_dir/stress-logs
rm -rf "$logs"
mkdir -p "$logs"
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3

start=$SECONDS
for ((round = 1; round <= rounds; round++)); do
  load_pid=
  if [ "$load" = 1 ]; then
    ctest --test-dir "$build_dir" -j "$(nproc)" --schedule-random \
        --output-junit "$logs/load-$round.xml" >/dev/null 2>&1 &
    load_pid=$!
  fi
  ctest --test-dir "$build_dir" -j "$jobs" --schedule-random \
      --output-junit "$logs/suite-$round.xml" >"$logs/suite-$round.txt" 2>&1 || true
  [ -n "$load_pid" ] && { wait "$load_pid" || true; }
  echo "== suite round $round of $rounds: $((SECONDS - start)) s"
done

binaries=$(find "$build_dir" -name '*_test' -type f -perm -u+x | sort)
run_binary() {
  local binary=$1 round=$2 seed=$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))
  local log=$logs/repeat-$(basename "$binary")-$round.txt
  echo "seed $seed" >"$log"
  (cd "$source_dir" && LW_SOURCE_DIR=$source_dir "$binary" --gtest_shuffle --gtest_random_seed="$seed" \
      --gtest_repeat="$repeat") >>"$log" 2>&1 || echo "exit $?" >>"$log"
}
export -f run_binary
export logs repeat source_dir
for ((round = 1; round <= 2; round++)); do
  printf '%s\n' $binaries | xargs -P "$(( jobs / 2 > 0 ? jobs / 2 : 1 ))" -I{} \
      bash -c 'run_binary "$@"' _ {} "$round"
  echo "== shuffled repeats, round $round of 2: $((SECONDS - start)) s"
done

status=0
"$python" - "$logs" <<'EOF' || status=1
# Tallies failures: a failed GoogleTest case by name, a binary that failed
# without naming a case (a crash on exit, a timeout) by the binary.
import collections, glob, os, re, sys
import xml.etree.ElementTree as ET
logs = sys.argv[1]
failed = collections.Counter()
runs = collections.Counter()
case_line = re.compile(r"^\[  FAILED  \] (\S+) \(\d+ ms\)", re.M)

def tally(kind, entry, output):
    names = set(case_line.findall(output))
    for name in names or {entry + " (whole binary: " + kind + ")"}:
        failed[name] += 1

for path in sorted(glob.glob(os.path.join(logs, "*.xml"))):
    kind = "load suite" if os.path.basename(path).startswith("load") else "suite"
    for case in ET.parse(path).getroot().iter("testcase"):
        runs[kind] += 1
        if case.get("status") in ("fail", "failed") or case.find("failure") is not None:
            out = case.findtext("system-out") or ""
            tally(kind, case.get("name"), out)
for path in sorted(glob.glob(os.path.join(logs, "repeat-*.txt"))):
    runs["shuffled binary"] += 1
    text = open(path, errors="replace").read()
    if re.search(r"^exit \d+$", text, re.M):
        name = re.sub(r"^repeat-(.*)-\d+\.txt$", r"\1", os.path.basename(path))
        seed = text.split("\n", 1)[0]
        names = set(case_line.findall(text))
        for n in names or {name + " (whole binary: shuffled, " + seed + ")"}:
            failed[n] += 1
print("== runs: " + ", ".join(f"{n} {k} entries" for k, n in sorted(runs.items())))
if not failed:
    print("== no failures")
    sys.exit(0)
print("== failures (count, test):")
for name, count in failed.most_common():
    print(f"{count:6d}  {name}")
sys.exit(1)
EOF

if [ "$fuzz_seconds" != 0 ]; then
  scripts/fuzz_smoke.sh --seconds "$fuzz_seconds" || status=1
fi
echo "== stress: $((SECONDS - start)) s, logs in $logs"
exit $status

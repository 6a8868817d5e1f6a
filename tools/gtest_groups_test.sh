#!/usr/bin/env bash
# How cmake/gtest_groups_list.cmake registers a test executable's cases with
# CTest, checked with a stand-in executable: one test per suite, a case of the
# cost file in a test of its own and left out of its suite's filter, disabled
# cases never named, the executable's name in front of each test's, and an
# executable that cannot list its cases leaves a failing test, not a hole.
set -euo pipefail
SCRIPT=${1:?usage: gtest_groups_test.sh path/to/gtest_groups_list.cmake}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat > "$WORK/exe" <<'EXE'
#!/usr/bin/env bash
if [ "$1" = "--gtest_list_tests" ]; then
  [ -n "${LISTING_FAILS:-}" ] && { echo "cannot start" >&2; exit 3; }
  printf 'Alpha.\n  Quick\n  Slow\n  DISABLED_Off\n  Other\n'
  printf 'Seeds/Shard.  # TypeParam = int\n  Walks/0  # GetParam() = 1\n  Walks/1  # GetParam() = 2\n'
  printf 'One.\n  Only\n'
  exit 0
fi
echo "ran $*"
EXE
chmod +x "$WORK/exe"
printf '# costs\n9 Alpha.Slow\n4 One\n' > "$WORK/costs.txt"

# A test tree holding what zubo_gtest_groups generates for one executable.
testfile() {
  cat <<EOF
set(ZUBO_GROUPS_TARGET [==[zubo_demo_tests]==])
set(ZUBO_GROUPS_PREFIX [==[demo:]==])
set(ZUBO_GROUPS_EXE [==[$WORK/exe]==])
set(ZUBO_GROUPS_OUT [==[$WORK/$1/tests.cmake]==])
set(ZUBO_GROUPS_DIR [==[$WORK]==])
set(ZUBO_GROUPS_TIMEOUT [==[300]==])
set(ZUBO_GROUPS_ENV [==[A=1;B=2]==])
set(ZUBO_GROUPS_COSTS [==[$WORK/costs.txt]==])
set(ZUBO_GROUPS_LIST_TIMEOUT [==[60]==])
include([==[$SCRIPT]==])
EOF
}
mkdir -p "$WORK/good" "$WORK/bad"
testfile good > "$WORK/good/CTestTestfile.cmake"
testfile bad > "$WORK/bad/CTestTestfile.cmake"

(cd "$WORK/good" && ctest -N) > "$WORK/names" 2>&1 || fail "ctest -N: $(cat "$WORK/names")"
names=$(sed -n 's/^ *Test *#[0-9]*: //p' "$WORK/names" | sort | tr '\n' ' ')
[ "$names" = "demo:Alpha demo:Alpha.Slow demo:One demo:Seeds/Shard " ] || fail "tests registered: $names"

(cd "$WORK/good" && ctest -V -j2) > "$WORK/run" 2>&1 || fail "ctest: $(cat "$WORK/run")"
for f in "ran --gtest_filter=Alpha.*-Alpha.Slow" "ran --gtest_filter=Alpha.Slow" \
         "ran --gtest_filter=Seeds/Shard.*" "ran --gtest_filter=One.*"; do
  grep -qF -- "$f" "$WORK/run" || fail "no '$f' in: $(cat "$WORK/run")"
done
grep -q "DISABLED" "$WORK/run" && fail "a disabled case was named"
# The costliest start first.
first=$(sed -n 's/^ *Start *[0-9]*: //p' "$WORK/run" | head -2 | sort | tr '\n' ' ')
[ "$first" = "demo:Alpha.Slow demo:One " ] || fail "started first: $first"

# The listing fails: the run fails and says why; the next run lists again.
(cd "$WORK/bad" && LISTING_FAILS=1 ctest --output-on-failure) > "$WORK/out" 2>&1 && fail "a run without the cases passed"
grep -q "zubo_demo_tests_NOT_LISTED" "$WORK/out" || fail "no stand-in test: $(cat "$WORK/out")"
grep -q "cannot start" "$WORK/out" || fail "the listing's error is not shown: $(cat "$WORK/out")"
(cd "$WORK/bad" && ctest) > "$WORK/out" 2>&1 || fail "listed again: $(cat "$WORK/out")"
echo "gtest groups: all checks passed"

#!/usr/bin/env bash
# What `./dev run` does with the data folder and the build, checked over a
# copy of the script with stand-ins for cmake and the program: no display
# stops it before anything is built, the data are kept between runs, only
# --fresh empties them (and says so), only the program is built, and with
# every package present nothing is installed.
set -euo pipefail
DEV=${1:?usage: dev_test.sh path/to/dev}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/root" "$WORK/shims" "$WORK/build/bin"
cp "$DEV" "$WORK/root/dev"
touch "$WORK/build/build.ninja"
cat > "$WORK/shims/cmake" <<SHIM
#!/usr/bin/env bash
echo "\$*" >> "$WORK/cmake.log"
SHIM
# The program stand-in leaves a record in the data folder it was given.
cat > "$WORK/build/bin/zubo+" <<'SHIM'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do
  if [ "$1" = "--data-folder" ]; then echo run >> "$2/runs"; fi
  shift
done
SHIM
chmod +x "$WORK/shims/cmake" "$WORK/build/bin/zubo+"
export PATH="$WORK/shims:$PATH" ZUBO_BUILD_DIR="$WORK/build"
# Package installation is the script's own business; every package is there.
export ZUBO_DEV_SKIP_INSTALL=1
fail() { echo "FAIL: $*" >&2; exit 1; }
runs() { [ -f "$WORK/root/var/data/runs" ] && wc -l < "$WORK/root/var/data/runs" || echo 0; }

# No display: the script stops first, building nothing.
if env -u DISPLAY -u WAYLAND_DISPLAY "$WORK/root/dev" run > "$WORK/out" 2>&1; then fail "ran without a display"; fi
grep -q "No display" "$WORK/out" || fail "no display message: $(cat "$WORK/out")"
[ ! -e "$WORK/cmake.log" ] || fail "built without a display"

# Two runs: the data of the first are still there at the second.
DISPLAY=:99 "$WORK/root/dev" run > "$WORK/out" 2>&1 || fail "first run: $(cat "$WORK/out")"
DISPLAY=:99 "$WORK/root/dev" run > "$WORK/out" 2>&1 || fail "second run: $(cat "$WORK/out")"
[ "$(runs)" -eq 2 ] || fail "data not kept between runs ($(runs) runs recorded)"
grep -q "var/data" "$WORK/out" || fail "the run does not say where the data live"
# Only the program's target is built.
grep -q -- "--target zubo_plus" "$WORK/cmake.log" || fail "program target not asked for: $(cat "$WORK/cmake.log")"
if grep -v -- "--target zubo_plus" "$WORK/cmake.log" | grep -q -- "--build"; then fail "a build of every target"; fi

# --fresh empties the data folder and says so.
DISPLAY=:99 "$WORK/root/dev" run --fresh > "$WORK/out" 2>&1 || fail "fresh run: $(cat "$WORK/out")"
grep -q -- "--fresh: deleting" "$WORK/out" || fail "--fresh does not say it deletes: $(cat "$WORK/out")"
[ "$(runs)" -eq 1 ] || fail "--fresh kept the old data"

# Every package present: nothing is installed, so the script needs neither
# the network nor root. The package names are checked against this machine's
# own package database (the test runs after the script installed them): a
# name that no package bears, or a virtual one, is never found installed.
for tool in apt-get sudo; do
  cat > "$WORK/shims/$tool" <<SHIM
#!/usr/bin/env bash
echo "$tool \$*" >> "$WORK/apt.log"
exit 1
SHIM
  chmod +x "$WORK/shims/$tool"
done
cat > "$WORK/shims/localedef" <<'SHIM'
#!/usr/bin/env bash
exit 0
SHIM
chmod +x "$WORK/shims/localedef"
env -u ZUBO_DEV_SKIP_INSTALL "$WORK/root/dev" build > "$WORK/out" 2>&1 || fail "build with every package present: $(cat "$WORK/out")"
[ ! -e "$WORK/apt.log" ] || fail "apt called with every package present: $(cat "$WORK/apt.log") $(cat "$WORK/out")"

# A package missing while another install holds the package manager's lock:
# the script says what it waits for, waits, then installs; a lock that stays
# past the bound fails in words.
cat > "$WORK/shims/dpkg-query" <<'SHIM'
#!/usr/bin/env bash
exit 1
SHIM
cat > "$WORK/shims/apt-get" <<SHIM
#!/usr/bin/env bash
n=\$(cat "$WORK/apt.tries" 2> /dev/null || echo 0)
echo \$((n + 1)) > "$WORK/apt.tries"
if [ "\$n" -lt "\${LOCKED_TRIES:-0}" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
echo "apt-get \$*" >> "$WORK/apt.log"
SHIM
cat > "$WORK/shims/sudo" <<'SHIM'
#!/usr/bin/env bash
exec "$@"
SHIM
chmod +x "$WORK/shims/dpkg-query" "$WORK/shims/apt-get" "$WORK/shims/sudo"
rm -f "$WORK/apt.log" "$WORK/apt.tries"
env -u ZUBO_DEV_SKIP_INSTALL LOCKED_TRIES=2 ZUBO_APT_LOCK_POLL=1 "$WORK/root/dev" build > "$WORK/out" 2>&1 ||
  fail "an install behind another's lock failed: $(cat "$WORK/out")"
grep -q "Waiting for the package manager's lock" "$WORK/out" || fail "the wait is not told: $(cat "$WORK/out")"
grep -q "held by process 4242" "$WORK/out" || fail "the wait does not name the lock: $(cat "$WORK/out")"
grep -q "apt-get update" "$WORK/apt.log" && grep -q "apt-get install -y -qq cmake" "$WORK/apt.log" ||
  fail "not installed once the lock went: $(cat "$WORK/apt.log" 2> /dev/null)"
rm -f "$WORK/apt.log" "$WORK/apt.tries"
env -u ZUBO_DEV_SKIP_INSTALL LOCKED_TRIES=99 ZUBO_APT_LOCK_POLL=1 ZUBO_APT_LOCK_WAIT=2 "$WORK/root/dev" build > "$WORK/out" 2>&1 &&
  fail "a lock that never went was taken for an install"
grep -q "still locked by another install" "$WORK/out" || fail "the given-up wait is not told: $(cat "$WORK/out")"
[ ! -e "$WORK/apt.log" ] || fail "installed under another's lock: $(cat "$WORK/apt.log")"
rm -f "$WORK/shims/dpkg-query" "$WORK/shims/apt-get" "$WORK/shims/sudo" "$WORK/apt.tries"

# ./dev test fails, naming them, when the tests leave files in the source
# tree or change its files; the developer's own edits made before the run,
# and the ignored build trees and var/, are none of its business. The source
# tree is a git work tree here as in a clone; the test stand-in does what
# TEST_ACTION says.
mkdir -p "$WORK/root/tools"
printf 'import sys\nsys.exit(0)\n' > "$WORK/root/tools/check_house"
printf '/build*/\n/var/\n' > "$WORK/root/.gitignore"
echo "read me" > "$WORK/root/README.md"
cat > "$WORK/shims/ctest" <<'SHIM'
#!/usr/bin/env bash
cd "$TEST_ROOT"
eval "$TEST_ACTION"
SHIM
chmod +x "$WORK/shims/ctest"
git -C "$WORK/root" init -q
git -C "$WORK/root" add -A
git -C "$WORK/root" -c user.name=t -c user.email=t@example.invalid commit -q -m start
export TEST_ROOT="$WORK/root" ZUBO_TEST_BUILD_DIR="$WORK/root/build-test"
mkdir -p "$WORK/root/build-test" && touch "$WORK/root/build-test/build.ninja"
dev_test() { TEST_ACTION=$1 "$WORK/root/dev" test > "$WORK/out" 2>&1; }

dev_test "true" || fail "a run that changed nothing failed: $(cat "$WORK/out")"
dev_test "mkdir -p build-test/x var/data && touch build-test/x/y var/data/z" ||
  fail "files in the ignored build tree or var/ were taken for the tests' litter: $(cat "$WORK/out")"
dev_test "touch 'zubo.ini' 'riba/zubo.ini.lock' 2> /dev/null || { mkdir riba; touch zubo.ini riba/zubo.ini.lock; }; echo more >> README.md" &&
  fail "a run that left files in the source tree passed"
for name in zubo.ini riba/zubo.ini.lock README.md; do
  grep -q "^  $name\$" "$WORK/out" || fail "$name not named: $(cat "$WORK/out")"
done
grep -q "source tree changed" "$WORK/out" || fail "no word on what went wrong: $(cat "$WORK/out")"
rm -rf "$WORK/root/zubo.ini" "$WORK/root/riba"
git -C "$WORK/root" checkout -q README.md

# The developer's own edits, made before the run, are left alone; a test
# that changes an edited file again is named.
echo "mine" >> "$WORK/root/README.md"
echo "draft" > "$WORK/root/notes.txt"
dev_test "true" || fail "the developer's own edits were taken for the tests' litter: $(cat "$WORK/out")"
dev_test "echo again >> notes.txt" && fail "a test that changed an edited file passed"
grep -q "^  notes.txt\$" "$WORK/out" || fail "notes.txt not named: $(cat "$WORK/out")"
rm "$WORK/root/notes.txt"
git -C "$WORK/root" checkout -q README.md

# A failing test run still fails when it left the tree clean.
dev_test "exit 3" && fail "a failing test run passed"
echo "dev run and dev test: ok"

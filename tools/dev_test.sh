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
echo "dev run: ok"

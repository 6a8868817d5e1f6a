#!/bin/sh
# Checks run_under_wm.sh, the runner every test under a window manager goes
# through: "$1" the runner, "$2" the case.
#   without_wm: a window manager that never takes the display, or one that
#     ends at once, fails the run clearly within the runner's bound, and the
#     test is never run.
#   at_once: runs started at the same moment each get a display of their own,
#     managed by their own window manager, and leave nothing behind.
#   two_digits: a display number of two digits that the server writes in two
#     parts (as the X server writes the number and its newline apart) is read
#     whole, never as its first digit.
# Exits 77 (skipped) where the runner's tools are missing.
set -u
runner=$1
case_name=$2
for tool in Xvfb xauth xprop openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "Skipped: $tool is not installed; ./dev installs it."
    exit 77
  fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/zubo-wm-test.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
check() {
  if ! eval "$2"; then
    echo "FAILED: $1" >&2
    failures=$((failures + 1))
  fi
}

case "$case_name" in
  without_wm)
    mkdir "$work/bin"
    for wm in never_takes ends_at_once; do
      case "$wm" in
        never_takes) printf '#!/bin/sh\nexec sleep 600\n' >"$work/bin/openbox" ;;
        ends_at_once) printf '#!/bin/sh\necho "openbox: no display" >&2\nexit 1\n' >"$work/bin/openbox" ;;
      esac
      chmod +x "$work/bin/openbox"
      rm -f "$work/ran"
      start=$(date +%s)
      PATH="$work/bin:$PATH" ZUBO_WM_WAIT_S=5 TMPDIR="$work" \
        "$runner" sh -c ': >"$1"' test "$work/ran" >"$work/out" 2>&1
      rc=$?
      took=$(($(date +%s) - start))
      echo "$wm: exit $rc after $took s: $(cat "$work/out")"
      check "$wm: the test ran without its window manager" '[ ! -e "$work/ran" ]'
      check "$wm: the run did not fail (exit $rc)" '[ "$rc" -ne 0 ] && [ "$rc" -ne 77 ]'
      check "$wm: the failure is not told" 'grep -q "the test is not run" "$work/out"'
      check "$wm: the runner waited $took s, past its bound" '[ "$took" -le 30 ]'
      check "$wm: the runner left its folder behind" '[ -z "$(ls -d "$work"/zubo-wm.* 2>/dev/null)" ]'
    done
    ;;
  at_once)
    runs=4
    i=0
    while [ "$i" -lt "$runs" ]; do
      i=$((i + 1))
      TMPDIR="$work" "$runner" sh -c \
        'echo "$DISPLAY $ZUBO_WM_PID $(xprop -root _OPENBOX_PID _NET_CLIENT_LIST | tr "\n" " ")"' \
        >"$work/run$i" 2>&1 &
    done
    wait
    i=0
    while [ "$i" -lt "$runs" ]; do
      i=$((i + 1))
      echo "run $i: $(cat "$work/run$i")"
      # ":N PID _OPENBOX_PID(CARDINAL) = PID _NET_CLIENT_LIST(WINDOW): ..."
      check "run $i had no window manager of its own" \
        'awk "{ exit !(\$5 == \$2 && \$6 ~ /^_NET_CLIENT_LIST/) }" "$work/run$i"'
    done
    displays=$(cut -d ' ' -f 1 "$work"/run* | sort -u | wc -l)
    check "the runs shared displays ($displays for $runs runs)" '[ "$displays" -eq "$runs" ]'
    check "a run left its folder behind" '[ -z "$(ls -d "$work"/zubo-wm.* 2>/dev/null)" ]'
    ;;
  two_digits)
    mkdir "$work/bin"
    real=$(command -v Xvfb)
    # The server on a free display of two digits, its number told in two
    # writes a moment apart.
    cat >"$work/bin/Xvfb" <<FAKE
#!/bin/sh
shift 2
n=57
while [ -e /tmp/.X\$n-lock ]; do n=\$((n + 1)); done
"$real" ":\$n" "\$@" &
server=\$!
trap 'kill \$server 2>/dev/null; wait \$server; exit 0' TERM INT
while [ ! -S /tmp/.X11-unix/X\$n ]; do
  kill -0 \$server 2>/dev/null || exit 1
  sleep 0.1
done
printf '%s' "\${n%?}" >&3
sleep 2
printf '%s\\n' "\${n#?}" >&3
wait \$server
FAKE
    chmod +x "$work/bin/Xvfb"
    PATH="$work/bin:$PATH" TMPDIR="$work" "$runner" sh -c 'echo "$DISPLAY"' >"$work/out" 2>&1
    rc=$?
    echo "exit $rc: $(cat "$work/out")"
    check "the run failed (exit $rc)" '[ "$rc" -eq 0 ]'
    check "the display was read as another's" 'grep -qx ":[0-9][0-9]" "$work/out"'
    ;;
  *)
    echo "Unknown case: $case_name" >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ]

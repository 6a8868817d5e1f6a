#!/usr/bin/env bash
# The house check over a small tree: an include down or within a room passes,
# one going up fails naming the file and the include, and so does a folder
# the order does not name; a test file follows its room's rule.
set -euo pipefail
CHECK=${1:?usage: check_house_test.sh path/to/check_house}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$WORK/platform/rt" "$WORK/data" "$WORK/documents/form" "$WORK/journal"
echo '#include <string>' > "$WORK/platform/rt/text.h"
printf '#include "platform/rt/text.h"\n#include "data/lockr.h"\n' > "$WORK/data/lockr.h"
printf '#include "data/lockr.h"\n#include "documents/form/moviform.h"\n#include "missing/gone.h"\n' \
  > "$WORK/documents/form/moviform.cpp"
touch "$WORK/documents/form/moviform.h" "$WORK/journal/prnotaform.h"

python3 "$CHECK" "$WORK" > "$WORK/out" 2>&1 || fail "a house in order refused: $(cat "$WORK/out")"

echo '#include "journal/prnotaform.h"' >> "$WORK/documents/form/moviform.cpp"
echo '#include "documents/form/moviform.h"' > "$WORK/data/lockr_test.cpp"
if python3 "$CHECK" "$WORK" > "$WORK/out" 2>&1; then fail "an include going up passed"; fi
grep -q 'documents/form/moviform.cpp: includes "journal/prnotaform.h"' "$WORK/out" || fail "not named: $(cat "$WORK/out")"
grep -q 'data/lockr_test.cpp: includes "documents/form/moviform.h"' "$WORK/out" || fail "test not checked: $(cat "$WORK/out")"

rm "$WORK/data/lockr_test.cpp"
sed -i '$d' "$WORK/documents/form/moviform.cpp"
mkdir "$WORK/attic" && touch "$WORK/attic/old.h"
if python3 "$CHECK" "$WORK" > "$WORK/out" 2>&1; then fail "a folder outside the order passed"; fi
grep -q '^attic/:' "$WORK/out" || fail "folder not named: $(cat "$WORK/out")"
echo "ok"

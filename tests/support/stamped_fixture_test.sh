#!/usr/bin/env bash
# stamped_fixture.sh runs a fixture script again exactly when its stamp no
# longer holds: a changed script, input or argument, a file of it changed or
# gone; and leaves no stamp when the script fails.
# Usage: stamped_fixture_test.sh WORK_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$1"
rm -rf "$work"
mkdir -p "$work/scripts"
cd "$work"
failures=0
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }

cat > scripts/make_thing.sh <<'SCRIPT'
set -euo pipefail
out="$1"
echo run >> "$(dirname "$0")/../runs"
rm -rf "$out"; mkdir -p "$out"
cat "$(dirname "$0")/thing_input.txt" > "$out/thing.img"
[ ! -e "$(dirname "$0")/../fail" ]
SCRIPT
echo one > scripts/thing_input.txt
echo unrelated > scripts/other.txt

runs() { [ -f runs ] && wc -l < runs || echo 0; }
# expect_runs WHAT N ARGS...: the fixture made N more times by this call.
expect_runs() {
  local what="$1" more="$2" before
  shift 2
  before=$(runs)
  bash "$here/stamped_fixture.sh" "$work/scripts/make_thing.sh" "$work/out" "$@" >/dev/null 2>&1 || true
  [ "$(runs)" -eq $((before + more)) ] || fail "$what: made $(($(runs) - before)) times, expected $more"
}

expect_runs "first" 1
expect_runs "nothing changed" 0
echo unrelated too > scripts/other.txt
expect_runs "a file the script does not name" 0
echo two > scripts/thing_input.txt
expect_runs "its input changed" 1
[ "$(cat out/thing.img)" = two ] || fail "the new input did not arrive"
expect_runs "an argument added" 1 --more
expect_runs "the same argument" 0 --more
expect_runs "the argument gone" 1
echo '# a comment' >> scripts/make_thing.sh
expect_runs "the script changed" 1
echo changed > out/thing.img
expect_runs "a file of it changed" 1
rm out/thing.img
expect_runs "a file of it gone" 1
touch fail
echo three > scripts/thing_input.txt
expect_runs "a failing script" 1
[ ! -e out/.fixture-stamp ] || fail "a failed script left a stamp"
rm fail
expect_runs "after the failure" 1
expect_runs "settled again" 0

[ "$failures" -eq 0 ] && echo "stamps hold and break as they should"
exit "$failures"

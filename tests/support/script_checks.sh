# Sourced by the end-to-end scripts: counted failures, equality checks, and the
# console tool run natively or under an emulator (the caller sets cli and the
# emulator array, empty natively).

failures=0

# require_fixture DIR: ends the script, naming the fixture and how to make it,
# when DIR holds no fixture stamp (tests/support/stamped_fixture.sh).
require_fixture() {
  [ -f "$1/.fixture-stamp" ] && return 0
  local name="${1%/}"
  name="${name##*/}"
  printf "The fixture '%s' is missing: %s holds no stamp. Make it with\n  ctest --test-dir %s -R '^fixture_%s$'\n" \
    "$name" "$1" "$(dirname "$(dirname "$1")")" "$name" >&2
  exit 1
}
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }
check_eq() {  # NAME EXPECTED ACTUAL
  [ "$2" == "$3" ] || fail "$1: expected [$2], got [$3]"
}

# native_path PATH: PATH as the program sees it (a Windows path under Wine).
# winepath now and then prints nothing on a loaded machine; it is asked again.
native_path() {
  if [ ${#emulator[@]} -eq 0 ]; then printf '%s' "$1"; return; fi
  local path="" attempt
  for attempt in 1 2 3 4 5; do
    path=$(winepath -w "$1" 2>/dev/null) && [ -n "$path" ] && break
    sleep 1
  done
  [ -n "$path" ] || printf 'native_path: winepath gave nothing for %s\n' "$1" >&2
  printf '%s' "$path"
}

# run ARGS...: stdout in out, stderr in err (line ends made \n), the raw bytes in
# out.raw and err.raw, the exit code in rc.
run() {
  "${emulator[@]}" "$cli" "$@" > out.raw 2> err.raw
  rc=$?
  tr -d '\r' < out.raw > out
  tr -d '\r' < err.raw > err
}

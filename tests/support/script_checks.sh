# Sourced by the end-to-end scripts: counted failures, equality checks, and the
# console tool run natively or under an emulator (the caller sets cli and the
# emulator array, empty natively).

failures=0
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }
check_eq() {  # NAME EXPECTED ACTUAL
  [ "$2" == "$3" ] || fail "$1: expected [$2], got [$3]"
}

# native_path PATH: PATH as the program sees it (a Windows path under Wine).
native_path() {
  if [ ${#emulator[@]} -gt 0 ]; then winepath -w "$1" 2>/dev/null; else printf '%s' "$1"; fi
}

# run ARGS...: stdout in out, stderr in err (line ends made \n), the raw bytes in
# out.raw and err.raw, the exit code in rc.
run() {
  "${emulator[@]}" "$cli" "$@" > out.raw 2> err.raw
  rc=$?
  tr -d '\r' < out.raw > out
  tr -d '\r' < err.raw > err
}

#!/usr/bin/env bash
# fennrook-cli on casefold directories (the casefold_volumes fixture): in modern
# mode an ITEM finds its name whatever its case, composed or decomposed, in a
# casefold directory and only there; listings, stat and copies keep the names
# as stored; classic mode matches bytes; strict mode refuses a name that is not
# UTF-8. Each file holds its own stored name.
# Usage: casefold_cli_test.sh CLI FIXTURE_DIR WORK_DIR [EMULATOR...]
set -uo pipefail
source "$(cd "$(dirname "$0")" && pwd)/../support/cli_script.sh" 1 "$@"
volumes="${fixtures[0]}"
mkdir target

# Its own run: the image first, stdout kept as it came.
run() {  # IMAGE [--classic] ARGS...: stdout in out, stderr in err, code in rc
  local image mode=()
  image=$(native_path "$volumes/$1")
  shift
  [ "${1:-}" = --classic ] && { mode=(--classic); shift; }
  "${emulator[@]}" "$cli" "${mode[@]}" -i "$image" "$@" > out 2> err.raw
  rc=$?
  tr -d '\r' < err.raw > err
}
P=Harddisk0_Partition1

# ITEM as typed, then the stored name it must find; "-" when it finds nothing.
while IFS='|' read -r mode image item stored; do
  args=()
  [ "$mode" = classic ] && args=(--classic)
  run "$image" "${args[@]}" cat "$P/$item"
  if [ "$stored" = "-" ]; then
    [ "$rc" -eq 1 ] && grep -q "No such item" err || fail "$mode $image: $item finds nothing (rc=$rc, $(cat err))"
  else
    [ "$rc" -eq 0 ] && [ "$(cat out)" = "$stored" ] ||
      fail "$mode $image: $item finds $stored (rc=$rc, got [$(cat out)], $(cat err))"
  fi
done <<CASES
modern|casefold.img|cf/readme.txt|ReadMe.TXT
modern|casefold.img|cf/README.TXT|ReadMe.TXT
modern|casefold.img|cf/ReadMe.TXT|ReadMe.TXT
modern|casefold.img|cf/äö.TXT|ÄÖ.txt
modern|casefold.img|cf/SS|ß
modern|casefold.img|cf/ẞ|ß
modern|casefold.img|cf/ΕΛΛΗΝΙΚΆ.TXT|Ελληνικά.txt
modern|casefold.img|cf/кириллица.TXT|Кириллица.txt
modern|casefold.img|cf/café.txt|$(printf 'Cafe\xcc\x81.txt')
modern|casefold.img|cf/sub/deep.TXT|deep
modern|casefold.img|cf/bad\xff|$(printf 'bad\xff')
modern|casefold.img|cf/BAD\xff|-
modern|casefold.img|cf/readme.tx|-
modern|casefold.img|CF/readme.txt|-
modern|casefold.img|plain/readme.txt|-
modern|casefold.img|plain/ReadMe.TXT|ReadMe.TXT
modern|casefold_strict.img|cf/readme.txt|ReadMe.TXT
modern|casefold_strict.img|cf/bad\xff|-
classic|casefold.img|cf/readme.txt|-
classic|casefold.img|cf/ÄÖ.txt|ÄÖ.txt
classic|casefold.img|cf/ReadMe.TXT|ReadMe.TXT
CASES

# The listing shows the names as stored.
run casefold.img ls --tsv "$P/cf"
grep -q $'\tReadMe.TXT$' out && grep -q $'\t\xc3\x84\xc3\x96.txt$' out && ! grep -q $'\treadme.txt$' out ||
  fail "ls lists the stored names: $(cat out)"
# stat names the item it found by its stored name.
run casefold.img stat "$P/cf/readme.txt"
[ "$rc" -eq 0 ] && grep -q "ReadMe.TXT" out && ! grep -q "readme.txt" out || fail "stat shows the stored name: $(cat out)"
# A copy writes the file under its stored name.
run casefold.img copy "$(native_path "$work/target")" "$P/cf/readme.txt" "$P/cf/äö.TXT" < /dev/null
[ "$rc" -eq 0 ] || fail "copy by folded names (rc=$rc, $(cat err))"
[ "$(cat target/ReadMe.TXT 2>/dev/null)" = "ReadMe.TXT" ] && [ "$(cat target/ÄÖ.txt 2>/dev/null)" = "ÄÖ.txt" ] ||
  fail "the copies keep the stored names: $(ls target)"
[ ! -e target/readme.txt ] || fail "no copy under the typed name"

[ "$failures" -eq 0 ] && echo "all casefold checks passed"
exit $((failures > 0))

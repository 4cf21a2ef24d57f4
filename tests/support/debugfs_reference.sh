# Sourced by the fixture and end-to-end scripts: what debugfs says of an image,
# in the forms the tests compare with.

# list_directory IMAGE PATH: dir TAB name TAB inode TAB mode (octal) for every
# directory from PATH down, records in on-disk order, "." and ".." left out.
list_directory() {
  local line rest inode mode name child
  debugfs -R "ls -p \"$2\"" "$1" 2>/dev/null | while IFS= read -r line; do
    [ -n "$line" ] || continue
    # /inode/mode/uid/gid/name/size/ (a name holds no '/')
    rest="${line#/}"; inode="${rest%%/*}"; rest="${rest#*/}"; mode="${rest%%/*}"; rest="${rest#*/}"
    rest="${rest#*/}"; rest="${rest#*/}"; name="${rest%%/*}"
    # Unused records (inode 0) are listed too, with empty names.
    [ "$inode" = 0 ] || [ "$name" = "." ] || [ "$name" = ".." ] && continue
    printf '%s\t%s\t%s\t%s\n' "$2" "$name" "$inode" "$mode"
    if [ "${mode:0:2}" = "04" ]; then
      if [ "$2" = "/" ]; then child="/$name"; else child="$2/$name"; fi
      list_directory "$1" "$child"
    fi
  done
}

# Awk functions for debugfs stat's times, "0xLOW" or on wide inodes
# "0xLOW:EXTRA": seconds(field) is the low half signed plus the extra's two
# epoch bits, as a decimal text.
debugfs_time_functions='
  function unsigned(hex,   v, i) {
    v = 0; hex = tolower(hex)
    for (i = 1; i <= length(hex); i++) v = v * 16 + index("0123456789abcdef", substr(hex, i, 1)) - 1
    return v
  }
  function seconds(field,   low, extra) {
    low = unsigned(substr(field, 3, 8)); if (low >= 2147483648) low -= 4294967296
    extra = index(field, ":") ? unsigned(substr(field, 12, 8)) : 0
    return sprintf("%.0f", low + (extra % 4) * 4294967296)
  }'

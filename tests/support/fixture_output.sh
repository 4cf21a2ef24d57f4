# Sourced by the fixture scripts that make images: a fresh output folder and
# the byte pattern their files are made of.

# fixture_output DIR: DIR emptied, made and entered, debugfs quiet and in C.
fixture_output() {
  rm -rf "$1"
  mkdir -p "$1"
  cd "$1"
  export LC_ALL=C DEBUGFS_PAGER=__none__ PAGER=__none__
}

pattern() {  # bytes seed: a deterministic byte pattern, printable
  awk -v n="$1" -v seed="$2" 'BEGIN { for (i = 0; i < n; i++) printf "%c", 33 + (i * 7 + seed) % 90 }'
}

# numbered_pattern SIZE SEED: SIZE bytes of "SEED:0000000;" pieces numbered on,
# so that bytes differ from offset to offset and from file to file.
numbered_pattern() {
  awk -v size="$1" -v seed="$2" 'BEGIN {
    for (i = 0; total < size; i++) { s = sprintf("%s:%07d;", seed, i); printf "%s", s; total += length(s) }
  }' | head -c "$1"
}

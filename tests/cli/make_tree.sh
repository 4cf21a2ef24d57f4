#!/usr/bin/env bash
# The source tree of the console-tool tests: files across the block-map levels
# of 1 KiB blocks, every kind mke2fs copies, awkward names and times.
# Usage: make_tree.sh DIR
set -euo pipefail
t="$1"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$t"

random_bytes() { head -c "$1" /dev/urandom; }

printf 'hello\n' > readme
: > empty
printf 'x' > one
random_bytes 1023 > k1023
random_bytes 1024 > k1024
random_bytes 1025 > k1025
random_bytes 12288 > direct_limit   # the twelve direct blocks, full
random_bytes 12289 > single_index   # one byte into the single index block
random_bytes 300000 > double_index  # past 268 blocks: the double index
# Sparse, past 64 MiB + 268 KiB: the triple index, with holes read as zeros.
truncate -s 70M sparse
printf 'head' | dd of=sparse conv=notrunc status=none
printf 'tail' >> sparse

ln -s readme link
ln -s "$(printf 'target/%.0s' $(seq 15))end" long_link  # too long to live in the inode
mkfifo fifo
mkdir -p "with space" deep/a/b/c/d tmp many
printf 'inner\n' > "with space/inner file"
printf 'deep\n' > deep/a/b/c/d/file
printf 'utf8\n' > "$(printf 'gr\303\274\303\237e.txt')"
printf 'dash\n' > ./-dash
printf 'long\n' > "$(printf 'n%.0s' $(seq 255))"
for i in $(seq -w 0 399); do printf '%s\n' "$i" > "many/entry_number_$i"; done

chmod 4755 k1025
chmod 2750 k1024
chmod 1777 tmp
chmod 0600 one

TZ=UTC0 touch -h -d '2020-01-02 03:04:05' readme link
TZ=UTC0 touch -a -d '2021-05-06 07:08:09' readme    # read later than written: Access tells from Modified
TZ=UTC0 touch -d '1960-06-01 12:00:00' one          # before 1970: negative seconds
TZ=UTC0 touch -a -d '1965-02-03 04:05:06' one
TZ=UTC0 touch -d '2038-01-19 03:14:07' empty        # the last signed 32-bit second
TZ=UTC0 touch -d '1970-01-01 00:00:00' k1023

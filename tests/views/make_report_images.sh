#!/usr/bin/env bash
# The image of the copy report window test, made by mke2fs and debugfs: a folder
# with what a modern copy leaves out (a link, a fifo, a device), names Windows
# does not take (a colon, a name of dots) and two names that differ in case only,
# with debugfs's listing of it; and a folder holding a stray "." record.
# Usage: make_report_images.sh OUT_DIR
set -euo pipefail
out="$1"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$out"

mkdir -p tree/report/folder
printf 'plain\n' > tree/report/plain.txt
printf 'inner\n' > tree/report/folder/inner.txt
printf 'colon\n' > 'tree/report/co:lon.txt'
printf 'dots\n' > 'tree/report/...'
printf 'upper\n' > tree/report/Twin.txt
printf 'lower\n' > tree/report/twin.txt
ln -s plain.txt tree/report/link
mkfifo tree/report/fifo
mke2fs -q -F -t ext2 -b 1024 -I 128 -d tree report.img 2048 >/dev/null 2>&1
# debugfs makes a node in its current directory only.
printf 'cd /report\nmknod device c 1 3\n' | debugfs -w -f - report.img >/dev/null 2>&1

# One line per entry: /inode/mode/uid/gid/name/size/
debugfs -R "ls -p /report" report.img 2>/dev/null | grep -v '^$' > report_listing.txt
grep -q '/device/' report_listing.txt || { echo "debugfs made no device" >&2; exit 1; }

# A folder whose record of a file is named "." (damage a copy must tell): the
# file is written as dotF and its record renamed in place.
mkdir -p strays/strays
printf 'stray\n' > strays/strays/dotF
printf 'file\n' > strays/strays/file.txt
mke2fs -q -F -t ext2 -b 1024 -I 128 -d strays strays.img 2048 >/dev/null 2>&1
python3 - strays.img <<'EOF'
import subprocess, sys
image = sys.argv[1]
blocks = subprocess.run(["debugfs", "-R", "blocks /strays", image], capture_output=True, text=True).stdout.split()
with open(image, "r+b") as f:
    for b in map(int, blocks):
        f.seek(b * 1024)
        data = bytearray(f.read(1024))
        at = data.find(b"dotF")
        if at >= 8:
            data[at] = ord(".")
            data[at - 2] = 1  # the record's name length
            f.seek(b * 1024)
            f.write(data)
            sys.exit(0)
sys.exit("no record dotF in /strays")
EOF
echo ok > done

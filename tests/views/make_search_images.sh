#!/usr/bin/env bash
# Volumes to search, made by mke2fs -d from a tree, with what find -iname
# gives on the read-only loop mount of each: a small real-looking tree, the
# same with one folder's block zeroed, and a volume of 200,000 names.
set -euo pipefail
out="$1"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$out"

mkdir -p tree/home/ann/Documents/reports tree/home/ann/Pictures tree/etc/cron.d tree/var/log/old \
  tree/home/bob/Reporting tree/srv/damaged
printf 'q1\n' > tree/home/ann/Documents/reports/Q1_Report.txt
printf 'q2\n' > tree/home/ann/Documents/reports/q2-report.PDF
printf 'x\n' > tree/home/ann/Documents/notes.txt
printf 'x\n' > tree/home/ann/Documents/REPORT
printf 'x\n' > "tree/home/ann/Documents/r$(printf '\303\251')port.txt"
printf 'x\n' > tree/home/bob/Reporting/summary.txt
printf 'x\n' > tree/home/bob/annual_report_2026.ods
printf 'x\n' > tree/etc/cron.d/reportd
printf 'x\n' > tree/var/log/old/report.1.gz
printf 'x\n' > tree/srv/damaged/report_inside.txt
ln -s ../home/ann/Documents/reports tree/etc/report_link
for i in $(seq 1 60); do printf '%s\n' "$i" > "tree/home/ann/Pictures/IMG_$(printf '%04d' "$i").jpg"; done
for i in $(seq 1 40); do printf '%s\n' "$i" > "tree/var/log/old/syslog.$i"; done
printf 'x\n' > tree/var/log/old/report.2.gz
mke2fs -q -F -t ext4 -L tree -d tree search.img 16M >/dev/null 2>&1

mnt=$(mktemp -d)
trap 'umount "$mnt" 2>/dev/null || true; rmdir "$mnt"' EXIT
# One path a line, inside the volume, the items of one search in the order given.
found_on_mount() {
  mount -o ro,loop "$1" "$mnt"
  (cd "$mnt" && find . -mindepth 1 -iname "$2" | sed 's|^\./||' | LC_ALL=C sort)
  umount "$mnt"
}
found_on_mount search.img '*report*' > report_found.txt
found_on_mount search.img 'img_00?5.jpg' > wildcard_found.txt
(mount -o ro,loop search.img "$mnt" && cd "$mnt" && find . -mindepth 1 -iname '*report*' -iname '*.txt' |
  sed 's|^\./||' | LC_ALL=C sort; cd /; umount "$mnt") > two_words_found.txt
(mount -o ro,loop search.img "$mnt" && cd "$mnt" && find . -mindepth 1 | wc -l; cd /; umount "$mnt") \
  > search_count.txt

# The folder srv/damaged with its only block zeroed: it cannot be read.
cp search.img damaged.img
block=$(debugfs -R "blocks /srv/damaged" damaged.img 2>/dev/null | awk '{print $1}')
dd if=/dev/zero of=damaged.img bs=1024 seek="$block" count=1 conv=notrunc status=none
blocksize=$(dumpe2fs -h damaged.img 2>/dev/null | awk '/^Block size:/ {print $3}')
if [ "$blocksize" != 1024 ]; then
  cp search.img damaged.img
  dd if=/dev/zero of=damaged.img bs="$blocksize" seek="$block" count=1 conv=notrunc status=none
fi

# 200 folders of 1,000 names, each folder's names hard links to one file: many
# names, little room.
mkdir big
python3 - <<'PY'
import os
for d in range(200):
    folder = "big/d%03d" % d
    os.mkdir(folder)
    with open(folder + "/f0000", "w") as f:
        f.write("x\n")
    for n in range(1, 1000):
        os.link(folder + "/f0000", "%s/f%04d" % (folder, n))
PY
mke2fs -q -F -t ext4 -L big -N 4096 -d big big.img 64M >/dev/null 2>&1
rm -rf tree big
echo ok > done

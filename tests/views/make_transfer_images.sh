#!/usr/bin/env bash
# The image that drags, Copy, Open and Save as take files out of: an ext4 volume
# made by mke2fs -d, with what debugfs dumps of it (rdump and dump -p keep the
# modification times) as the reference the received files are compared with.
set -euo pipefail
out="$1"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$out"

t=tree
mkdir -p "$t/drag/sub/deeper" "$t/drag/empty_dir" "$t/open"
printf 'hello from the volume\r\n' > "$t/drag/readme.txt"
: > "$t/drag/empty.txt"
# Past one stream read (64 KiB) and several blocks, with a hole.
numbered_pattern 300001 big > "$t/drag/big.bin"
truncate -s 500000 "$t/drag/big.bin"
printf 'inner\n' > "$t/drag/sub/inner.txt"
numbered_pattern 70000 deep > "$t/drag/sub/deeper/deep.bin"
printf 'colon\n' > "$t/drag/co:lon.txt"
ln -s readme.txt "$t/drag/link_to_readme"
mkfifo "$t/drag/fifo"
# Names that only case tells apart, in Greek and Cyrillic: one file each on Linux,
# the same name to Windows.
mkdir -p "$t/cases"
printf 'small logos\n' > "$t/cases/"$'\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82'".txt"
printf 'capital logos\n' > "$t/cases/"$'\xce\x9b\xce\x8c\xce\x93\xce\x9f\xce\xa3'".TXT"
printf 'small dok\n' > "$t/cases/"$'\xd0\xb4\xd0\xbe\xd0\xba'
printf 'capital dok\n' > "$t/cases/"$'\xd0\x94\xd0\x9e\xd0\x9a'
printf 'Notes kept on the volume.\r\nSecond line.\r\n' > "$t/open/notes.txt"
numbered_pattern 5000 saved > "$t/open/report.dat"
# More than Open copies without asking, held as a hole.
truncate -s $((300 * 1024 * 1024)) "$t/open/huge.bin"
# Files that Windows runs when they are opened; the script leaves a mark where
# the test looks, should anything start it.
mkdir -p "$t/programs"
marker="Z:$(pwd | tr / '\\')\\program-ran.txt"
printf '@echo ran > "%s"\r\n' "$marker" > "$t/programs/setup.bat"
cp "$t/programs/setup.bat" "$t/programs/report"$'\xe2\x80\xae'"txt.bat"
printf 'MZ\x90\x00' > "$t/programs/tool.exe"
printf 'L\x00\x00\x00\x01\x14\x02\x00' > "$t/programs/doc.lnk"
printf '[InternetShortcut]\r\nURL=file:///C:/windows/notepad.exe\r\n' > "$t/programs/site.url"
find "$t" -exec touch -h -d @1500000000 {} +
touch -d @1234567890 "$t/drag/readme.txt"
touch -d @1000000000 "$t/drag/sub/deeper/deep.bin"
touch -d @1600000000 "$t/open/notes.txt" "$t/open/report.dat"
touch -d @1400000000 "$t/drag/sub"

mke2fs -q -F -t ext4 -d "$t" transfer.img 16M 2>/dev/null
rm -rf "$t"

# The reference: what debugfs itself writes of the same files.
mkdir -p reference
debugfs -R "rdump /drag reference" transfer.img >/dev/null 2>&1
debugfs -R "dump -p /open/notes.txt reference/notes.txt" transfer.img >/dev/null 2>&1
debugfs -R "dump -p /open/report.dat reference/report.dat" transfer.img >/dev/null 2>&1
# The same bytes under the names a Windows target gives them (':' is '_'), which
# the Windows side of the tests can open.
cp -a reference/drag windows-reference
find windows-reference -depth -name '*:*' -execdir bash -c 'mv -- "$1" "${1//:/_}"' _ {} \;
# Of the tree, the files and directories only, with size and modification time.
(cd reference/drag && find . -mindepth 1 \( -type f -o -type d \) -printf '%y %s %T@ %P\n' | sort -k4) > drag.manifest
test -s drag.manifest

# A drag long enough to be seen: 300 MiB of data with no holes, which a drop
# target reads for seconds, and a second row to click meanwhile. The file kept
# beside the image is what the received one is compared with.
mkdir -p large_tree/large
head -c $((300 * 1024 * 1024)) /dev/urandom > large_tree/large/large.bin
printf 'another row\r\n' > large_tree/large/other.txt
mke2fs -q -F -t ext4 -d large_tree large.img 360M 2>/dev/null
mv large_tree/large/large.bin large.bin
rm -rf large_tree
test -s large.img

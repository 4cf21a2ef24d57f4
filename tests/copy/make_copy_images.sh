#!/usr/bin/env bash
# The images the copy tests copy out of: a generated tree made into ext2 with
# 1 KiB and 4 KiB blocks and into ext4 (for modern mode), and a damaged image with names and directories that
# no host tree can hold. The source trees stay beside them for comparison.
set -euo pipefail
out="$1"
source "$(dirname "$0")/../support/fixture_output.sh"
fixture_output "$out"

stamp() {  # seconds path...
  local seconds="$1"; shift
  touch -h -d "@$seconds" "$@"
}

make_tree() {
  local t="$1"
  mkdir -p "$t/top/nested/a/b/c" "$t/top/empty_dir" "$t/top/dir:with:colons" "$t/answers" "$t/progress"
  : > "$t/top/empty.txt"
  printf 'hello\n' > "$t/top/small.txt"
  numbered_pattern 262145 chunked > "$t/top/chunked.bin"
  numbered_pattern 600000 big > "$t/top/big.bin"
  truncate -s 204800 "$t/top/sparse.bin"
  printf 'island in the hole' | dd of="$t/top/sparse.bin" bs=1 seek=150000 conv=notrunc status=none
  printf 'colon\n' > "$t/top/colon:name.txt"
  printf 'inside\n' > "$t/top/dir:with:colons/inside.txt"
  printf 'deep\n' > "$t/top/nested/a/b/c/deep.txt"
  numbered_pattern 5000 sibling > "$t/top/nested/a/sibling.txt"
  printf 'epoch\n' > "$t/top/epoch.txt"
  printf 'before\n' > "$t/top/before_1970.txt"
  ln -s small.txt "$t/top/link_to_small"
  mkfifo "$t/top/fifo"
  for i in 1 2 3 4 5; do printf 'new content of f%s\n' "$i" > "$t/answers/f$i"; done
  numbered_pattern 100 p100 > "$t/progress/p100.bin"
  numbered_pattern 150 p150 > "$t/progress/p150.bin"
  numbered_pattern 1000 t1000 > "$t/progress/t1000.bin"
  find "$t" -exec touch -h -d @1000000000 {} +
  stamp 0 "$t/top/epoch.txt"
  stamp -86400 "$t/top/before_1970.txt"
  stamp 1234567890 "$t/top/chunked.bin"
  stamp 2147483647 "$t/top/big.bin"
}

make_image() {  # image block-size tree
  rm -f "$1"
  mke2fs -q -F -t ext2 -I 128 -b "$2" -d "$3" "$1" 8M 2>/dev/null
}

make_tree tree
make_image tree_1k.img 1024 tree
make_image tree_4k.img 4096 tree
# Extents, inline data, 256-byte inodes; and a file dated past 2038, which only
# debugfs can set (mke2fs -d keeps the low 32 bits of a time). With inline data
# mke2fs 1.47 cuts a file that ends in a hole at its last data block: debugfs
# gives sparse.bin its size back.
mke2fs -q -F -t ext4 -O inline_data -d tree tree_ext4.img 16M 2>/dev/null
debugfs -w -f - tree_ext4.img >/dev/null 2>&1 <<CMDS
sif /top/sparse.bin size $(stat -c %s tree/top/sparse.bin)
mkdir /wide
write tree/top/small.txt /wide/future.txt
sif /wide/future.txt mtime @4107819967
CMDS
# A file of 4 GiB and 5 bytes, sparse, for the copy engine's 64-bit sizes.
truncate -s $((4 * 1024 * 1024 * 1024 + 5)) huge.src
printf 'head' | dd of=huge.src conv=notrunc status=none
printf 'tail!' | dd of=huge.src bs=1 seek=$((4 * 1024 * 1024 * 1024)) conv=notrunc status=none
mke2fs -q -F -t ext4 huge_ext4.img 16M 2>/dev/null
debugfs -w -R "write huge.src huge" huge_ext4.img >/dev/null 2>&1
rm -f huge.src
# What a copy must reproduce: directories and regular files, with their sizes
# and modification times; links and fifos are not copied.
(cd tree && find . -mindepth 1 \( -type f -o -type d \) -printf '%y %s %T@ %P\n' | sort -k4) > tree.manifest

# The damaged image starts from a small tree, then debugfs and byte patches
# give it what only a damaged or foreign volume holds.
mkdir -p hostile/mended hostile/mended_empty hostile/cycle/inner hostile/damaged
deep=hostile/deep
for _ in $(seq 300); do deep="$deep/d"; done
mkdir -p "$deep"
printf 'bottom\n' > "$deep/bottom.txt"
head -c 262144 /dev/zero | tr '\0' '\252' > hostile/damaged/aa.bin
numbered_pattern 600000 bad > hostile/damaged/bad.bin
printf 'x\n' > hostile/mended_empty/emptyXname
for name in con NUL.txt lpt1.tar.gz Com9 aux.c 'CON .txt' slashXname dotdotXX dotX plain.txt; do
  printf '%s\n' "$name" > "hostile/mended/$name"
done
printf 'cycle\n' > hostile/cycle/inner/file.txt
# Names only a crafted volume holds: a NUL inside (made from Z below), and
# records named "." and ".." that are not the directory's own.
mkdir -p hostile/crafted hostile/strays/inner
for name in CONZx NULZx ..Zzz COM1Z.txt; do printf '%s\n' "$name" > "hostile/crafted/$name"; done
printf 'in\n' > hostile/strays/inner/in.txt
printf 'file\n' > hostile/strays/file.txt
printf 'dot file\n' > hostile/strays/dotF
# A name that would rewrite a terminal: a title, a cleared screen, a line start.
mkdir -p hostile/terminal
printf 'fake\n' > "hostile/terminal/$(printf '\033]0;owned\007\033[2J\rOK all files copied')"
# A folder that holds one name twice: twinB's record is renamed below.
mkdir -p hostile/twins
printf 'first twin\n' > hostile/twins/twinA
printf 'second twin\n' > hostile/twins/twinB
make_image hostile.img 1024 hostile

dbg() { debugfs -w -R "$1" hostile.img >/dev/null 2>&1; }
dbg 'write hostile/mended/plain.txt /mended/back\slash'
dbg 'ln /cycle /cycle/inner/loop'
dbg 'mkdir /dir:bad'
dbg 'write hostile/mended/plain.txt /dir:bad/first'
dbg 'write hostile/mended/plain.txt /dir:bad/victim'
dbg 'write hostile/mended/plain.txt /dir:bad/after'
# A data block far outside the volume, in the first chunk of the file.
dbg 'sif /damaged/bad.bin block[5] 99999999'
dbg 'ln /strays/inner /strays/dotdotDD'

# Renames and damage inside directory blocks, record by record.
python3 - hostile.img <<'PY'
import struct, subprocess, sys
image = sys.argv[1]
block_size = 1024

def directory_blocks(path):
    text = subprocess.run(["debugfs", "-R", "blocks " + path, image],
                          capture_output=True, text=True).stdout
    return [int(b) for b in text.split()]

def patch(path, old, new=None, rec_len=None, name_len=None):
    with open(image, "r+b") as f:
        for b in directory_blocks(path):
            f.seek(b * block_size)
            data = bytearray(f.read(block_size))
            at = 0
            while at + 8 <= block_size:
                inode, length, nlen = struct.unpack_from("<IHB", data, at)
                if length < 8:
                    break
                if inode and data[at + 8:at + 8 + nlen] == old:
                    if new is not None:
                        data[at + 8:at + 8 + len(new)] = new
                    if name_len is not None:
                        data[at + 6] = name_len
                    if rec_len is not None:
                        struct.pack_into("<H", data, at + 4, rec_len)
                    f.seek(b * block_size)
                    f.write(data)
                    return
                at += length
    sys.exit("no record %r in %s" % (old, path))

patch("/mended", b"slashXname", new=b"slash/name")
patch("/mended", b"dotdotXX", new=b"..", name_len=2)
patch("/mended", b"dotX", new=b".", name_len=1)
patch("/mended_empty", b"emptyXname", name_len=0)
patch("/dir:bad", b"victim", rec_len=0)
for name in (b"CONZx", b"NULZx", b"..Zzz", b"COM1Z.txt"):
    patch("/crafted", name, new=name.replace(b"Z", b"\0"))
patch("/strays", b"dotdotDD", new=b"..", name_len=2)
patch("/strays", b"dotF", new=b".", name_len=1)
patch("/twins", b"twinB", new=b"twinA")
PY

# A volume cut short inside the data of its largest file: the image ends in
# the middle of big.bin's blocks.
cut_block=$(debugfs -R "blocks /top/big.bin" tree_1k.img 2>/dev/null | awk '{ print $(int(NF / 2)) }')
head -c $((cut_block * 1024)) tree_1k.img > truncated_1k.img

# The modern image: names in UTF-8 and in another encoding, characters Windows
# refuses, a path of more than 300 characters, every kind that is not copied,
# folders with times of their own, and (made by debugfs, in this order) names
# that meet once mapped or once compared without case.
m=modern
mkdir -p "$m/utf8/Ordner ä" "$m/refused" "$m/nonutf8" "$m/kinds" "$m/times/a/b" "$m/obstacles/sub"
printf 'müller\n' > "$m/utf8/Müller.txt"
printf 'nihongo\n' > "$m/utf8/日本語.txt"
printf 'emoji\n' > "$m/utf8/emoji 😀.txt"
printf 'inside\n' > "$m/utf8/Ordner ä/inside.txt"
for name in 'what?.txt' 'a<b>c|d"e*f.txt' "$(printf 'ctl\001x')" 'dot.' 'space ' 'con.txt' 'COM¹.txt' 'colon:name'; do
  printf '%s\n' "$name" > "$m/refused/$name"
done
printf 'latin1\n' > "$m/nonutf8/$(printf 'caf\351.txt')"
printf 'broken\n' > "$m/nonutf8/$(printf '\303(bad')"
long="$m/long"
for i in 1 2 3 4 5 6; do long="$long/$(printf 'segment%.0s' $(seq 7))_$i"; done
mkdir -p "$long"
printf 'far down\n' > "$long/bottom.txt"
ln -s ../utf8 "$m/kinds/link"
mkfifo "$m/kinds/fifo"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$m/kinds/socket"
printf 'plain\n' > "$m/kinds/plain.txt"
printf 'f\n' > "$m/times/a/b/f.txt"
printf 'sub\n' > "$m/obstacles/sub/file.txt"
printf 'plain\n' > "$m/obstacles/plain"
printf 'after\n' > "$m/obstacles/after.txt"
find "$m" -exec touch -h -d @1000000000 {} +
# Folders last: what is made inside a folder changes its time.
stamp 1200000000 "$m/times/a/b"
stamp 1300000000 "$m/times/a"
stamp 1400000000 "$m/times"
make_image modern.img 1024 "$m"
rm -f "$m/kinds/socket"

mdbg() { debugfs -w -R "$1" modern.img >/dev/null 2>&1; }
# mknod names its node in the current folder, whatever the path says.
printf 'cd /kinds\nmknod char c 1 3\nmknod block b 7 0\n' | debugfs -w -f - modern.img >/dev/null 2>&1
for pair in 'cases Index.html index.html' 'mapped a:b.txt a_b.txt' "mapped $(printf 'L%.0s' $(seq 254)): $(printf 'L%.0s' $(seq 254))_"; do
  read -r folder first second <<< "$pair"
  [ -n "$(debugfs -R "ls /$folder" modern.img 2>/dev/null)" ] || mdbg "mkdir /$folder"
  printf 'first %s\n' "$first" > "$m/first"
  printf 'second %s\n' "$second" > "$m/second"
  mdbg "write $m/first /$folder/$first"
  mdbg "write $m/second /$folder/$second"
done
printf 'one\n' > "$m/first"
printf 'two\n' > "$m/second"
mdbg 'mkdir /cases/Docs'
mdbg "write $m/first /cases/Docs/one"
mdbg 'mkdir /cases/docs'
mdbg "write $m/second /cases/docs/two"
mdbg "write $m/first /cases/Readme"
mdbg 'mkdir /cases/README'
rm -f "$m/first" "$m/second"

# Many files for the writers of a modern copy: 400 of 0 to 40 KB in eight
# folders, each with its own bytes and time.
mkdir -p many
for i in $(seq 0 399); do
  d="many/d$((i % 8))"
  mkdir -p "$d"
  numbered_pattern $(((i * 7919) % 40000)) "many$i" > "$d/f$i.bin"
  touch -d "@$((1000000000 + i * 3600))" "$d/f$i.bin"
done
mke2fs -q -F -t ext4 -N 512 -d many many_ext4.img 24M 2>/dev/null
# The same files through index blocks (1 KiB ext2) and through the tables of
# virtual machine disks, which every writer reads at once; the QCOW2 disk in
# clusters of 512 bytes, so that its reads look up hundreds of L2 tables.
mke2fs -q -F -t ext2 -I 128 -b 1024 -N 512 -d many many_1k.img 24M 2>/dev/null
qemu-img convert -f raw -O vhdx -o subformat=dynamic many_ext4.img many_ext4.vhdx
qemu-img convert -f raw -O qcow2 -o cluster_size=512 many_ext4.img many_ext4.qcow2
(cd many && find . -mindepth 1 -type f -printf '%s %T@ %P\n' | sort -k3) > many.manifest

# Holes: through extents (ext4) and through zero index pointers at every level
# (ext2, 1 KiB blocks: a hole past the double index reaches into the triple).
mkdir -p holes
make_holes() {  # file size data-offset...
  local file="$1" size="$2"; shift 2
  truncate -s "$size" "$file"
  for at in "$@"; do printf 'data at %s' "$at" | dd of="$file" bs=1 seek="$at" conv=notrunc status=none; done
}
make_holes holes/spread.bin $((40 * 1024 * 1024)) 0 $((300 * 1024)) $((20 * 1024 * 1024))
make_holes holes/tail_hole.bin $((3 * 1024 * 1024)) 5000
make_holes holes/short_holes.bin 200000 0 40000 80000 120000 160000
make_holes holes/far.bin $((80 * 1024 * 1024)) $((70 * 1024 * 1024))
find holes -type f -exec touch -d @1100000000 {} +
mke2fs -q -F -t ext4 -d holes holes_ext4.img 8M 2>/dev/null
mke2fs -q -F -t ext2 -I 128 -b 1024 -d holes holes_1k.img 8M 2>/dev/null
# A size field of 128 GiB on a file of three bytes.
printf 'abc' > holes.small
debugfs -w -f - holes_ext4.img >/dev/null 2>&1 <<CMDS
write holes.small /claims_128g
sif /claims_128g size $((128 * 1024 * 1024 * 1024))
CMDS
rm -f holes.small
# Names that Windows takes for one: case, a trailing dot, and ':' which the
# classic copy writes as '_'; either of a pair may come first.
mkdir -p meeting/names
printf 'first readme\n' > meeting/names/Readme.txt
printf 'second readme\n' > meeting/names/README.TXT
printf 'first notes\n' > meeting/names/notes
printf 'second notes\n' > meeting/names/notes.
printf 'first colon\n' > meeting/names/a:b
printf 'second colon\n' > meeting/names/a_b
mke2fs -q -F -t ext2 -I 128 -b 1024 -d meeting meeting_1k.img 4M 2>/dev/null

echo ok > done


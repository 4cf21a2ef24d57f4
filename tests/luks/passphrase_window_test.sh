#!/usr/bin/env bash
# fennrook-image.exe under Wine and Xvfb on a LUKS2 image of the luks fixture:
# the passphrase dialog comes up at the start; a wrong passphrase keeps it up
# (it asks again), the right one closes it and the volume's folders show;
# Cancel leaves the volume locked, a drive in the tree that asks again when it
# is selected, and opens with the right passphrase then. On an image whose
# LVM2 group holds two LUKS volumes (one holding a group of its own), both
# left locked are rows of My Computer, and Enter on each asks and opens it in
# place, the inner group's volume at once. Screenshots of each step go to WORK_DIR.
# Usage: passphrase_window_test.sh EXE FIXTURE_DIR WORK_DIR
set -uo pipefail
exe="$1"
fixture="$2"
work="$3"
source "$(cd "$(dirname "$0")" && pwd)/../support/script_checks.sh"
emulator=(wine)
export WINEDEBUG="${WINEDEBUG:--all}"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$fixture/luks2-argon2id.img" laptop.img
cp "$fixture/lvm-luks.img" vault.img

dialog_title="Unlock encrypted volume"
# wait_for PRESENT|GONE: polls for the dialog until it is in that state; false after 120 s.
wait_for() {
  local i
  for i in $(seq 240); do
    if xdotool search --name "$dialog_title" >/dev/null 2>&1; then
      [ "$1" = PRESENT ] && return 0
    else
      [ "$1" = GONE ] && return 0
    fi
    sleep 0.5
  done
  return 1
}
shot() { import -window root "$work/$1.png" 2>/dev/null; }
type_in_dialog() {  # TEXT KEY
  local w
  w=$(xdotool search --name "$dialog_title" | head -n 1)
  xdotool windowfocus --sync "$w" 2>/dev/null
  xdotool type --delay 20 "$1"
  xdotool key "$2"
}

start() {  # [IMAGE]
  wine "$exe" "$(native_path "$work/${1:-laptop.img}")" > wine.log 2>&1 &
  app=$!
}
stop() { kill "$app" 2>/dev/null; wait "$app" 2>/dev/null; }
# The main window names the folder it shows: "My Computer - Fennrook".
main_window() { xdotool search --name " - Fennrook\$" 2>/dev/null | head -n 1; }
shown_folder() { local w; w=$(main_window); [ -n "$w" ] && xdotool getwindowname "$w" | sed 's/ - Fennrook$//'; }
press_in_main() {  # KEY...
  local w
  w=$(main_window)
  xdotool windowfocus --sync "$w" 2>/dev/null
  xdotool key "$@"
}

start
wait_for PRESENT || fail "the dialog did not come up"
shot asking
type_in_dialog "not the passphrase" Return
sleep 3
wait_for PRESENT || fail "a wrong passphrase closed the dialog"
shot wrong-passphrase
type_in_dialog "correct horse battery" Return
wait_for GONE || fail "the right passphrase left the dialog up"
sleep 2
shot unlocked
stop

start
wait_for PRESENT || fail "the dialog did not come up the second time"
type_in_dialog "" Escape
wait_for GONE || fail "Cancel left the dialog up"
sleep 2
shot cancelled
# The locked drive under My Computer: the Down key selects it.
press_in_main Down
wait_for PRESENT || fail "selecting the locked drive did not ask for its passphrase"
shot asking-again
type_in_dialog "" Escape
wait_for GONE || fail "Cancel left the dialog up when the drive was selected"
sleep 1
case "$(shown_folder)" in
  Harddisk* | argon2id\ \(*) fail "a cancelled unlock showed the drive's folder: $(shown_folder)" ;;
esac
press_in_main Up Down
wait_for PRESENT || fail "the locked drive did not ask again after Cancel"
type_in_dialog "correct horse battery" Return
wait_for GONE || fail "the right passphrase left the dialog up for the locked drive"
sleep 2
press_in_main Right
sleep 2
shot unlocked-later
case "$(shown_folder)" in
  argon2id\ \(*\ ext4\)) ;;
  *) fail "the unlocked drive's folder is not shown: '$(shown_folder)'" ;;
esac
# Its first folder, below it in the tree.
press_in_main Down
sleep 2
case "$(shown_folder)" in
  argon2id\ \(*\ ext4\)/?*) ;;
  *) fail "the unlocked drive shows no folder in the tree: '$(shown_folder)'" ;;
esac
stop

# LUKS in logical volumes: each asked for at the start, in the group's order.
dialog_shown() { xdotool search --name "$dialog_title" 2>/dev/null | head -n 1; }
start vault.img
wait_for PRESENT || fail "the dialog did not come up for the first logical volume"
shot asking-logical-volume
first=$(dialog_shown)
type_in_dialog "" Escape
for _ in $(seq 240); do
  next=$(dialog_shown)
  [ -n "$next" ] && [ "$next" != "$first" ] && break
  sleep 0.5
done
[ -n "$next" ] && [ "$next" != "$first" ] || fail "the dialog did not come up for the second logical volume"
type_in_dialog "" Escape
wait_for GONE || fail "Cancel left the second dialog up"
sleep 2
# My Computer in Details: the locked rows with their types (the View menu's fourth view).
press_in_main alt+v
sleep 0.5
press_in_main Down Down Down Down Down Return
sleep 1
shot my-computer-locked
[ "$(shown_folder)" = "My Computer" ] || fail "My Computer is not shown after both were cancelled: '$(shown_folder)'"
# Enter on the first row, in the list.
press_in_main Tab
sleep 0.5
press_in_main Home Return
wait_for PRESENT || fail "Enter on a locked row of My Computer did not ask for its passphrase"
type_in_dialog "" Escape
wait_for GONE || fail "Cancel left the dialog up for the locked row"
sleep 1
# The tree selects that drive now; Enter on its row asks again all the same.
press_in_main Return
wait_for PRESENT || fail "Enter on the locked row did not ask again after Cancel"
type_in_dialog "correct horse battery" Return
wait_for GONE || fail "the right passphrase left the dialog up for the locked row"
sleep 2
# Modern mode names a volume by its label and size.
case "$(shown_folder)" in
  xts\ \(*\ ext4\)) ;;
  *) fail "the unlocked logical volume's folder is not shown: '$(shown_folder)'" ;;
esac
press_in_main BackSpace
sleep 2
# A double-click on the second row (Details, sorted by name): where it lies on the screen.
xdotool mousemove 313 136 click --repeat 2 --delay 100 1
wait_for PRESENT || fail "a double-click on the second locked row did not ask for its passphrase"
type_in_dialog "correct horse battery" Return
wait_for GONE || fail "the right passphrase left the dialog up for the second row"
# The inner group's swap is no file system that is read: said in a box.
for _ in $(seq 60); do
  told=$(xdotool search --name '^Fennrook$' 2>/dev/null | head -n 1)
  [ -n "$told" ] && break
  sleep 0.5
done
shot inner-group-told
if [ -n "$told" ]; then
  xdotool windowfocus --sync "$told" 2>/dev/null
  xdotool key Return
else
  fail "no box told of the inner group's swap volume"
fi
sleep 2
shot inner-group-unlocked
case "$(shown_folder)" in
  root\ \(*\ ext4\)) ;;
  *) fail "the inner group's volume is not shown at once: '$(shown_folder)'" ;;
esac
stop

[ "$failures" -eq 0 ] && echo "all passphrase dialog checks passed"
exit $((failures > 0))

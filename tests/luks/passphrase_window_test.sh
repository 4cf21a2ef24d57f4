#!/usr/bin/env bash
# fennrook-image.exe under Wine and Xvfb on a LUKS2 image of the luks fixture:
# the passphrase dialog comes up at the start; a wrong passphrase keeps it up
# (it asks again), the right one closes it and the volume's folders show;
# Cancel leaves the volume locked, a drive in the tree that asks again when it
# is selected, and opens with the right passphrase then. Screenshots of each
# step go to WORK_DIR.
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

start() {
  wine "$exe" "$(native_path "$work/laptop.img")" > wine.log 2>&1 &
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
  Harddisk*) fail "a cancelled unlock showed the drive's folder: $(shown_folder)" ;;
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
  Harddisk*) ;;
  *) fail "the unlocked drive's folder is not shown: '$(shown_folder)'" ;;
esac
# Its first folder, below it in the tree.
press_in_main Down
sleep 2
case "$(shown_folder)" in
  Harddisk*/?*) ;;
  *) fail "the unlocked drive shows no folder in the tree: '$(shown_folder)'" ;;
esac
stop

[ "$failures" -eq 0 ] && echo "all passphrase dialog checks passed"
exit $((failures > 0))

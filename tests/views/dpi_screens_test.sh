#!/usr/bin/env bash
# The frame at 150 % and 200 % (Wine's LogPixels 144 and 192), in a prefix of its
# own so that the other tests' keep 96: each run checks the sizes the frame drew
# for its screen and leaves its pictures (dpi_144_*.bmp, dpi_192_*.bmp).
# Usage: dpi_screens_test.sh VIEWS_WINDOW_TEST_EXE
set -euo pipefail
test_exe="$1"
: "${WINEPREFIX:?the Windows tests set WINEPREFIX}"
prefix="$WINEPREFIX-dpi"
export WINEPREFIX="$prefix"
trap 'wineserver -k 2>/dev/null || true' EXIT
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
for dpi in 144 192; do
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  # The scale is read when the session starts.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wine "$test_exe" --gtest_filter='*the_frame_is_drawn_for_the_dpi_of_its_screen*'
  test -s "$FENNROOK_TEST_TMP/views_window/dpi_${dpi}_classic.bmp"
  test -s "$FENNROOK_TEST_TMP/views_window/dpi_${dpi}_modern.bmp"
done

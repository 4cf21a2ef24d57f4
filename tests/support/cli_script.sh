# Sourced first by the console tool's end-to-end scripts, with how many fixture
# folders they take and then their own arguments, CLI FIXTURE_DIR... WORK_DIR
# [EMULATOR...] (EMULATOR: wine for the .exe):
#   source "$(cd "$(dirname "$0")" && pwd)/../support/cli_script.sh" 1 "$@"
# Sets cli, fixtures (the folders; the script ends, naming the first without its
# stamp), work (made empty and entered) and emulator, and the checks of
# script_checks.sh; times in UTC, text in UTF-8, Wine quiet.
fixture_count="$1"
shift
cli="$1"
fixtures=("${@:2:fixture_count}")
work="${*:fixture_count+2:1}"
emulator=("${@:fixture_count+3}")
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
for fixture_dir in "${fixtures[@]}"; do require_fixture "$fixture_dir"; done
export WINEDEBUG="${WINEDEBUG:--all}" TZ=UTC0 LC_ALL=C.UTF-8
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

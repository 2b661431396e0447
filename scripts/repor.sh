#!/usr/bin/env bash
# Restore of ZRMSEG.ARJ from the target folder into the program folder.
# Started by /bin/sh when it lost its executable bit: go on in bash.
[ -n "${BASH_VERSION:-}" ] || exec /bin/bash "$0" "$@"
source "$(dirname -- "${BASH_SOURCE[0]}")/zrm_backup.sh"
[ "$#" -eq 1 ] || zrm_fail "usage: repor.sh TARGET-FOLDER/"
zrm_restore "$1"

#!/usr/bin/env bash
# Total backup to the removable medium: the whole program folder into ZRMSEG.ARJ.
# Started by /bin/sh when it lost its executable bit: go on in bash.
[ -n "${BASH_VERSION:-}" ] || exec /bin/bash "$0" "$@"
source "$(dirname -- "${BASH_SOURCE[0]}")/zrm_backup.sh"
[ "$#" -eq 1 ] || zrm_fail "usage: segur.sh TARGET-FOLDER/"
zrm_backup total "$1"

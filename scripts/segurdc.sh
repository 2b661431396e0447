#!/usr/bin/env bash
# Data backup to a folder: the data folder into ZRMSEG.ARJ.
# Started by /bin/sh when it lost its executable bit: go on in bash.
[ -n "${BASH_VERSION:-}" ] || exec /bin/bash "$0" "$@"
source "$(dirname -- "${BASH_SOURCE[0]}")/zrm_backup.sh"
[ "$#" -eq 1 ] || zrm_fail "usage: segurdc.sh TARGET-FOLDER/"
zrm_backup data "$1"

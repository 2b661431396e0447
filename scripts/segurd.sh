#!/usr/bin/env bash
# Data backup to the removable medium: the data folder into ZRMSEG.ARJ.
source "$(dirname -- "${BASH_SOURCE[0]}")/zrm_backup.sh"
[ "$#" -eq 1 ] || zrm_fail "usage: segurd.sh TARGET-FOLDER/"
zrm_backup data "$1"

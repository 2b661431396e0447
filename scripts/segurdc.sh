#!/usr/bin/env bash
# Data backup to a folder: the data folder into ZRMSEG.ARJ.
source "$(dirname -- "${BASH_SOURCE[0]}")/zrm_backup.sh"
[ "$#" -eq 1 ] || zrm_fail "usage: segurdc.sh TARGET-FOLDER/"
zrm_backup data "$1"

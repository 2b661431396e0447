#!/usr/bin/env bash
# Copy of the census program's export files to the removable medium, to be sent
# to the district association.
# Started by /bin/sh when it lost its executable bit: go on in bash.
[ -n "${BASH_VERSION:-}" ] || exec /bin/bash "$0" "$@"
source "$(dirname -- "${BASH_SOURCE[0]}")/zrm_backup.sh"
[ "$#" -eq 2 ] || zrm_fail "usage: cop_rec.sh CENSUS-FOLDER/ TARGET-FOLDER/"
zrm_copy_census "$1" "$2"

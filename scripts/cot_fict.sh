#!/usr/bin/env bash
# Every race's pages to the floppy: RESULTS A-FOLDER/
[ -n "${BASH_VERSION:-}" ] || exec /bin/bash "$0" "$@"
exec "$(dirname -- "${BASH_SOURCE[0]}")/cop_fic_copy.sh" all "$@"

#!/usr/bin/env bash
# One race, every page, to the floppy: CODE RESULTS A-FOLDER/
[ -n "${BASH_VERSION:-}" ] || exec /bin/bash "$0" "$@"
exec "$(dirname -- "${BASH_SOURCE[0]}")/cop_fic_copy.sh" race "$@"

#!/usr/bin/env bash
# One race, its result pages, to a folder: CODE RESULTS FOLDER/
[ -n "${BASH_VERSION:-}" ] || exec /bin/bash "$0" "$@"
exec "$(dirname -- "${BASH_SOURCE[0]}")/cop_fic_copy.sh" pages "$@"

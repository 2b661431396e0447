#!/usr/bin/env bash
# Copies the classification pages of the results folder to a floppy or a folder.
#   cop_fic_copy.sh all|race|pages|totals [CODE] RESULTS-FOLDER TARGET-FOLDER/
# CODE is the race code (last digit of the year and the number in three digits):
# its result pages are CODE2*.htm. Names are matched without regard to case.
# Started by /bin/sh when it lost its executable bit: go on in bash.
[ -n "${BASH_VERSION:-}" ] || exec /bin/bash "$0" "$@"
set -u

fail() { echo "cop_fic: $*" >&2; exit 1; }

mode="${1:-}"; shift || true
code=""
case "$mode" in
    all) [ "$#" -eq 2 ] || fail "usage: $mode RESULTS TARGET/" ;;
    race|pages|totals)
        [ "$#" -eq 3 ] || fail "usage: $mode CODE RESULTS TARGET/"
        code="$1"; shift
        [[ "$code" =~ ^[0-9]{4}$ ]] || fail "bad race code: $code" ;;
    *) fail "unknown mode: $mode" ;;
esac
src="$1"; dst="$2"
[ -d "$src" ] || fail "results folder not found: $src"
[ -d "$dst" ] || fail "target folder not found: $dst"

patterns=()
case "$mode" in
    all)    patterns=('*.htm' 'nota.bmp') ;;
    race)   patterns=("${code}2*.htm" 'provas.htm' 'conc*.htm' 'prova3*.htm' 'provo*.htm' 'pro3*.htm' 'rovo*.htm' 'nota.bmp') ;;
    pages)  patterns=("${code}2*.htm" 'provas.htm' 'conc*.htm' 'nota.bmp') ;;
    totals) patterns=('provas.htm' 'prova3*.htm' 'provo*.htm' 'pro3*.htm' 'rovo*.htm' 'nota.bmp') ;;
esac

status=0
for p in "${patterns[@]}"; do
    while IFS= read -r -d '' f; do
        cp -f -- "$f" "$dst/" || status=1
    done < <(find "$src" -maxdepth 1 -type f -iname "$p" -print0)
done
sync
exit "$status"

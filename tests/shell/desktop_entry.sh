#!/usr/bin/env bash
# cmake --install into a fresh prefix: the program, its resources, and a desktop
# entry that desktop-file-validate accepts, whose actions start the program on
# the five racing forms.
# Usage: desktop_entry.sh BUILD_FOLDER WORK_FOLDER
set -u
build=$1 work=$2
prefix="$work/prefix with blank"
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
entry="$prefix/share/applications/zrm.desktop"
[ -x "$prefix/bin/zrm" ] || fail "no bin/zrm"
[ -f "$prefix/share/zrm/forms/cartao.xml" ] && [ -f "$prefix/share/zrm/bitmaps/pombo.ico" ] || fail "no resources"
[ -f "$entry" ] || fail "no desktop entry"
out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
exe="\"$prefix/bin/zrm\""
grep -qxF "Exec=$exe" "$entry" || fail "Exec of the program"
for form in concurso configur grupos cop_fic alojarc; do
    grep -qxF "Exec=$exe $form" "$entry" || fail "no action for $form"
done
[ "$(grep -c '^\[Desktop Action ' "$entry")" = 5 ] || fail "other actions"
echo "desktop entry valid"

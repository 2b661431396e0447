#!/usr/bin/env bash
# The real program started as "zrm nada configur concurso" on a new program
# folder, under an X server, the login typed as the user types it: the unknown
# name gets its message, the program goes on, and the two forms open after the
# login in that order. The program's own log (zrm.forms) tells what it opened.
# Usage: named_forms.sh ZRM_EXECUTABLE WORK_FOLDER [SCREENSHOT.png]
set -u
zrm=$1 work=$2 shot=${3:-}
rm -rf "$work" && mkdir -p "$work"
export HOME="$work" TMPDIR="$work" ZRM_HOME="$work/zrm" QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="zrm.forms.info=true"
log="$work/log"
"$zrm" nada configur concurso >"$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT

fail() { echo "FAIL: $*"; cat "$log"; exit 1; }
# Waits for a line of the log (20 s at most), the program running throughout.
wait_for() {
    for _ in $(seq 200); do
        grep -qxF "zrm.forms: $1" "$log" && return 0
        kill -0 $pid 2>/dev/null || fail "the program ended before: $1"
        sleep 0.1
    done
    fail "never logged: $1"
}

wait_for "opened login: Entrada no Sistema de Solmarim"
sleep 0.5
xdotool type --delay 20 zrm && xdotool key Tab && xdotool type --delay 20 sol && xdotool key Tab Return
wait_for "message: Não existe o formulário nada."
xdotool search --sync --onlyvisible --name '^Aviso$' >/dev/null || fail "no box titled Aviso"
xdotool key Return
wait_for "opened configur: Configuração da Aplicação"
wait_for "opened concurso: Tabela de Concursos"
[ "$(grep -c '^zrm.forms: ' "$log")" = 4 ] || fail "other lines logged"
sleep 0.5
kill -0 $pid 2>/dev/null || fail "the program ended"
[ -z "$shot" ] || import -window root "$shot"
echo "named forms opened"

# Shared by the backup, restore and census-copy scripts; sourced, never run.
#
# The program starts these scripts detached, with an argument list and no
# shell, and quits right after. So every script first waits until the program
# has ended (its instance lock is free) and only then reads or writes the data
# folder. A failure is written on stderr and ends the script with status 1;
# nothing the script has not finished is left in place of the user's files.
#
# A backup or a restore also writes how it ended into .zrm-outcome in the
# program folder, for the program to tell at its next start. While it works,
# that file lists what it has made (work files and folders, the medium arj
# writes on, the old data folder moved aside), so that whatever a killed run
# left behind is removed by the next run or the next start of the program:
#   kind backup|restore     state running|done|failed     pid N
#   reason TEXT             (failed: in Portuguese, one line)
#   work PATH | medium FOLDER | aside PATH
#
# Environment (all optional):
#   ZRM_HOME         the program folder (default: the folder holding the scripts,
#                    or its parent when the scripts live in a "scripts" folder)
#   ZRM_LOCK_WAIT    seconds to wait for the program to end (default 120)
#   ZRM_ARJ          the arj executable (default: arj)
#   ZRM_ARJ_TIMEOUT  seconds one arj call may take before it counts as failed
#                    (default 900)

set -u
set -o pipefail

ZRM_SCRIPT=$(basename "$0")
ZRM_ARCHIVE=ZRMSEG.ARJ
ZRM_ARJ=${ZRM_ARJ:-arj}
ZRM_ARJ_TIMEOUT=${ZRM_ARJ_TIMEOUT:-900}
ZRM_CLEANUP=()
ZRM_KIND=""        # backup / restore: the run has an outcome to write
ZRM_JOURNAL=""     # set once this run's journal has been begun
ZRM_REASON=""
ZRM_DONE=""
ZRM_CHILD=""
ZRM_ARJ_RC=0

zrm_fail() {
    echo "$ZRM_SCRIPT: $*" >&2
    ZRM_REASON=$*
    exit 1
}

zrm_cleanup() {
    local p
    # An arj still running (the script was stopped by a signal) goes first.
    if [ -n "$ZRM_CHILD" ]; then
        kill -TERM "$ZRM_CHILD" 2>/dev/null
        wait "$ZRM_CHILD" 2>/dev/null
    fi
    for p in "${ZRM_CLEANUP[@]+"${ZRM_CLEANUP[@]}"}"; do
        [ -n "$p" ] && rm -rf -- "$p"
    done
    if [ -n "$ZRM_KIND" ] && declare -F zrm_outcome >/dev/null; then
        [ -n "$ZRM_JOURNAL" ] && zrm_tidy "$ZRM_JOURNAL"
        if [ -n "$ZRM_DONE" ]; then
            zrm_outcome done ""
        else
            zrm_outcome failed "${ZRM_REASON:-foi interrompida antes de terminar}"
        fi
    fi
    # The outcome is written before the lock goes: a program started meanwhile
    # never finds a run that looks killed.
    declare -F zrm_lock_release >/dev/null && zrm_lock_release
}
trap zrm_cleanup EXIT
trap 'exit 1' INT TERM HUP

# The program folder, absolute and without symbolic links.
zrm_program_folder() {
    local dir
    if [ -n "${ZRM_HOME:-}" ]; then
        dir=$ZRM_HOME
    else
        dir=$(dirname -- "${BASH_SOURCE[0]}")
        dir=$(cd -- "$dir" && pwd -P) || return 1
        if [ "$(basename -- "$dir")" = scripts ] && [ ! -d "$dir/data" ]; then
            dir=$(dirname -- "$dir")
        fi
    fi
    (cd -- "$dir" 2>/dev/null && pwd -P)
}

ZRM_PROGRAM=$(zrm_program_folder) || zrm_fail "a pasta do programa não foi encontrada"
[ -n "$ZRM_PROGRAM" ] && [ -d "$ZRM_PROGRAM" ] || zrm_fail "a pasta do programa não foi encontrada"
ZRM_OUTCOME=$ZRM_PROGRAM/.zrm-outcome

# ---- the program's instance lock ------------------------------------------

# The lock the running program holds: data/zrm.lck, a lock file whose first
# line is the process id of its holder (src/platform/instancelock.h).
ZRM_LOCK_NAME=zrm.lck
ZRM_LOCKS=()

# True while process $1 lives (someone else's too).
zrm_alive() {
    kill -0 "$1" 2>/dev/null || [ -d "/proc/$1" ]
}

# True while a live process holds the lock file $1. The file is only read:
# a file left behind by us would keep the program from starting.
zrm_lock_held() {
    local lock=$1 pid
    [ -e "$lock" ] || return 1
    pid=$(head -n 1 -- "$lock" 2>/dev/null | tr -cd '0-9')
    [ -n "$pid" ] || return 0          # being written: still held
    zrm_alive "$pid"
}

# Makes the lock file $1 ours, the way the program makes its own (created
# exclusively, our process id, name and host on its first lines), so that a
# program started meanwhile finds it held and changes nothing. False when
# another process got it first.
zrm_lock_take() {
    local lock=$1
    ( set -C; printf '%s\n%s\n%s\n' "$$" "$(basename -- "$(readlink /proc/$$/exe 2>/dev/null || echo bash)")" \
        "$(uname -n)" > "$lock" ) 2>/dev/null || return 1
    ZRM_LOCKS+=("$lock")
}

zrm_lock_release() {
    local lock pid
    for lock in "${ZRM_LOCKS[@]+"${ZRM_LOCKS[@]}"}"; do
        pid=$(head -n 1 -- "$lock" 2>/dev/null | tr -cd '0-9')
        [ "$pid" = "$$" ] && rm -f -- "$lock"
    done
    ZRM_LOCKS=()
}

# Waits until the program has ended, then holds its lock until the script ends.
zrm_wait_for_program() {
    local limit=${ZRM_LOCK_WAIT:-120} waited=0 lock="$ZRM_PROGRAM/data/$ZRM_LOCK_NAME"
    [ -d "$ZRM_PROGRAM/data" ] || zrm_fail "a pasta de dados não existe"
    while :; do
        if ! zrm_lock_held "$lock"; then
            # A file whose process is gone is stale.
            [ -e "$lock" ] && rm -f -- "$lock"
            zrm_lock_take "$lock" && return 0
        fi
        [ "$waited" -ge "$((limit * 10))" ] && zrm_fail "a aplicação não terminou a tempo; nada foi feito"
        sleep 0.1
        waited=$((waited + 1))
    done
}

# ---- the outcome and what a run leaves behind -------------------------------

# A value of the outcome file (its first line "KEY value").
zrm_outcome_get() {
    local key=$1 line
    [ -f "$ZRM_OUTCOME" ] || return 0
    while IFS= read -r line; do
        case $line in "$key "*) printf '%s\n' "${line#"$key "}"; return 0 ;; esac
    done < "$ZRM_OUTCOME"
}

# Whether the outcome file is the journal of another run of ours still alive.
zrm_other_running() {
    local pid
    [ "$(zrm_outcome_get state)" = running ] || return 1
    pid=$(zrm_outcome_get pid | tr -cd '0-9')
    [ -n "$pid" ] && [ "$pid" != "$$" ] && zrm_alive "$pid"
}

# Writes the outcome file whole: zrm_outcome STATE REASON.
zrm_outcome() {
    local reason
    # The journal of another live run is not ours to replace.
    [ -z "$ZRM_JOURNAL" ] && zrm_other_running && return 0
    reason=$(printf '%s' "$2" | tr '\n\r\t' '   ')
    {
        printf 'kind %s\nstate %s\n' "$ZRM_KIND" "$1"
        if [ -n "$reason" ]; then printf 'reason %s\n' "$reason"; fi
        if [ "$1" = running ]; then printf 'pid %s\n' "$$"; fi
    } > "$ZRM_OUTCOME.new" 2>/dev/null && mv -f -- "$ZRM_OUTCOME.new" "$ZRM_OUTCOME" 2>/dev/null
}

# Begins this run's journal: from now on a kill leaves a list of what to remove.
zrm_journal_begin() {
    zrm_outcome running "" || zrm_fail "não é possível escrever na pasta do programa $ZRM_PROGRAM"
    ZRM_JOURNAL=$ZRM_OUTCOME
}

# Adds "KEY PATH" to the journal, before the path is made.
zrm_journal() {
    printf '%s %s\n' "$1" "$2" >> "$ZRM_JOURNAL" 2>/dev/null \
        || zrm_fail "não é possível escrever na pasta do programa $ZRM_PROGRAM"
}

# Whether PATH has one of the names our runs give their work files.
zrm_ours() {
    case $(basename -- "$1") in
        [Zz][Rr][Mm][Ss][Ee][Gg].[Aa][Rr][Jj]) return 1 ;;
        .zrm-restore.*|.zrm-verify.*|.zrm-old.*|ZRMSEG.*) return 0 ;;
    esac
    return 1
}

# Removes what the journal $1 lists: the old data folder moved aside goes back
# when the data folder is missing (the run was stopped between the two
# renames), else it goes; work files and folders go; so do arj's own work
# files (ARJTEMP.$NN) on the medium.
zrm_tidy() {
    local line key path
    local -a lines=()
    [ -f "$1" ] || return 0
    while IFS= read -r line; do lines+=("$line"); done < "$1"
    for key in aside work medium; do
        for line in "${lines[@]+"${lines[@]}"}"; do
            [ "${line%% *}" = "$key" ] || continue
            path=${line#* }
            case $key in
                aside)
                    zrm_ours "$path" || continue
                    if [ ! -e "$ZRM_PROGRAM/data" ] && [ -d "$path" ] && [ ! -L "$path" ]; then
                        mv -T -- "$path" "$ZRM_PROGRAM/data"
                    else
                        rm -rf -- "$path"
                    fi ;;
                work)
                    zrm_ours "$path" && rm -rf -- "$path" ;;
                medium)
                    [ -d "$path" ] && rm -f -- "$path"/ARJTEMP.\$[0-9][0-9] ;;
            esac
        done
    done
}

# What an earlier run of ours left when it was killed: removed, and its
# outcome told as a run that did not end.
zrm_tidy_previous() {
    local kind state
    [ -f "$ZRM_OUTCOME" ] || return 0
    zrm_other_running && return 0
    zrm_tidy "$ZRM_OUTCOME"
    kind=$(zrm_outcome_get kind)
    state=$(zrm_outcome_get state)
    if [ "$state" = running ] && [ -n "$kind" ]; then
        ( ZRM_KIND=$kind; zrm_outcome failed "foi interrompida antes de terminar" )
    fi
}

# Starts a backup or a restore: its outcome will be written.
zrm_begin() {
    ZRM_KIND=$1
    zrm_tidy_previous
}

# A new name "PREFIX" followed by digits, that no entry has yet.
zrm_new_name() {
    local name n
    for n in 1 2 3 4 5 6 7 8 9; do
        name=$1$(printf '%06d' "$(( (RANDOM * 32768 + RANDOM) % 1000000 ))")
        [ -e "$name" ] || [ -L "$name" ] || { printf '%s\n' "$name"; return 0; }
    done
    return 1
}

# Makes a work folder named PREFIX…, listed in the journal first; its path in ZRM_WORK.
zrm_work_folder() {
    ZRM_WORK=$(zrm_new_name "$1") || zrm_fail "não é possível criar uma pasta de trabalho em $(dirname -- "$1")"
    zrm_journal work "$ZRM_WORK"
    mkdir -- "$ZRM_WORK" 2>/dev/null || zrm_fail "não é possível criar uma pasta de trabalho em $(dirname -- "$1")"
}

# ---- helpers ---------------------------------------------------------------

# A target as the program hands it ("/media/usb/" or "/home/x/COPIAS/"): an
# existing folder, put in ZRM_FOLDER absolute and without the trailing separator.
zrm_target_folder() {
    local t=$1
    [ -n "$t" ] || zrm_fail "não foi indicada a localização"
    case $t in *[[:cntrl:]]*) zrm_fail "o nome da localização tem caracteres de controlo" ;; esac
    while [ "${#t}" -gt 1 ] && { [ "${t%/}" != "$t" ] || [ "${t%\\}" != "$t" ]; }; do
        t=${t%/}
        t=${t%\\}
    done
    [ -d "$t" ] || zrm_fail "a pasta $t não existe"
    ZRM_FOLDER=$(cd -- "$t" && pwd -P) || zrm_fail "não é possível ler a pasta $t"
}

# A restore replaces the data folder and a backup copies it: an archive kept
# inside it would be lost.
zrm_outside_data() {
    local data
    data=$(cd -- "$ZRM_PROGRAM/data" 2>/dev/null && pwd -P) || return 0
    case $1/ in
        "$data"/*) zrm_fail "a pasta $1 fica dentro da pasta de dados" ;;
    esac
}

# The file named like $2 in folder $1 without regard to case (first match), or nothing.
zrm_find_nocase() {
    find "$1" -mindepth 1 -maxdepth 1 -iname "$2" -print -quit 2>/dev/null
}

# One arj call, bounded in time; its status in ZRM_ARJ_RC. It runs in the
# background so that a signal to the script ends it too (see zrm_cleanup).
zrm_arj() {
    timeout -k 10 "$ZRM_ARJ_TIMEOUT" "$ZRM_ARJ" "$@" </dev/null >/dev/null 2>&1 &
    ZRM_CHILD=$!
    wait "$ZRM_CHILD"
    ZRM_ARJ_RC=$?
    ZRM_CHILD=""
    return "$ZRM_ARJ_RC"
}

# Why the last arj call failed, in words.
zrm_arj_why() {
    case $ZRM_ARJ_RC in
        124|137) echo "o arj não terminou em $ZRM_ARJ_TIMEOUT segundos" ;;
        5) echo "o disco está cheio ou não deixa escrever" ;;
        3) echo "erro de CRC nos dados" ;;
        *) echo "o arj terminou com o erro $ZRM_ARJ_RC" ;;
    esac
}

# Whether arj's listing ($1, of `arj v`) is one of an archive of ours: a
# header, then for each entry its name line ("NNN) name"), its details line
# (made on UNIX, a plain file or a folder) and its time lines, then the count,
# which must match. Every name must be one a backup of ours holds: relative,
# "/"-separated, no "." or ".." part, no "\", ":" or control character, and not
# beginning with "." or "-". Otherwise ZRM_BAD holds the offending line.
zrm_listing_ours() {
    local LC_ALL=C line name where=head count=0 total=""
    local re_name='^[0-9]+\) (.*)$'
    local re_details='^ +[0-9]+ +UNIX +[0-9]+ +[0-9]+ +[0-9]+\.[0-9]+ +[0-9]{2}-[0-9]{2}-[0-9]{2} +[0-9]{2}:[0-9]{2}:[0-9]{2} +[-d][-rwxsStT]{9} '
    local re_time='^ +DT[AC] +[0-9]{2}-[0-9]{2}-[0-9]{2} +[0-9]{2}:[0-9]{2}:[0-9]{2} *$'
    local re_rule='^-{12} -{10} -{10} -{5}'
    local re_count='^ +([0-9]+) files? '
    ZRM_BAD=""
    while IFS= read -r line; do
        case $where in
            head)
                [[ $line =~ $re_rule ]] && where=entry ;;
            entry|time)
                if [[ $line =~ $re_name ]]; then
                    name=${BASH_REMATCH[1]}
                    case /$name/ in
                        *\\*|*:*|*[[:cntrl:]]*|//*|*//*|*/./*|*/../*|/.*|/-*) ZRM_BAD=$name; return 1 ;;
                    esac
                    count=$((count + 1))
                    where=details
                elif [ "$where" = time ] && [[ $line =~ $re_time ]]; then
                    :
                elif [[ $line =~ $re_rule ]]; then
                    where=count
                else
                    ZRM_BAD=$line; return 1
                fi ;;
            details)
                [[ $line =~ $re_details ]] || { ZRM_BAD="$name"; return 1; }
                where=time ;;
            count)
                [[ $line =~ $re_count ]] || { ZRM_BAD=$line; return 1; }
                total=${BASH_REMATCH[1]}
                where=end ;;
            end)
                [ -z "$line" ] || { ZRM_BAD=$line; return 1; } ;;
        esac
    done <<< "$1"
    [ "$where" = end ] && [ "$total" = "$count" ]
}

# ---- backup ----------------------------------------------------------------

# zrm_backup total|data TARGET
# Writes a new archive under a temporary name in the target, verifies it the
# way a restore would read it (unpacked and compared with what was archived)
# and only then renames it to ZRMSEG.ARJ: an older archive is replaced whole
# (arj would keep in it the files deleted since) and survives any failure.
zrm_backup() {
    local kind=$1 target entry rel tmp old odd check
    local -a entries=() exclude=() skip=()
    zrm_begin backup
    command -v "$ZRM_ARJ" >/dev/null || zrm_fail "o programa arj não está instalado"
    zrm_target_folder "$2"
    target=$ZRM_FOLDER
    [ -w "$target" ] || zrm_fail "não é possível escrever na pasta $target"
    zrm_outside_data "$target"

    zrm_wait_for_program
    zrm_journal_begin
    cd -- "$ZRM_PROGRAM" || zrm_fail "não é possível ler a pasta do programa $ZRM_PROGRAM"

    if [ "$kind" = total ]; then
        # Every entry of the program folder; names beginning with "." (the
        # instance lock, work files) are not the program's and arj mistakes them.
        for entry in * ; do
            [ -e "$entry" ] || [ -L "$entry" ] || continue
            case $entry in -*) continue ;; esac
            # arj cannot store an empty folder given by name; the program makes
            # its empty folders again at start.
            if [ -d "$entry" ] && [ ! -L "$entry" ] && [ -z "$(find "$entry" -mindepth 1 -print -quit)" ]; then
                continue
            fi
            entries+=("$entry")
        done
    else
        entries=(data)
    fi
    # A target inside the program folder: leave its archives out.
    case $target/ in
        "$ZRM_PROGRAM"/*)
            rel=${target#"$ZRM_PROGRAM"/}
            [ -n "$rel" ] && exclude=("-x$rel/ZRMSEG.*" "-x$rel/zrmseg.*")
            [ -z "$rel" ] && exclude=("-xZRMSEG.*" "-xzrmseg.*")
            skip=(-x 'ZRMSEG.*' -x 'zrmseg.*')
            ;;
    esac
    exclude+=("-xdata/$ZRM_LOCK_NAME")
    skip+=(-x "$ZRM_LOCK_NAME")

    # arj keeps a symbolic link as a special file that its own restore then
    # refuses: only plain files and folders go into a backup.
    odd=$(find "${entries[@]}" -type l -print -quit)
    [ -z "$odd" ] || zrm_fail "$odd é uma ligação simbólica; substitua-a pelo ficheiro ou pasta a que se refere"
    odd=$(find "${entries[@]}" ! -type f ! -type d -print -quit)
    [ -z "$odd" ] || zrm_fail "$odd não é um ficheiro nem uma pasta"

    tmp=$(zrm_new_name "$target/ZRMSEG.") || zrm_fail "não é possível escrever na pasta $target"
    zrm_journal work "$tmp"
    zrm_journal medium "$target"
    for entry in "${entries[@]}"; do
        zrm_arj a -r -y -a1 "${exclude[@]+"${exclude[@]}"}" "$tmp" "$entry" \
            || zrm_fail "não foi possível copiar $entry para $target: $(zrm_arj_why)"
    done
    [ -f "$tmp" ] || zrm_fail "nada foi copiado"
    sync -- "$tmp" 2>/dev/null
    zrm_arj t "$tmp" || zrm_fail "a nova cópia não passou a verificação ($(zrm_arj_why)); a anterior foi mantida"
    # What a restore needs: every entry unpacks to what was archived.
    zrm_work_folder "$(dirname -- "$ZRM_PROGRAM")/.zrm-verify."
    check=$ZRM_WORK
    zrm_arj x -y "$tmp" "$check/" \
        || zrm_fail "a nova cópia não pode ser reposta ($(zrm_arj_why)); a anterior foi mantida"
    for entry in "${entries[@]}"; do
        diff -r -q --no-dereference "${skip[@]}" -- "$entry" "$check/$entry" >/dev/null 2>&1 \
            || zrm_fail "a nova cópia de $entry não é igual ao original; a anterior foi mantida"
    done
    rm -rf -- "$check"
    mv -f -- "$tmp" "$target/$ZRM_ARCHIVE" || zrm_fail "não foi possível dar o nome $ZRM_ARCHIVE à nova cópia"
    sync -- "$target" 2>/dev/null
    # The same name in another case would be found in its place.
    while IFS= read -r old; do
        [ "$old" = "$target/$ZRM_ARCHIVE" ] || rm -f -- "$old"
    done < <(find "$target" -mindepth 1 -maxdepth 1 -iname "$ZRM_ARCHIVE" -type f)
    ZRM_DONE=1
    return 0
}

# ---- restore ---------------------------------------------------------------

# Puts $1 in the place of $2 (both in the same file system): the old entry is
# moved aside, the new one renamed in, and the old one removed; when the second
# rename fails the old entry goes back.
zrm_replace() {
    local new=$1 dest=$2 aside
    if [ -e "$dest" ] || [ -L "$dest" ]; then
        aside="$(dirname -- "$dest")/.zrm-old.$(basename -- "$dest").$$"
        rm -rf -- "$aside"
        zrm_journal aside "$aside"
        mv -T -- "$dest" "$aside" || return 1
        if ! mv -T -- "$new" "$dest"; then
            mv -T -- "$aside" "$dest"
            return 1
        fi
        rm -rf -- "$aside"
    else
        mv -T -- "$new" "$dest" || return 1
    fi
}

# zrm_restore TARGET
# Checks the archive before anything is touched (every name one a backup of
# ours holds, then arj's own test), unpacks it into a work folder beside the
# program folder and then puts the restored data folder in place by rename;
# the other restored files follow, each by rename.
zrm_restore() {
    local target archive stage name entry listing odd
    zrm_begin restore
    command -v "$ZRM_ARJ" >/dev/null || zrm_fail "o programa arj não está instalado"
    zrm_target_folder "$1"
    target=$ZRM_FOLDER
    zrm_outside_data "$target"
    archive=$(zrm_find_nocase "$target" "$ZRM_ARCHIVE")
    [ -n "$archive" ] && [ -f "$archive" ] || zrm_fail "o ficheiro $target/$ZRM_ARCHIVE não existe"
    # Names are checked before arj unpacks anything: some (with "\") make it
    # write outside the folder, or never end.
    listing=$(timeout -k 10 "$ZRM_ARJ_TIMEOUT" "$ZRM_ARJ" v "$archive" </dev/null 2>/dev/null)
    ZRM_ARJ_RC=$?
    [ "$ZRM_ARJ_RC" -eq 0 ] || zrm_fail "o ficheiro $archive está danificado ($(zrm_arj_why)); nada foi reposto"
    zrm_listing_ours "$listing" \
        || zrm_fail "o ficheiro $archive não é uma cópia desta aplicação (${ZRM_BAD//[[:cntrl:]]/?}); nada foi reposto"
    zrm_arj t "$archive" || zrm_fail "o ficheiro $archive está danificado ($(zrm_arj_why)); nada foi reposto"

    zrm_wait_for_program
    zrm_journal_begin
    zrm_work_folder "$(dirname -- "$ZRM_PROGRAM")/.zrm-restore."
    stage=$ZRM_WORK
    zrm_arj x -y "$archive" "$stage/" \
        || zrm_fail "não foi possível extrair $archive ($(zrm_arj_why)); nada foi reposto"
    [ -d "$stage/data" ] || zrm_fail "o ficheiro $archive não tem a pasta de dados; nada foi reposto"
    odd=$(find "$stage" -mindepth 1 ! -type f ! -type d -print -quit)
    [ -z "$odd" ] || zrm_fail "o ficheiro $archive não é uma cópia desta aplicação (${odd#"$stage"/}); nada foi reposto"
    # The restored data folder comes in already locked by us.
    rm -f -- "$stage/data/$ZRM_LOCK_NAME"
    zrm_lock_take "$stage/data/$ZRM_LOCK_NAME" || zrm_fail "não é possível bloquear a pasta de dados reposta; nada foi reposto"
    sync -f -- "$stage" 2>/dev/null

    zrm_replace "$stage/data" "$ZRM_PROGRAM/data" \
        || zrm_fail "não foi possível pôr a pasta de dados reposta no seu lugar; nada foi reposto"
    # The rest (a total backup) goes over what is there, file by file, each by
    # rename: files the archive does not hold stay, among them the archive itself
    # when it lies in the program folder, and a running script keeps its own copy.
    (cd -- "$stage" && find . -mindepth 1 \( -type d -printf 'd %P\0' \) -o -printf 'f %P\0') |
        while IFS= read -r -d '' entry; do
            name=${entry#? }
            if [ "${entry%% *}" = d ]; then
                if [ -e "$ZRM_PROGRAM/$name" ] && [ ! -d "$ZRM_PROGRAM/$name" ]; then
                    rm -f -- "$ZRM_PROGRAM/$name" || exit 1
                fi
                mkdir -p -- "$ZRM_PROGRAM/$name" || exit 1
            else
                if [ -d "$ZRM_PROGRAM/$name" ] && [ ! -L "$ZRM_PROGRAM/$name" ]; then
                    rm -rf -- "$ZRM_PROGRAM/${name:?}" || exit 1
                fi
                mv -f -T -- "$stage/$name" "$ZRM_PROGRAM/$name" || exit 1
            fi
        done || zrm_fail "a pasta de dados foi reposta, mas nem todos os outros ficheiros da cópia foram postos no seu lugar"
    sync -f -- "$ZRM_PROGRAM" 2>/dev/null
    ZRM_DONE=1
    return 0
}

# ---- census files ----------------------------------------------------------

# zrm_copy_census CENSUS-FOLDER TARGET
# Copies the census program's export ("lonvade", and "miskar2" when present)
# to the target; each file is written under a temporary name and renamed.
zrm_copy_census() {
    local source target name file tmp
    zrm_target_folder "$1"
    source=$ZRM_FOLDER
    zrm_target_folder "$2"
    target=$ZRM_FOLDER
    [ -w "$target" ] || zrm_fail "não é possível escrever na pasta $target"
    [ -n "$(zrm_find_nocase "$source" lonvade)" ] || zrm_fail "o programa do recenseamento não deixou ficheiros em $source"
    for name in lonvade miskar2; do
        file=$(zrm_find_nocase "$source" "$name")
        [ -n "$file" ] && [ -f "$file" ] || continue
        tmp=$(mktemp -- "$target/.zrm-copy.XXXXXX") || zrm_fail "não é possível escrever na pasta $target"
        ZRM_CLEANUP+=("$tmp")
        cp -- "$file" "$tmp" || zrm_fail "não foi possível copiar $file"
        sync -- "$tmp" 2>/dev/null
        mv -f -- "$tmp" "$target/$(basename -- "$file")" || zrm_fail "não foi possível copiar $file"
    done
    sync -- "$target" 2>/dev/null
    return 0
}

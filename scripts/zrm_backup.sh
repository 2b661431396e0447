# Shared by the backup, restore and census-copy scripts; sourced, never run.
#
# The program starts these scripts detached, with an argument list and no
# shell, and quits right after. So every script first waits until the program
# has ended (its instance lock is free) and only then reads or writes the data
# folder. A failure is written on stderr and ends the script with status 1;
# nothing the script has not finished is left in place of the user's files.
#
# Environment (all optional):
#   ZRM_HOME       the program folder (default: the folder holding the scripts,
#                  or its parent when the scripts live in a "scripts" folder)
#   ZRM_LOCK_WAIT  seconds to wait for the program to end (default 120)
#   ZRM_ARJ        the arj executable (default: arj)

set -u
set -o pipefail

ZRM_SCRIPT=$(basename "$0")
ZRM_ARCHIVE=ZRMSEG.ARJ
ZRM_ARJ=${ZRM_ARJ:-arj}
ZRM_CLEANUP=()

zrm_fail() {
    echo "$ZRM_SCRIPT: $*" >&2
    exit 1
}

zrm_cleanup() {
    local p
    declare -F zrm_lock_release >/dev/null && zrm_lock_release
    for p in "${ZRM_CLEANUP[@]+"${ZRM_CLEANUP[@]}"}"; do
        [ -n "$p" ] && rm -rf -- "$p"
    done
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

ZRM_PROGRAM=$(zrm_program_folder) || zrm_fail "the program folder cannot be found"
[ -n "$ZRM_PROGRAM" ] && [ -d "$ZRM_PROGRAM" ] || zrm_fail "the program folder cannot be found"

# ---- the program's instance lock ------------------------------------------

# The lock the running program holds: data/zrm.lck, a lock file whose first
# line is the process id of its holder (src/platform/instancelock.h).
ZRM_LOCK_NAME=zrm.lck
ZRM_LOCKS=()

# True while a live process holds the lock file $1. The file is only read:
# a file left behind by us would keep the program from starting.
zrm_lock_held() {
    local lock=$1 pid
    [ -e "$lock" ] || return 1
    pid=$(head -n 1 -- "$lock" 2>/dev/null | tr -cd '0-9')
    [ -n "$pid" ] || return 0          # being written: still held
    kill -0 "$pid" 2>/dev/null && return 0
    [ -d "/proc/$pid" ]                # alive but someone else's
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
    [ -d "$ZRM_PROGRAM/data" ] || zrm_fail "the data folder does not exist"
    while :; do
        if ! zrm_lock_held "$lock"; then
            # A file whose process is gone is stale.
            [ -e "$lock" ] && rm -f -- "$lock"
            zrm_lock_take "$lock" && return 0
        fi
        [ "$waited" -ge "$((limit * 10))" ] && zrm_fail "the program is still running; nothing was done"
        sleep 0.1
        waited=$((waited + 1))
    done
}

# ---- helpers ---------------------------------------------------------------

# A target as the program hands it ("/media/usb/" or "/home/x/COPIAS/"): an
# existing folder, given back absolute and without the trailing separator.
zrm_target_folder() {
    local t=$1
    [ -n "$t" ] || zrm_fail "no target folder given"
    while [ "${#t}" -gt 1 ] && { [ "${t%/}" != "$t" ] || [ "${t%\\}" != "$t" ]; }; do
        t=${t%/}
        t=${t%\\}
    done
    [ -d "$t" ] || zrm_fail "the folder $t does not exist"
    (cd -- "$t" && pwd -P) || zrm_fail "the folder $t cannot be read"
}

# A restore replaces the data folder and a backup copies it: an archive kept
# inside it would be lost.
zrm_outside_data() {
    local data
    data=$(cd -- "$ZRM_PROGRAM/data" 2>/dev/null && pwd -P) || return 0
    case $1/ in
        "$data"/*) zrm_fail "the folder $1 lies inside the data folder" ;;
    esac
}

# The file named like $2 in folder $1 without regard to case (first match), or nothing.
zrm_find_nocase() {
    find "$1" -mindepth 1 -maxdepth 1 -iname "$2" -print -quit 2>/dev/null
}

zrm_arj() {
    "$ZRM_ARJ" "$@" </dev/null >/dev/null
}

# Lists the names stored in an archive, one a line.
zrm_archive_names() {
    "$ZRM_ARJ" v "$1" </dev/null | sed -n 's/^[0-9][0-9]*) //p'
}

# ---- backup ----------------------------------------------------------------

# zrm_backup total|data TARGET
# Writes a new archive under a temporary name in the target, verifies it and
# only then renames it to ZRMSEG.ARJ: an older archive is replaced whole (arj
# would keep in it the files deleted since) and survives any failure.
zrm_backup() {
    local kind=$1 target entry rel tmp old
    local -a entries=() exclude=()
    command -v "$ZRM_ARJ" >/dev/null || zrm_fail "arj is not installed"
    target=$(zrm_target_folder "$2") || exit 1
    [ -w "$target" ] || zrm_fail "the folder $target cannot be written"
    zrm_outside_data "$target"

    zrm_wait_for_program
    cd -- "$ZRM_PROGRAM" || zrm_fail "the program folder cannot be read"

    if [ "$kind" = total ]; then
        # Every entry of the program folder; names beginning with "." (the
        # instance lock, work files) are not the program's and arj mistakes them.
        for entry in * ; do
            [ -e "$entry" ] || continue
            case $entry in -*) continue ;; esac
            # arj cannot store an empty folder given by name; the program makes
            # its empty folders again at start.
            if [ -d "$entry" ] && [ -z "$(find "$entry" -mindepth 1 -print -quit)" ]; then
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
            ;;
    esac
    exclude+=("-xdata/$ZRM_LOCK_NAME")

    tmp=$(mktemp -- "$target/ZRMSEG.XXXXXX") || zrm_fail "cannot write in $target"
    rm -f -- "$tmp"
    ZRM_CLEANUP+=("$tmp")
    for entry in "${entries[@]}"; do
        zrm_arj a -r -y -a1 "${exclude[@]+"${exclude[@]}"}" "$tmp" "$entry" \
            || zrm_fail "arj could not archive $entry"
    done
    [ -f "$tmp" ] || zrm_fail "nothing was archived"
    zrm_arj t "$tmp" || zrm_fail "the new archive does not verify; the old one is kept"
    sync -- "$tmp" 2>/dev/null
    mv -f -- "$tmp" "$target/$ZRM_ARCHIVE" || zrm_fail "cannot rename the archive"
    sync -- "$target" 2>/dev/null
    # The same name in another case would be found in its place.
    while IFS= read -r old; do
        [ "$old" = "$target/$ZRM_ARCHIVE" ] || rm -f -- "$old"
    done < <(find "$target" -mindepth 1 -maxdepth 1 -iname "$ZRM_ARCHIVE" -type f)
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
# Verifies the archive before anything is touched, unpacks it into a temporary
# folder beside the program folder and then puts the restored data folder in
# place by rename; the other restored files follow, each by rename.
zrm_restore() {
    local target archive stage name entry
    command -v "$ZRM_ARJ" >/dev/null || zrm_fail "arj is not installed"
    target=$(zrm_target_folder "$1") || exit 1
    zrm_outside_data "$target"
    archive=$(zrm_find_nocase "$target" "$ZRM_ARCHIVE")
    [ -n "$archive" ] && [ -f "$archive" ] || zrm_fail "the file $target/$ZRM_ARCHIVE does not exist"
    zrm_arj t "$archive" || zrm_fail "the archive $archive is damaged; nothing was restored"
    # Names that would land outside the folder they are unpacked into.
    while IFS= read -r name; do
        case /$name/ in
            //*|*/../*) zrm_fail "the archive holds an unsafe name ($name); nothing was restored" ;;
        esac
    done < <(zrm_archive_names "$archive")

    zrm_wait_for_program
    stage=$(mktemp -d -- "$(dirname -- "$ZRM_PROGRAM")/.zrm-restore.XXXXXX") \
        || zrm_fail "cannot make a work folder beside $ZRM_PROGRAM"
    ZRM_CLEANUP+=("$stage")
    zrm_arj x -y "$archive" "$stage/" || zrm_fail "arj could not unpack $archive; nothing was restored"
    [ -d "$stage/data" ] || zrm_fail "the archive holds no data folder; nothing was restored"
    # The restored data folder comes in already locked by us.
    rm -f -- "$stage/data/$ZRM_LOCK_NAME"
    zrm_lock_take "$stage/data/$ZRM_LOCK_NAME" || zrm_fail "cannot lock the restored data folder"
    sync -f -- "$stage" 2>/dev/null

    zrm_replace "$stage/data" "$ZRM_PROGRAM/data" || zrm_fail "cannot put the restored data folder in place"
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
        done || zrm_fail "the restored files beside the data folder could not all be put in place"
    sync -f -- "$ZRM_PROGRAM" 2>/dev/null
    return 0
}

# ---- census files ----------------------------------------------------------

# zrm_copy_census CENSUS-FOLDER TARGET
# Copies the census program's export ("lonvade", and "miskar2" when present)
# to the target; each file is written under a temporary name and renamed.
zrm_copy_census() {
    local source target name file tmp
    source=$(zrm_target_folder "$1") || exit 1
    target=$(zrm_target_folder "$2") || exit 1
    [ -w "$target" ] || zrm_fail "the folder $target cannot be written"
    [ -n "$(zrm_find_nocase "$source" lonvade)" ] || zrm_fail "the census program has made no files in $source"
    for name in lonvade miskar2; do
        file=$(zrm_find_nocase "$source" "$name")
        [ -n "$file" ] && [ -f "$file" ] || continue
        tmp=$(mktemp -- "$target/.zrm-copy.XXXXXX") || zrm_fail "cannot write in $target"
        ZRM_CLEANUP+=("$tmp")
        cp -- "$file" "$tmp" || zrm_fail "cannot copy $file"
        sync -- "$tmp" 2>/dev/null
        mv -f -- "$tmp" "$target/$(basename -- "$file")" || zrm_fail "cannot copy $file"
    done
    sync -- "$target" 2>/dev/null
    return 0
}

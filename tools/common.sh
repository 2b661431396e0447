# Shared by tools/run and tools/test: install what is missing, then configure and build.
set -euo pipefail
ZRM_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZRM_BUILD=${ZRM_BUILD:-$ZRM_SRC/build}
ZRM_CMAKE_OPTIONS=()

# The build folder and settings of the run under the sanitizers.
zrm_sanitize() {
    ZRM_BUILD=${ZRM_SANITIZE_BUILD:-$ZRM_SRC/build-san}
    ZRM_CMAKE_OPTIONS=(-DZRM_SANITIZE=ON)
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ZRM_SRC/tools/lsan.supp:print_suppressions=0}
}

zrm_install_packages() {
    local missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done < "$ZRM_SRC/tools/packages.txt"
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [[ $(id -u) -ne 0 ]] && sudo=sudo
        $sudo apt-get update -q
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

zrm_build() {
    if [[ ! -f "$ZRM_BUILD/build.ninja" ]]; then
        cmake -S "$ZRM_SRC" -B "$ZRM_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${ZRM_CMAKE_OPTIONS[@]+"${ZRM_CMAKE_OPTIONS[@]}"}"
    fi
    cmake --build "$ZRM_BUILD" -j "$(nproc)"
}

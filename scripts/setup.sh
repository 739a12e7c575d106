#!/usr/bin/env bash
# Shared set-up of scripts/run and scripts/test: Debian packages, build, runtime files beside the program.
# Sourced, not run; BUILD_DIR and CMAKE_EXTRA may be set by the caller.

set -euo pipefail

ROOT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT_DIR/build}"
CMAKE_EXTRA="${CMAKE_EXTRA:-}"

PACKAGES=(cmake g++ googletest libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev libqt6sql6-ibase
          firebird3.0-server-core firebird3.0-utils firebird-dev snmpd snmp)
# Optional: clang with its runtime runs the fuzz targets; xvfb and xauth let scripts/screenshot run.
OPTIONAL_PACKAGES=(clang libclang-rt-14-dev)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "setup: need root rights (or sudo) to run: $*" >&2
        return 1
    fi
}

install_packages() {
    local missing=()
    local p
    for p in "${PACKAGES[@]}" "${OPTIONAL_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    echo "setup: installing ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

build_project() {
    # shellcheck disable=SC2086
    cmake -S "$ROOT_DIR" -B "$BUILD_DIR" $CMAKE_EXTRA
    cmake --build "$BUILD_DIR" -j "$(nproc)"
}

prepare_runtime() {
    if [ -x "$ROOT_DIR/scripts/create-db" ]; then
        "$ROOT_DIR/scripts/create-db" "$BUILD_DIR/bin/Data/qor.fdb"
    fi
}

setup_all() {
    install_packages
    build_project
    prepare_runtime
}

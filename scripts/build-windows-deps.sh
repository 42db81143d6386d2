#!/usr/bin/env bash
# Builds libpng and libjpeg as static MinGW (x86_64-w64-mingw32) libraries from
# Debian's source packages, for the Windows cross build of the plug-in. Debian's
# JUCE links the system's zlib, libpng and libjpeg instead of carrying its own
# copies, so the Windows build needs these; zlib comes from libz-mingw-w64-dev.
#
#   scripts/build-windows-deps.sh BUILD_DIR
#
# Installs into BUILD_DIR/deps/prefix (lib/, include/); does nothing when both
# libraries are already there.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$(realpath -m "${1:?usage: $0 BUILD_DIR}")"
deps_dir="$build_dir/deps"
prefix="$deps_dir/prefix"
toolchain="$repo/cmake/mingw-w64-x86_64.cmake"
jobs="${KORVALIN_JOBS:-4}"

if [[ -f "$prefix/lib/libpng16.a" && -f "$prefix/lib/libjpeg.a" && -f "$prefix/include/jpegint.h" ]]; then
    exit 0
fi

sudo_if_needed() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# apt-get source needs deb-src entries for the suites the machine installs from.
ensure_deb_src() {
    if apt-get source --print-uris -qq libpng1.6 >/dev/null 2>&1; then
        return
    fi
    local src=/etc/apt/sources.list.d/korvalin-deb-src.sources
    if [[ ! -f $src ]]; then
        # shellcheck disable=SC1091
        local codename
        codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
        sudo_if_needed tee "$src" >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    fi
    sudo_if_needed apt-get update -qq
}

# Unpacks Debian's source package $1 into $2. A mirror may already list a newer
# revision than it serves, so every listed revision is tried, newest first.
fetch_source() {
    local pkg="$1" dir="$2"
    [[ -f "$dir/.unpacked" ]] && return 0
    rm -rf "$dir"
    mkdir -p "$dir"
    local version
    for version in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -rV | uniq); do
        if (cd "$dir" && apt-get source -qq "$pkg=$version" >/dev/null 2>&1); then
            touch "$dir/.unpacked"
            return 0
        fi
        find "$dir" -mindepth 1 -delete
    done
    echo "apt-get source $pkg failed for every listed version" >&2
    return 1
}

cmake_static() {
    local name="$1" src="$2"
    shift 2
    cmake -S "$src" -B "$deps_dir/build/$name" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
        "$@" >"$deps_dir/build-$name.log" 2>&1 || return 1
    cmake --build "$deps_dir/build/$name" -j "$jobs" >>"$deps_dir/build-$name.log" 2>&1 || return 1
    cmake --install "$deps_dir/build/$name" >>"$deps_dir/build-$name.log" 2>&1 || return 1
}

ensure_deb_src
mkdir -p "$deps_dir" "$prefix"

if [[ ! -f "$prefix/lib/libpng16.a" ]]; then
    fetch_source libpng1.6 "$deps_dir/src/libpng"
    png_src="$(find "$deps_dir/src/libpng" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    zlib_lib=/usr/x86_64-w64-mingw32/lib/libz.a
    cmake_static libpng "$png_src" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_LIBRARY="$zlib_lib" -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include \
        || { cat "$deps_dir/build-libpng.log" >&2; exit 1; }
fi

if [[ ! -f "$prefix/lib/libjpeg.a" || ! -f "$prefix/include/jpegint.h" ]]; then
    fetch_source libjpeg-turbo "$deps_dir/src/libjpeg"
    jpeg_src="$(find "$deps_dir/src/libjpeg" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    # No SIMD: it needs nasm and buys nothing for decoding one embedded logo.
    cmake_static libjpeg "$jpeg_src" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
        -DWITH_JAVA=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
        -DCMAKE_INSTALL_INCLUDEDIR="$prefix/include" -DCMAKE_INSTALL_BINDIR="$prefix/bin" \
        || { cat "$deps_dir/build-libjpeg.log" >&2; exit 1; }
    # JUCE reads JPEGs with JPEG_INTERNALS set, which needs the internal header
    # that Debian's libjpeg-dev installs as well.
    cp "$jpeg_src/jpegint.h" "$prefix/include/"
    # JUCE includes jpeglib.h inside a namespace after windows.h, and imports
    # "boolean" from there; the Windows jconfig.h skips its typedef once
    # rpcndr.h has one. Declare it always: both are unsigned char, so the
    # library's structures keep the layout it was compiled with.
    sed -i '/^#ifndef __RPCNDR_H__/{N;N;s/^#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' \
        "$prefix/include/jconfig.h"
    grep -q '^typedef unsigned char boolean;' "$prefix/include/jconfig.h"
fi

test -f "$prefix/lib/libpng16.a" && test -f "$prefix/lib/libjpeg.a"

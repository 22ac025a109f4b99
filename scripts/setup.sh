#!/usr/bin/env bash
# Makes a Debian 12 machine ready to build and test Tarrowind.
# A no-op when everything is already installed; as non-root it prints
# the command to run instead of installing.
set -euo pipefail

# wine64 gives the 64-bit prefix in which the registry-view tests run the
# 32-bit launcher as it runs on 64-bit Windows; osslsigncode and openssl
# sign launcher files in the tests with a certificate made at test time;
# zlib (both builds) reads and writes the zip archive of a bundled runtime;
# xvfb is the virtual display the windowed launcher's tests and the demo
# draw on, and x11-apps brings xwd, which takes their screenshots; unzip is
# what the bundled runtime's unpacking is timed against.
packages=(cmake make g++ googletest g++-mingw-w64-i686-posix wine wine32:i386 wine64
          openjdk-17-jdk-headless default-jdk-headless python3-pytest file
          binutils-mingw-w64-i686 locales clang libclang-rt-14-dev osslsigncode openssl
          zlib1g-dev libz-mingw-w64-dev xvfb x11-apps unzip)

missing=()
for pkg in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done

# The German locale lets the tests check the translated string table.
need_locale=0
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    need_locale=1
fi

if [ ${#missing[@]} -eq 0 ] && [ $need_locale -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages: ${missing[*]:-none}" >&2
    echo "setup: run as root:" >&2
    echo "  dpkg --add-architecture i386 && apt-get update && apt-get install -y --no-install-recommends ${missing[*]:-locales}" >&2
    [ $need_locale -eq 1 ] && echo "  and enable de_DE.UTF-8 in /etc/locale.gen, then run locale-gen" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ $need_locale -eq 1 ] || ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "setup: generating de_DE.UTF-8 and en_US.UTF-8 locales"
    sed -i -E 's/^# *(de_DE\.UTF-8 UTF-8)/\1/; s/^# *(en_US\.UTF-8 UTF-8)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
fi

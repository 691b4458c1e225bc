#!/usr/bin/env bash
# Installs what building, testing and running the converter need on Debian 12, and the npm package
# that the interoperability checks read our files with. Quick when everything is already there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

packages=(g++ make cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev libicu-dev
          qt6-base-dev xvfb xauth fonts-dejavu-core mdbtools python3 ca-certificates clang-format-14)
# node and npm may come from elsewhere than Debian (their packages then conflict): take what is there.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

# The Windows builds: mingw-w64 cross compilers (posix threads), widl with the system IDL files of
# Wine's development package (the COM server's type library), and Wine with its 32-bit half, which
# needs the i386 architecture. OVS_WINDOWS=0 leaves them out.
if [ "${OVS_WINDOWS:-1}" != "0" ]; then
    # wixl builds the Windows installer. fonts-wine holds Wine's own fonts, Marlett among them, which
    # its window frames take their caption buttons from; it is only a recommendation of wine, which
    # --no-install-recommends leaves out.
    packages+=(mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools libwine-dev
               wine wine64 wine32:i386 wixl fonts-wine)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    echo "Installing: ${missing[*]}"
    if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ ! -d "$here/interop/node_modules/mdb-reader" ]; then
    (cd "$here/interop" && npm install --no-audit --no-fund --no-package-lock --loglevel=error)
fi

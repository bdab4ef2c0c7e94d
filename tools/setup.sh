#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds everything in build/. Safe to run again and again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake ninja-build ccache g++ pkg-config python3
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libgl-dev
    qt6-translations-l10n
    libusb-1.0-0-dev libgtest-dev libgmock-dev libbenchmark-dev
    libxlsxwriter-dev python3-openpyxl
    libzip-dev libpugixml-dev libfreexl-dev python3-xlwt
    xvfb xauth x11-apps imagemagick fonts-dejavu-core poppler-utils
    libreoffice-calc-nogui strace
    clang-14 libclang-rt-14-dev llvm-14 clang-format clang-tidy
    umockdev libumockdev-dev gir1.2-umockdev-1.0 python3-gi
    dpkg-dev lintian desktop-file-utils appstream libxml2-utils shared-mime-info man-db
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build

#!/usr/bin/env bash
# Builds the programs (Release, in build-pkg/) and makes the Debian package
# with CPack; prints the path of each .deb on its own line.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-pkg
if [ ! -f $build/build.ninja ]; then
    # Installing needs only the programs, not every test and benchmark.
    cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" >&2
fi
ninja -C $build -j "${JOBS:-2}" velkordesk velkorflash velkor velkor-sim velkor_packaging_docs >&2
rm -f $build/*.deb
(cd $build && cpack -G DEB) >&2
ls -1 "$PWD/$build"/*.deb

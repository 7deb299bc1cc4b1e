#!/usr/bin/env bash
# Sets up the machine, builds the Release tree (the one scripts/run.sh uses, so a second build is
# incremental) and packs it: a Debian package and a .tar.gz of the same installed tree, both in
# build-release/packages/ (or $QUILLMOOR_RELEASE_DIR/packages/). The last line printed is the path
# of the Debian package. With QUILLMOOR_ARCH=arm64 on a machine of another architecture, the
# package is cross-built for arm64 in build-release-arm64/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native_arch=$(dpkg --print-architecture)
target_arch=${QUILLMOOR_ARCH:-$native_arch}
if [ "$target_arch" != "$native_arch" ]; then
  build=${QUILLMOOR_RELEASE_DIR:-$root/build-release-$target_arch}
else
  build=${QUILLMOOR_RELEASE_DIR:-$root/build-release}
fi
"$root/scripts/setup.sh"
QUILLMOOR_BUILD_DIR="$build" "$root/scripts/build.sh" -DQUILLMOOR_TESTS=OFF -DQUILLMOOR_BENCH=OFF -DCMAKE_BUILD_TYPE=Release -DQUILLMOOR_GL_CHECKS=OFF >&2
rm -rf "$build/packages"
# dpkg-shlibdeps looks for the libraries the program links in the folders of DEB_HOST_ARCH.
(cd "$build" && DEB_HOST_ARCH=$target_arch cpack --config CPackConfig.cmake) >&2
packages=("$build"/packages/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || { echo "package.sh: expected one .deb in $build/packages" >&2; exit 1; }
echo "${packages[0]}"

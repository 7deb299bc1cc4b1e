#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test the viewer. Safe to run again:
# when everything is already installed it changes nothing and does not touch the network.
#
# With QUILLMOOR_ARCH set to another Debian architecture than this machine's (arm64 is the one
# supported), it sets up a cross build instead: that architecture is added to dpkg, the tools come
# from this machine's architecture, the libraries from the other one, plus the cross compiler and
# the user-mode emulator that runs the built programs. It never removes a package: libnoise and
# FTGL's development packages exist for one architecture at a time, so where the native ones are
# installed it stops and names a fresh root to cross-build in instead.
set -euo pipefail

tools=(
  build-essential cmake pkg-config git python3 ccache
  fonts-dejavu-core
  xvfb xdotool imagemagick x11-utils
  dpkg-dev file lintian desktop-file-utils appstream man-db  # package build and its checkers
)
libraries=(
  libsfml-dev libftgl-dev libfreetype-dev libglew-dev libnoise-dev libimath-dev
  libgl-dev libglu1-mesa-dev libx11-dev
  libgtest-dev libbenchmark-dev
  libgl1-mesa-dri  # Mesa's llvmpipe, the OpenGL of the display tests under Xvfb
)
# Sanitizer and fuzzing runs and GL call traces, made by native builds only.
native_only=(clang libclang-rt-dev apitrace)

native_arch=$(dpkg --print-architecture)
target_arch=${QUILLMOOR_ARCH:-$native_arch}
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

if [ "$target_arch" = "$native_arch" ]; then
  packages=("${tools[@]}" "${libraries[@]}" "${native_only[@]}")
else
  case "$target_arch" in
    arm64) ;;
    *) echo "setup.sh: cross builds are set up for arm64 only, not $target_arch" >&2; exit 2 ;;
  esac
  packages=("${tools[@]}" "crossbuild-essential-$target_arch" qemu-user-static "pkgconf:$target_arch")
  for package in "${libraries[@]}"; do
    packages+=("$package:$target_arch")
  done
  if ! dpkg --print-foreign-architectures | grep -qx "$target_arch"; then
    echo "Adding the $target_arch architecture to dpkg"
    "${sudo_cmd[@]}" dpkg --add-architecture "$target_arch"
    "${sudo_cmd[@]}" apt-get update -qq
  fi
fi

# A name without an architecture means this machine's (or an architecture-independent package):
# the :arm64 instance of a cross build does not count for the native build.
installed() {
  local name=${1%%:*} arch=${1#*:}
  [ "$arch" != "$1" ] || arch=$native_arch
  dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$name" 2>/dev/null |
    grep -qE "^installed ($arch|all)\$"
}
missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
# Packages that exist for one architecture at a time would replace the other architecture's.
removed=$(apt-get install -s --no-install-recommends "${missing[@]}" | awk '$1 == "Remv" { print $2 }')
if [ -n "$removed" ]; then
  echo "setup.sh: installing these would remove $(echo $removed | sed 's/ /, /g'), which another build on this machine needs." >&2
  if [ "$target_arch" != "$native_arch" ]; then
    echo "Cross-build in a fresh root instead: scripts/debian-root.sh --source $(. /etc/os-release && echo "${VERSION_CODENAME:-stable}") env QUILLMOOR_ARCH=$target_arch scripts/test.sh" >&2
  fi
  exit 1
fi
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

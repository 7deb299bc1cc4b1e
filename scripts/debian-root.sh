#!/usr/bin/env bash
# Runs a command as root inside a fresh minimal Debian root file system of another release, made
# from the Debian archive this machine's apt uses, and removes that root afterwards.
#
#   scripts/debian-root.sh [options] SUITE COMMAND...
#
#   SUITE        trixie, forky, testing, ... (a suite or code name of the archive)
#   --source     copy this working tree (without build folders) to /quillmoor in the root and run
#                COMMAND there
#   --bind DIR   bind-mount the host folder DIR at the same path inside the root (repeatable)
#   --x11        share the host's X server sockets (/tmp/.X11-unix), so a DISPLAY set outside works
#   --setup      start from a root in which this tree's scripts/setup.sh has run: made from the base
#                root by running it (its output on standard error), then cached for a day as
#                SUITE-setup-HASH.tar, HASH naming that setup.sh; a failed setup fails the command
#
# The base root is cached as a tarball in $QUILLMOOR_ROOT_CACHE (default
# /var/cache/quillmoor/roots) and made again after a day; downloaded packages are cached there
# too: each root starts with links to the cached ones and hands back what it downloaded, so that
# roots of one release running side by side never wait for each other's apt lock. Everything
# mounted is unmounted on exit, also after a failure or an interrupt. Needs root.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${QUILLMOOR_ROOT_CACHE:-/var/cache/quillmoor/roots}

copy_source=""
binds=()
share_x11=""
with_setup=""
while [ $# -gt 0 ]; do
  case "$1" in
    --source) copy_source=1; shift ;;
    --bind) binds+=("$(cd "$2" && pwd)"); shift 2 ;;
    --x11) share_x11=1; shift ;;
    --setup) with_setup=1; shift ;;
    --) shift; break ;;
    -*) echo "debian-root.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || { echo "usage: scripts/debian-root.sh [--source] [--bind DIR] [--x11] [--setup] SUITE COMMAND..." >&2; exit 2; }
suite=$1
shift
[ "$(id -u)" -eq 0 ] || { echo "debian-root.sh: making and entering a root file system needs root" >&2; exit 1; }

# The archive the host's apt uses; a user's own mirror works the same way.
mirror=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $0 !~ /security/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

if ! command -v mmdebstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
fi

mkdir -p "$cache/apt-$suite"
tarball=$cache/$suite.tar
if [ ! -s "$tarball" ] || [ -n "$(find "$tarball" -mmin +1440)" ]; then
  echo "== Making a minimal Debian $suite root from $mirror" >&2
  # Archives of releases still in development carry a Valid-Until date that a frozen snapshot of
  # the archive has passed; a stable release carries none, so the option changes nothing there.
  mmdebstrap --quiet --format=tar --variant=minbase --include=ca-certificates \
    --aptopt='Acquire::Check-Valid-Until "false"' "$suite" "$tarball.part" "$mirror" >&2
  mv "$tarball.part" "$tarball"
fi

target=$(mktemp -d "/var/tmp/quillmoor-$suite.XXXXXX")
mounted=()
cleanup() {
  local status=$?
  local index
  # Packages this root downloaded join the cache (links where the file systems allow it).
  local package
  for package in "$target"/var/cache/apt/archives/*.deb; do
    [ -f "$package" ] && [ ! -e "$cache/apt-$suite/${package##*/}" ] || continue
    ln "$package" "$cache/apt-$suite/" 2>/dev/null || cp "$package" "$cache/apt-$suite/" 2>/dev/null || true
  done
  for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do
    umount -R "${mounted[index]}" 2>/dev/null || umount -lR "${mounted[index]}" 2>/dev/null || true
  done
  # Only remove the root once nothing of the host is mounted in it any more.
  if ! grep -q " $target/" /proc/mounts; then
    rm -rf --one-file-system "$target"
  else
    echo "debian-root.sh: $target still has mounts; left in place" >&2
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A set-up root of the same day and the same setup.sh is used as it is; otherwise the base root.
setup_tarball=""
make_setup=""
if [ -n "$with_setup" ]; then
  setup_hash=$(sha256sum "$repo/scripts/setup.sh" | cut -c 1-16)
  setup_tarball=$cache/$suite-setup-$setup_hash.tar
  if [ -s "$setup_tarball" ] && [ -z "$(find "$setup_tarball" -mmin +1440)" ] && [ ! "$tarball" -nt "$setup_tarball" ]; then
    tarball=$setup_tarball
  else
    make_setup=1
  fi
fi
tar -xf "$tarball" -C "$target"
# The cached packages, linked (or copied) into this root's own apt archive folder.
mkdir -p "$target/var/cache/apt/archives/partial"
for package in "$cache/apt-$suite"/*.deb; do
  [ -f "$package" ] || continue
  ln "$package" "$target/var/cache/apt/archives/" 2>/dev/null || cp "$package" "$target/var/cache/apt/archives/"
done
cp /etc/resolv.conf "$target/etc/resolv.conf" 2>/dev/null || true
mount_into() {  # mount_into HOST_PATH PATH_IN_ROOT [rbind]
  mkdir -p "$target$2"
  if [ "${3:-}" = rbind ]; then
    mount --rbind "$1" "$target$2"
    mount --make-rslave "$target$2"
  else
    mount --bind "$1" "$target$2"
  fi
  mounted+=("$target$2")
}
mount -t proc proc "$target/proc"
mounted+=("$target/proc")
mount_into /dev /dev rbind
mount_into /sys /sys rbind
if [ -n "$make_setup" ]; then
  echo "== Running scripts/setup.sh in a fresh Debian $suite root" >&2
  cp "$repo/scripts/setup.sh" "$target/tmp/quillmoor-setup.sh"
  chroot "$target" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 /bin/bash /tmp/quillmoor-setup.sh >&2
  rm -f "$target/tmp/quillmoor-setup.sh"
  # Kept without what is mounted and without the downloaded packages (the cache has those).
  tar -C "$target" --exclude='./proc/*' --exclude='./sys/*' --exclude='./dev/*' \
    --exclude='./var/cache/apt/archives/*.deb' -cf "$setup_tarball.$$.part" .
  find "$cache" -maxdepth 1 -name "$suite-setup-*.tar" -delete
  mv "$setup_tarball.$$.part" "$setup_tarball"
fi
[ -n "$share_x11" ] && mount_into /tmp/.X11-unix /tmp/.X11-unix
for folder in "${binds[@]}"; do
  mount_into "$folder" "$folder"
done

workdir=/
if [ -n "$copy_source" ]; then
  mkdir -p "$target/quillmoor"
  tar -C "$repo" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$target/quillmoor" -xf -
  workdir=/quillmoor
fi

# The same environment a fresh login would have, plus the display and CI marker if set here.
chroot "$target" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 TERM="${TERM:-dumb}" ${DISPLAY:+DISPLAY=$DISPLAY} ${CI:+CI=$CI} \
  ${QUILLMOOR_FUZZ_SECONDS:+QUILLMOOR_FUZZ_SECONDS=$QUILLMOOR_FUZZ_SECONDS} \
  /bin/sh -c 'cd "$1" && shift && exec "$@"' sh "$workdir" "$@"

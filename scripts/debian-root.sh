#!/usr/bin/env bash
# Runs a command as root inside a fresh minimal Debian root file system of another release, made
# from the Debian archive this machine's apt uses, and removes that root afterwards.
#
#   scripts/debian-root.sh [options] SUITE COMMAND...
#
#   SUITE          trixie, forky, testing, ... (a suite or code name of the archive)
#   --source       copy this working tree (without build folders) to /quillmoor in the root and
#                  run COMMAND there
#   --bind DIR     bind-mount the host folder DIR at the same path inside the root (repeatable)
#   --x11          share the host's X server sockets (/tmp/.X11-unix), so a DISPLAY set outside works
#   --arch ARCH    add a foreign architecture (e.g. arm64) to the root, so that PACKAGE:ARCH
#                  installs beside the host's own architecture (repeatable)
#   --include PKGS further packages in the base root, comma-separated (repeatable)
#   --setup        start from a root in which this tree's scripts/setup.sh has run: made from the
#                  base root by running it (its output on standard error), then cached for a day;
#                  a failed setup fails the command. With QUILLMOOR_ARCH set (e.g. arm64, with
#                  --arch arm64), setup.sh sets up a cross build for it, and COMMAND sees it too
#
# Every root is cached as a tarball in $QUILLMOOR_ROOT_CACHE (default /var/cache/quillmoor/roots)
# under a name that holds a key of what made it: the base root SUITE-base-KEY.tar by the suite,
# architectures, archive and mmdebstrap options, the set-up root SUITE-setup-KEY.tar by the base
# root's key and setup.sh. Each is made again after a day, written under a temporary name and
# renamed into place, and tarballs unused for two days are pruned (never one that a run is
# unpacking: unpacking holds a shared lock on it). Downloaded packages are cached there too, per
# suite and archive: each root starts with links to the cached ones and hands back what it
# downloaded, so that roots of one release running side by side never wait for each other's apt
# lock; a package no root installed for a week is pruned. On exit every process left inside the
# root is ended and everything mounted is unmounted, also after a failure or an interrupt (TERM
# ends the command at once). Needs root.
set -euo pipefail

# Days a cached root is used before it is made again, and days an unused cached file is kept.
readonly ROOT_MAX_AGE_MINUTES=1440
readonly TARBALL_KEEP_MINUTES=2880
readonly PACKAGE_KEEP_DAYS=7

# The key of what is on standard input: a short hash naming a cached root.
cache_key() {
  sha256sum | cut -c 1-16
}

# The mmdebstrap arguments that make a base root, one a line; what a cached base root is keyed by.
# base_arguments SUITE MIRROR ARCHITECTURES INCLUDES
base_arguments() {
  # Archives of releases still in development carry a Valid-Until date that a frozen snapshot of
  # the archive has passed; a stable release carries none, so the option changes nothing there.
  printf '%s\n' --variant=minbase "--architectures=$3" "--include=$4" \
    '--aptopt=Acquire::Check-Valid-Until "false"' "$1" "$2"
}

# The comma-separated package list of the base root: ca-certificates, then the extra ones in order
# with repeats left out.
include_list() {
  local list=ca-certificates package
  for package in $(printf '%s\n' "$@" | tr ',' ' '); do
    [[ ",$list," == *",$package,"* ]] || list+=",$package"
  done
  echo "$list"
}

# The key of a set-up root: the base root it starts from, the setup.sh that runs in it and the
# architecture it sets up for (QUILLMOOR_ARCH; empty for the root's own).
# setup_key BASE_KEY SETUP_SCRIPT [TARGET_ARCH]
setup_key() {
  { echo "base $1"; echo "setup.sh $(sha256sum < "$2" | cut -d ' ' -f 1)"; echo "target ${3:-}"; } | cache_key
}

# True when FILE exists, is not empty and is younger than the roots' maximum age.
fresh() {
  [ -s "$1" ] && [ -z "$(find "$1" -mmin +"$ROOT_MAX_AGE_MINUTES")" ]
}

# A temporary path in the cache for a tarball that is still being written, in a folder of its own
# (named with a leading dot, never taken for a finished tarball); moved into place by publish.
temporary_in() {
  echo "$(mktemp -d "$1/.part.XXXXXXXX")/root.tar"
}

# Moves a finished tarball into place in one step: a reader sees the old file or the new one, never
# half of one. Both paths are on the cache's file system.
publish() {
  chmod 644 "$1"
  mv -f "$1" "$2"
  rmdir "$(dirname "$1")"
}

# Removes from the cache folder tarballs unused for two days (skipping any that a run holds a lock
# on), temporary files that a killed run left, and packages no root installed for a week.
prune_cache() {
  local cache=$1 file
  find "$cache" -mindepth 1 -maxdepth 1 -name '.part.*' -mmin +"$ROOT_MAX_AGE_MINUTES" -exec rm -rf {} + 2>/dev/null || true
  while IFS= read -r -d '' file; do
    # Only when no run holds it: the lock's holders are unpacking it.
    flock -n -x "$file" rm -f "$file" 2>/dev/null || true
  done < <(find "$cache" -maxdepth 1 -name '*.tar' -mmin +"$TARBALL_KEEP_MINUTES" -print0)
  find "$cache" -mindepth 2 -maxdepth 2 -path "$cache/apt-*" -name '*.deb' -mtime +"$PACKAGE_KEEP_DAYS" \
    -delete 2>/dev/null || true
}

# Unpacks a tarball under a shared lock, so that no pruning removes it meanwhile; what it reads is
# the file it opened, even if the name is replaced or removed meanwhile. Fails when it is gone.
# unpack TARBALL TARGET
unpack() {
  (
    exec {tarball_fd}<"$1" || exit 1
    flock -s "$tarball_fd"
    tar -xf - -C "$2" <&"$tarball_fd"
  )
}

# The package file names, as apt stores them, of the packages installed in a root. The cached
# copies of these are touched after each run, so that the ones still in use are never pruned.
installed_package_files() {
  dpkg-query --admindir="$1/var/lib/dpkg" -W -f '${Package}_${Version}_${Architecture}.deb\n' 2>/dev/null |
    sed 's/:/%3a/'
}

# The PIDs of processes whose root directory is the folder given (or lies under it).
processes_in_root() {
  { find /proc -mindepth 2 -maxdepth 2 -name root \( -lname "$1" -o -lname "$1/*" \) 2>/dev/null || true; } |
    cut -d / -f 3
}

# Ends every process left inside a root: politely, then after a few seconds by force.
end_processes_in_root() {
  local pids
  pids=$(processes_in_root "$1")
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086 # one PID a word
  kill -TERM $pids 2>/dev/null || true
  for _ in $(seq 1 25); do
    sleep 0.2
    pids=$(processes_in_root "$1")
    [ -n "$pids" ] || return 0
  done
  echo "debian-root.sh: ending what still runs in the root by force: ${pids//$'\n'/ }" >&2
  # shellcheck disable=SC2086 # one PID a word
  kill -KILL $pids 2>/dev/null || true
  sleep 0.5
}

# Installs mmdebstrap with apt unless it is there, saying plainly what failed and showing apt's own
# words. Roots made side by side may all find it missing while apt allows one user at a time: the
# first installs it holding a lock in the cache folder (CACHE), the others wait for that lock and
# then find it installed.
install_mmdebstrap() {
  local cache=$1 log lock
  mkdir -p "$cache"
  exec {lock}>>"$cache/.install.lock"
  flock -x "$lock"
  if ! command -v mmdebstrap >/dev/null; then
    log=$(mktemp)
    echo "== Installing mmdebstrap" >&2
    if ! { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends mmdebstrap; } \
        > "$log" 2>&1; then
      echo "debian-root.sh: could not install mmdebstrap with apt-get (it makes the root file systems); apt said:" >&2
      tail -n 30 "$log" >&2
      rm -f "$log"
      exit 1
    fi
    rm -f "$log"
  fi
  exec {lock}>&-
}

main() {
  local repo cache
  repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  cache=${QUILLMOOR_ROOT_CACHE:-/var/cache/quillmoor/roots}

  local copy_source="" share_x11="" with_setup=""
  local binds=() foreign=() includes=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --source) copy_source=1; shift ;;
      --bind) binds+=("$(cd "$2" && pwd)"); shift 2 ;;
      --x11) share_x11=1; shift ;;
      --setup) with_setup=1; shift ;;
      --arch) foreign+=("$2"); shift 2 ;;
      --include) includes+=("$2"); shift 2 ;;
      --) shift; break ;;
      -*) echo "debian-root.sh: unknown option $1" >&2; exit 2 ;;
      *) break ;;
    esac
  done
  [ $# -ge 2 ] || { echo "usage: scripts/debian-root.sh [--source] [--bind DIR] [--x11] [--arch ARCH] [--include PKGS] [--setup] SUITE COMMAND..." >&2; exit 2; }
  suite=$1
  shift
  [ "$(id -u)" -eq 0 ] || { echo "debian-root.sh: making and entering a root file system needs root" >&2; exit 1; }

  # The archive the host's apt uses; a user's own mirror works the same way.
  local mirror
  mirror=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
  [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $0 !~ /security/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
  [ -n "$mirror" ] || mirror=http://deb.debian.org/debian

  command -v mmdebstrap >/dev/null || install_mmdebstrap "$cache"

  local architectures
  architectures=$(dpkg --print-architecture)
  local arch
  for arch in "${foreign[@]}"; do
    [[ ",$architectures," == *",$arch,"* ]] || architectures+=",$arch"
  done
  local arguments base_key
  arguments=$(base_arguments "$suite" "$mirror" "$architectures" "$(include_list "${includes[@]}")")
  base_key=$(cache_key <<< "$arguments")
  mkdir -p "$cache"
  prune_cache "$cache"
  packages=$cache/apt-$suite-$(cache_key <<< "$mirror")
  mkdir -p "$packages"

  tarball=$cache/$suite-base-$base_key.tar
  if ! fresh "$tarball"; then
    echo "== Making a minimal Debian $suite root ($architectures) from $mirror" >&2
    local part
    part=$(temporary_in "$cache")
    local options=()
    mapfile -t options <<< "$arguments"
    if ! mmdebstrap --quiet --format=tar "${options[@]:0:4}" "$suite" "$part" "$mirror" >&2; then
      rm -rf "$(dirname "$part")"
      echo "debian-root.sh: mmdebstrap could not make a Debian $suite root from $mirror (its output is above)" >&2
      exit 1
    fi
    publish "$part" "$tarball"
  fi

  target=$(mktemp -d "/var/tmp/quillmoor-$suite.XXXXXX")
  mounted=()
  trap cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM

  # A set-up root of the same day, base root and setup.sh is used as it is; otherwise the base root.
  local setup_tarball="" make_setup=""
  if [ -n "$with_setup" ]; then
    setup_tarball=$cache/$suite-setup-$(setup_key "$base_key" "$repo/scripts/setup.sh" "${QUILLMOOR_ARCH:-}").tar
    if fresh "$setup_tarball" && [ ! "$tarball" -nt "$setup_tarball" ] && unpack "$setup_tarball" "$target" 2>/dev/null; then
      tarball=$setup_tarball
    else
      make_setup=1
    fi
  fi
  if [ "$tarball" != "$setup_tarball" ]; then
    unpack "$tarball" "$target" || { echo "debian-root.sh: could not unpack $tarball" >&2; exit 1; }
  fi
  # The cached packages, linked (or copied) into this root's own apt archive folder.
  mkdir -p "$target/var/cache/apt/archives/partial"
  local package
  for package in "$packages"/*.deb; do
    [ -f "$package" ] || continue
    ln "$package" "$target/var/cache/apt/archives/" 2>/dev/null || cp "$package" "$target/var/cache/apt/archives/"
  done
  cp /etc/resolv.conf "$target/etc/resolv.conf" 2>/dev/null || true
  mount -t proc proc "$target/proc"
  mounted+=("$target/proc")
  mount_into /dev /dev rbind
  mount_into /sys /sys rbind
  if [ -n "$make_setup" ]; then
    echo "== Running scripts/setup.sh in a fresh Debian $suite root" >&2
    cp "$repo/scripts/setup.sh" "$target/tmp/quillmoor-setup.sh"
    in_root / /bin/bash /tmp/quillmoor-setup.sh >&2
    rm -f "$target/tmp/quillmoor-setup.sh"
    # Kept without what is mounted and without the downloaded packages (the cache has those).
    local part
    part=$(temporary_in "$cache")
    tar -C "$target" --exclude='./proc/*' --exclude='./sys/*' --exclude='./dev/*' \
      --exclude='./var/cache/apt/archives/*.deb' -cf "$part" .
    publish "$part" "$setup_tarball"
  fi
  [ -n "$share_x11" ] && mount_into /tmp/.X11-unix /tmp/.X11-unix
  local folder
  for folder in "${binds[@]}"; do
    mount_into "$folder" "$folder"
  done

  local workdir=/
  if [ -n "$copy_source" ]; then
    mkdir -p "$target/quillmoor"
    tar -C "$repo" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$target/quillmoor" -xf -
    workdir=/quillmoor
  fi

  in_root "$workdir" "$@"
}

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

# Runs a command in the root from a folder, with the environment a fresh login would have, plus
# the display, the CI marker and the test durations if set here. The command runs in the
# background and is waited for, so that a TERM sent to this script ends the root at once (a
# foreground child would delay the trap until it ended by itself). in_root FOLDER COMMAND...
in_root() {
  local folder=$1 status=0
  shift
  chroot "$target" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" ${DISPLAY:+DISPLAY=$DISPLAY} ${CI:+CI=$CI} \
    ${QUILLMOOR_FUZZ_SECONDS:+QUILLMOOR_FUZZ_SECONDS=$QUILLMOOR_FUZZ_SECONDS} \
    ${QUILLMOOR_STORM_SECONDS:+QUILLMOOR_STORM_SECONDS=$QUILLMOOR_STORM_SECONDS} \
    ${QUILLMOOR_ARCH:+QUILLMOOR_ARCH=$QUILLMOOR_ARCH} \
    /bin/sh -c 'cd "$1" && shift && exec "$@"' sh "$folder" "$@" <&0 &
  wait $! || status=$?
  return "$status"
}

cleanup() {
  local status=$?
  # Everything below is tried, whatever fails on the way.
  set +e
  local index package
  # Nothing may keep running in the root once its command has ended or been stopped.
  end_processes_in_root "$target"
  # Packages this root downloaded join the cache (links where the file systems allow it), and the
  # cached ones it installed count as used.
  for package in "$target"/var/cache/apt/archives/*.deb; do
    [ -f "$package" ] && [ ! -e "$packages/${package##*/}" ] || continue
    ln "$package" "$packages/" 2>/dev/null || cp "$package" "$packages/" 2>/dev/null || true
  done
  while IFS= read -r package; do
    [ -f "$packages/$package" ] && touch "$packages/$package"
  done < <(installed_package_files "$target")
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

# Sourced (by the tests), it only defines its functions.
if ! (return 0 2>/dev/null); then
  main "$@"
fi

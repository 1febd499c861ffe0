#!/bin/bash
# Runs the README's two commands as written on a minimal Debian 12 or 13 (a debootstrap
# --variant=minbase chroot of the release), so a package missing from install-deps.sh fails
# here even when the machine running this has it:
#   1. scripts/install-deps.sh run && cmake --preset default && cmake --build build
#      && cmake --install build          (then `grablet` without a display must exit 1,
#                                          and `man grablet` must find the manual)
#   then the Debian package from that build, installed with --no-install-recommends into a
#   second untouched copy, where `grablet --version` answers and the program starts under
#   Xvfb;
#   2. scripts/install-deps.sh test && scripts/test.sh
# All as root in a copy of a commit of this tree (HEAD unless named), as a clean
# clone has it:
#   test-fresh-debian.sh [bookworm|trixie] [COMMIT]      (bookworm unless named)
# Needs root (debootstrap, chroot, mounts) and the Debian mirror.
#
# The fresh chroot is kept as a tarball and the downloaded packages beside it in
# GRABLET_FRESH_CACHE (default /var/cache/grablet-fresh-debian), one of each per release,
# so only the first run of a release bootstraps; every run installs the packages anew into
# an untouched copy.
# GRABLET_DEBIAN_MIRROR (default http://deb.debian.org/debian) chooses the mirror.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" != 0 ]; then
  echo "$0: needs root (debootstrap, chroot, mounts)" >&2
  exit 1
fi

# Private mount, PID and IPC namespaces: the mounts vanish with this script, and any
# process the tests leave (Xvfb, dbus-daemon) is killed when it ends.
if [ -z "${GRABLET_FRESH_NAMESPACES:-}" ]; then
  exec env GRABLET_FRESH_NAMESPACES=1 unshare --mount --pid --ipc --fork \
    --propagation private "$0" "$@"
fi

# One function, read whole before it runs: an edit to this file during a run cannot change
# what the run does.
main() {
  release=bookworm
  case "${1:-}" in
    bookworm | trixie) release=$1; shift ;;
  esac
  commit=${1:-HEAD}
  git rev-parse --verify -q "$commit^{commit}" >/dev/null || { echo "$0: no commit $commit" >&2; exit 2; }
  cache=${GRABLET_FRESH_CACHE:-/var/cache/grablet-fresh-debian}
  mirror=${GRABLET_DEBIAN_MIRROR:-http://deb.debian.org/debian}
  security=${GRABLET_DEBIAN_SECURITY:-http://deb.debian.org/debian-security}
  base=$cache/$release-minbase.tar.gz
  debs=$cache/$release-debs
  mkdir -p "$debs"
  if ! command -v debootstrap >/dev/null; then
    apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
  fi

  work=$(mktemp -d /var/tmp/grablet-fresh.XXXXXX)
  root=$work/root
  # shellcheck disable=SC2317  # run by the EXIT trap
  cleanup() {
    # Unmounted first, so that removing the copies can never reach the host's /dev.
    for r in "$work/root" "$work/package"; do
      for m in sys dev/shm dev/pts dev proc; do
        umount -l "$r/$m" 2>/dev/null || true
      done
    done
    rm -rf --one-file-system "$work"
  }
  trap cleanup EXIT

  started=$SECONDS
  phase() {
    echo "== $1 (at $((SECONDS - started)) s)"
  }

  if [ ! -s "$base" ]; then
    phase "debootstrap --variant=minbase $release"
    debootstrap --variant=minbase "$release" "$work/boot" "$mirror" >"$work/debootstrap.log" 2>&1 \
      || { tail -n 30 "$work/debootstrap.log" >&2; exit 1; }
    # Packages debootstrap kept are not part of a fresh system.
    rm -f "$work/boot"/var/cache/apt/archives/*.deb
    tar -C "$work/boot" --numeric-owner -czf "$base.part" . && mv "$base.part" "$base"
    rm -rf --one-file-system "${work:?}/boot"
  fi

  # A fresh chroot of the release at $1, its file systems mounted.
  fresh_chroot() {
    local into=$1
    mkdir "$into"
    tar -C "$into" --numeric-owner -xzf "$base"
    rm -f "$into"/etc/apt/sources.list.d/*
    cat >"$into/etc/apt/sources.list" <<LIST
deb $mirror $release main
deb $mirror $release-updates main
deb $security $release-security main
LIST
    cp /etc/resolv.conf "$into/etc/resolv.conf"
    # Package scripts must not start the system's daemons (dbus) inside the chroot.
    printf '#!/bin/sh\nexit 101\n' >"$into/usr/sbin/policy-rc.d"
    chmod 755 "$into/usr/sbin/policy-rc.d"
    # Hard links: the cached packages cost neither copying nor space.
    cp -l "$debs"/*.deb "$into/var/cache/apt/archives/" 2>/dev/null \
      || cp "$debs"/*.deb "$into/var/cache/apt/archives/" 2>/dev/null || true

    mount -t proc proc "$into/proc"
    mount --bind /dev "$into/dev"
    mount --bind /dev/pts "$into/dev/pts"
    mount -t tmpfs -o mode=1777 shm "$into/dev/shm"
    mount -t sysfs -o ro sysfs "$into/sys"
    chmod 1777 "$into/tmp"
  }

  phase "fresh $release chroot from $base"
  fresh_chroot "$root"

  phase "copy of $(git rev-parse --short "$commit^{commit}")"
  mkdir -p "$root/src/grablet"
  git archive "$commit" | tar -C "$root/src/grablet" -xf -

  # A root login's environment; CMAKE_BUILD_PARALLEL_LEVEL keeps the README's
  # `cmake --build build` to two jobs on a shared machine.
  in_root() {
    nice -n 10 chroot "$1" /usr/bin/env -i HOME=/root TERM=dumb \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      CMAKE_BUILD_PARALLEL_LEVEL=2 /bin/bash -euo pipefail -c "$2"
  }
  in_chroot() {
    in_root "$root" "cd /src/grablet && $1"
  }

  phase "command 1: install-deps.sh run, configure, build, install"
  in_chroot 'scripts/install-deps.sh run && cmake --preset default && cmake --build build \
    && cmake --install build >/dev/null'
  # Without any display the installed program says so in one line and exits 1.
  # shellcheck disable=SC2016
  in_chroot 'test -x /usr/local/bin/grablet; status=0; grablet || status=$?; test $status = 1'
  # `man grablet` finds the manual (man-db, which a desktop has and minbase has not), by
  # whichever of the equal paths man-db names (/usr/local/man links to share/man).
  in_chroot 'apt-get install -y -qq --no-install-recommends man-db >/dev/null \
    && man -w grablet >/dev/null'

  # The package as the README builds it, from the first command's build (the program alone,
  # so cpack builds nothing more), installed without its recommendations into an untouched
  # copy: what it pulls in by itself must be enough to start.
  phase "the Debian package in a second fresh chroot"
  # cpack's dependency scan needs dpkg-shlibdeps and file, which the second command's
  # install-deps.sh brings and the first does not.
  in_chroot 'apt-get install -y -qq --no-install-recommends dpkg-dev file >/dev/null \
    && cd build && cpack -G DEB >/dev/null'
  fresh_chroot "$work/package"
  cp "$root"/src/grablet/build/grablet_*.deb "$work/package/tmp/"
  in_root "$work/package" 'apt-get update -qq && apt-get install -y -qq --no-install-recommends \
    /tmp/grablet_*.deb xvfb xauth man-db >/dev/null && grablet --version \
    && man -w grablet | grep "^/usr/share/man/man1/grablet\.1\.gz" >/dev/null'
  # Started under Xvfb it is still running seconds later (no missing library, plugin or
  # display); then it is stopped.
  # shellcheck disable=SC2016
  unshare --net /bin/bash -c "ip link set lo up && $(declare -f in_root); in_root '$work/package' \
    'Xvfb :5 -nolisten tcp 2>/dev/null & xvfb=\$!; sleep 2; DISPLAY=:5 grablet & program=\$!; \
     sleep 5; kill -0 \$program; kill \$program \$xvfb; wait \$program || true'"

  phase "command 2: install-deps.sh test"
  in_chroot 'scripts/install-deps.sh test'
  cp -ln "$root"/var/cache/apt/archives/*.deb "$debs/" 2>/dev/null \
    || cp -n "$root"/var/cache/apt/archives/*.deb "$debs/" 2>/dev/null || true

  # The tests get a network namespace of their own (loopback only), so their X servers and
  # buses never meet those of other programs on this machine.
  phase "command 2: test.sh"
  unshare --net /bin/bash -c "ip link set lo up && $(declare -f in_root in_chroot); root='$root'; \
    in_chroot 'scripts/test.sh'"

  phase "passed on $release"
}

main "$@"
exit

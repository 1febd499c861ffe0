#!/bin/bash
# Builds the program on a newer Debian and runs the Wayland end-to-end cases there, in a
# headless session of one of that release's desktops:
#   test-desktop-tree.sh [--encoder] RELEASE DESKTOP [CASE ...]
#     --encoder  instead of the program and its cases (sway trees only): the JPEG encoder's
#                tests (core_tests' Jpeg* cases: byte identity of the banded encoder with
#                one compressor) and, where the tree's clang has libFuzzer, a minute of the
#                banded encoder's fuzz target, on the tree's libjpeg-turbo (3.x on sid)
#     RELEASE  trixie (Debian 13) or sid
#     DESKTOP  sway, gnome (GNOME Shell headless on a virtual monitor) or plasma (KWin on
#              a virtual output)
#     CASE     the desktop's end-to-end cases to run (all when none are named)
# as root, with the working tree of this checkout (uncommitted edits included), mounted
# read-only into a minimal Debian tree (debootstrap --variant=minbase; sid is a trixie tree
# turned to sid). The program is built there with that release's compiler and Qt, and the
# compiler's warnings are listed at the end.
#
# The tree is kept in GRABLET_TREE_CACHE (default /var/cache/grablet/trees) as
# <release>-<desktop>/: only the first run bootstraps. A later run upgrades its packages
# when the last refresh is older than GRABLET_TREE_REFRESH_HOURS (default 24), and installs
# again when the package list below has changed. ccache inside the tree keeps the rebuild
# short, and replays the warnings of the files it did not compile.
#
# GRABLET_TREE_DEB=PATH also installs a package built elsewhere (e.g. Debian 12's
# `cpack -G DEB`) in the tree, runs the cases against it, and removes it again.
# GRABLET_DEBIAN_MIRROR (default http://deb.debian.org/debian) chooses the mirror.
# Needs root (debootstrap, chroot, mounts, namespaces) and the Debian mirror.
set -euo pipefail
if [ -n "${GRABLET_TREE_DEB:-}" ]; then
  GRABLET_TREE_DEB=$(realpath -e "$GRABLET_TREE_DEB")
  export GRABLET_TREE_DEB
fi
cd "$(dirname "$0")/.."

if [ "$(id -u)" != 0 ]; then
  echo "$0: needs root (debootstrap, chroot, mounts)" >&2
  exit 1
fi
if [ $# -lt 2 ]; then
  echo "usage: $0 [--encoder] trixie|sid sway|gnome|plasma [CASE ...]" >&2
  exit 2
fi

# Private mount, PID and IPC namespaces: the mounts vanish with this script, and whatever
# the session leaves running is killed when it ends.
if [ -z "${GRABLET_TREE_NAMESPACES:-}" ]; then
  exec env GRABLET_TREE_NAMESPACES=1 unshare --mount --pid --ipc --fork \
    --propagation private "$0" "$@"
fi

# One function, read whole before it runs: an edit to this file during a run cannot change
# what the run does.
main() {
  encoder=
  if [ "$1" = --encoder ]; then
    encoder=1
    shift
  fi
  release=$1
  desktop=$2
  shift 2
  case "$release" in
    trixie | sid) ;;
    *) echo "$0: release $release is not trixie or sid" >&2; exit 2 ;;
  esac

  # What the program needs to build, by the names these releases use.
  build_pkgs="cmake ninja-build g++ pkg-config ccache qt6-base-dev qt6-wayland \
    libjpeg62-turbo-dev libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxcb-keysyms1-dev \
    libxcb-xinput-dev libwayland-dev wayland-protocols libdbus-1-dev libglib2.0-dev"
  # What the Python harnesses use around any desktop: the session bus and gdbus, the X
  # tools that click the program's XWayland window, djpeg/cjpeg, the window ping.
  harness_pkgs="python3 python3-xlib dbus libglib2.0-bin xdotool x11-utils libjpeg-turbo-progs"
  # One row per desktop: its session and portal packages, the harness that runs its cases
  # (PROGRAM [CASE ...], as root), and whether the cases need the program installed (with
  # its desktop file: the app id the portals know it by).
  installed=
  case "$desktop" in
    sway)
      # The GTK backend supplies the portal's Access interface, without which no Screenshot.
      desktop_pkgs="sway xwayland foot wtype grim xdg-desktop-portal xdg-desktop-portal-wlr \
        xdg-desktop-portal-gtk pipewire wireplumber"
      harness=tests/wayland/sway_e2e.py
      versions="sway 'libwlroots*' xwayland foot xdg-desktop-portal-wlr xdg-desktop-portal-gtk"
      # The encoder's tests (--encoder) run in the sway trees, the smallest: GoogleTest, and
      # clang with libFuzzer.
      desktop_pkgs="$desktop_pkgs libgtest-dev libgmock-dev clang libclang-rt-dev"
      ;;
    gnome)
      # The shell runs headless on its virtual monitor; Settings' provider shows the
      # GlobalShortcuts dialog; python3-dbus and python3-gi drive mutter's RemoteDesktop.
      desktop_pkgs="gnome-shell gnome-control-center xdg-desktop-portal \
        xdg-desktop-portal-gnome pipewire wireplumber python3-dbus python3-gi"
      harness=tests/wayland/gnome_e2e.py
      versions="gnome-shell 'libmutter-*' xwayland gnome-control-center xdg-desktop-portal-gnome"
      installed=1
      ;;
    plasma)
      # KWin on a virtual output; the KDE backend's dialogs need the workspace's QML; Mesa's
      # software OpenGL for KWin's OpenGL compositor.
      desktop_pkgs="kwin-wayland xwayland xdg-desktop-portal xdg-desktop-portal-kde \
        plasma-workspace pipewire wireplumber libgl1-mesa-dri libegl-mesa0 python3-dbus \
        python3-gi"
      harness=tests/wayland/plasma_e2e.py
      versions="kwin-wayland xwayland xdg-desktop-portal-kde plasma-workspace"
      installed=1
      ;;
    *) echo "$0: desktop $desktop is not sway, gnome or plasma" >&2; exit 2 ;;
  esac
  if [ -n "$encoder" ] && [ "$desktop" != sway ]; then
    echo "$0: the encoder's tests run in a sway tree" >&2
    exit 2
  fi
  # shellcheck disable=SC2086  # word splitting makes the list one name a line
  packages=$(printf '%s\n' $build_pkgs $harness_pkgs $desktop_pkgs | sort -u | tr '\n' ' ')

  cache=${GRABLET_TREE_CACHE:-/var/cache/grablet/trees}
  mirror=${GRABLET_DEBIAN_MIRROR:-http://deb.debian.org/debian}
  security=${GRABLET_DEBIAN_SECURITY:-http://deb.debian.org/debian-security}
  refresh_hours=${GRABLET_TREE_REFRESH_HOURS:-24}
  tree=$cache/$release-$desktop
  stamp=$cache/$release-$desktop.packages
  refreshed=$cache/$release-$desktop.refreshed
  mkdir -p "$cache"
  # One run per tree at a time; other trees may build alongside.
  exec 9>"$cache/$release-$desktop.lock"
  flock 9
  if ! command -v debootstrap >/dev/null; then
    apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
  fi

  started=$SECONDS
  phase() {
    echo "== $1 (at $((SECONDS - started)) s)"
  }

  # A root login's environment in the tree.
  in_tree() {
    nice -n 10 chroot "$tree" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      DEBIAN_FRONTEND=noninteractive /bin/bash -euo pipefail -c "umask 022; $1"
  }

  # shellcheck disable=SC2317  # run by the EXIT trap
  unmount_tree() {
    for m in src/grablet tmp sys dev/shm dev/pts dev proc; do
      umount -l "$tree/$m" 2>/dev/null || true
    done
    umount -l "$tree" 2>/dev/null || true
  }
  mount_tree() {
    # A namespace tool run in a chroot (the harness's unshare) needs its root to be a mount
    # point.
    mount --bind "$tree" "$tree"
    mount -t proc proc "$tree/proc"
    mount --bind /dev "$tree/dev"
    mount --bind /dev/pts "$tree/dev/pts"
    mount -t tmpfs -o mode=1777 shm "$tree/dev/shm"
    mount -t sysfs -o ro sysfs "$tree/sys"
    mount -t tmpfs -o mode=1777 tmp "$tree/tmp"
    cp /etc/resolv.conf "$tree/etc/resolv.conf"
  }

  # The encoder's tests with the tree's compiler and libjpeg-turbo; the build folders are
  # kept in the tree, so a later run builds only what changed.
  encoder_tests() {
    phase "the encoder's tests on the tree's libjpeg-turbo"
    in_tree "dpkg-query -W -f '  \${Package} \${Version}\n' libjpeg62-turbo"
    local tests=/var/tmp/grablet-encoder-tests fuzz=/var/tmp/grablet-encoder-fuzz
    local log=$cache/$release-$desktop.encoder.log ccache
    ccache="export CCACHE_DIR=/var/cache/grablet-ccache && cd /src/grablet"
    in_tree "$ccache && cmake --preset default -B $tests -DGRABLET_BUILD_APP=OFF \
      -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null && cmake --build $tests -j2 \
      --target core_tests" >"$log" 2>&1 || { tail -n 40 "$log" >&2; exit 1; }
    local status=0
    in_tree "$tests/tests/core/core_tests --gtest_brief=1 --gtest_filter='Jpeg*:*/Jpeg*'" \
      || status=1
    # libFuzzer comes with clang's runtime package; without it the fuzz target cannot link.
    if in_tree "command -v clang++ >/dev/null \
      && ls /usr/lib/llvm-*/lib/clang/*/lib/*/libclang_rt.fuzzer*.a >/dev/null 2>&1"; then
      phase "the banded encoder's fuzz target, 60 s"
      in_tree "$ccache && cmake --preset fuzz -B $fuzz -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null && cmake --build $fuzz -j2 \
        --target banded_jpeg_fuzzer" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; exit 1; }
      # Its finds, and the whole output on a failure, stay in the tree's /tmp of this run.
      in_tree "work=\$(mktemp -d) && cd \$work && mkdir corpus \
        && if $fuzz/fuzz/banded_jpeg_fuzzer -max_total_time=60 -max_len=4096 -timeout=20 \
          -rss_limit_mb=4096 -print_final_stats=1 corpus >out 2>&1; \
        then grep -E '^stat::(number_of_executed_units|peak_rss_mb)' out; \
        else tail -n 40 out; exit 1; fi" || status=1
    else
      echo "no clang with libFuzzer in the tree: the fuzz target was not run"
      status=1
    fi
    phase "done, $( [ $status = 0 ] && echo passed || echo FAILED)"
    return $status
  }

  if [ ! -e "$tree/etc/debian_version" ]; then
    phase "debootstrap --variant=minbase trixie into $tree"
    rm -rf --one-file-system "$tree" "$tree.part"
    debootstrap --variant=minbase trixie "$tree.part" "$mirror" >"$cache/$release-$desktop.log" 2>&1 \
      || { tail -n 30 "$cache/$release-$desktop.log" >&2; exit 1; }
    # The release's package lists decide, not debootstrap's choice of suites.
    if [ "$release" = sid ]; then
      echo "deb $mirror sid main" >"$tree.part/etc/apt/sources.list"
    else
      cat >"$tree.part/etc/apt/sources.list" <<EOF
deb $mirror trixie main
deb $mirror trixie-updates main
deb $security trixie-security main
EOF
    fi
    # The mirror's stored Release files may be past their validity date.
    cat >"$tree.part/etc/apt/apt.conf.d/90grablet" <<EOF
Acquire::Check-Valid-Until "false";
APT::Install-Recommends "false";
EOF
    # Package scripts must not start the system's daemons (dbus) inside the tree.
    printf '#!/bin/sh\nexit 101\n' >"$tree.part/usr/sbin/policy-rc.d"
    chmod 755 "$tree.part/usr/sbin/policy-rc.d"
    mkdir -p "$tree.part/src/grablet"
    mv "$tree.part" "$tree"
    rm -f "$stamp" "$refreshed"
  fi

  trap unmount_tree EXIT
  mount_tree

  if [ "$(cat "$stamp" 2>/dev/null)" != "$packages" ]; then
    phase "install the $desktop session and the build packages (${release})"
    in_tree "apt-get update -qq && apt-get full-upgrade -y -qq >/dev/null \
      && apt-get install -y -qq $packages >/dev/null"
    printf '%s' "$packages" >"$stamp"
    touch "$refreshed"
  elif [ -z "$(find "$refreshed" -mmin -$((refresh_hours * 60)) 2>/dev/null)" ]; then
    phase "refresh the tree's packages (last refresh over $refresh_hours h ago)"
    in_tree "apt-get update -qq && apt-get full-upgrade -y -qq >/dev/null"
    touch "$refreshed"
  else
    phase "tree as cached (refreshed $(date -r "$refreshed" -u '+%F %H:%M UTC'))"
  fi
  in_tree "apt-get clean"

  phase "versions in the tree"
  in_tree "dpkg-query -W -f '\${db:Status-Abbrev} \${Package} \${Version}\n' $versions \
    xdg-desktop-portal pipewire wireplumber 'libqt6core6*' qt6-wayland g++ 'gcc-[0-9]*' \
    2>/dev/null | sed -n 's/^ii  */  /p' | grep -v -- '-base ' || true"

  # The working tree as it is, read-only: the build goes to a folder of the tree's own.
  mount --bind "$PWD" "$tree/src/grablet"
  mount -o remount,bind,ro "$tree/src/grablet"

  if [ -n "$encoder" ]; then
    encoder_tests
    return $?
  fi

  phase "build with the tree's compiler and Qt"
  build=/var/tmp/grablet-build
  log=$cache/$release-$desktop.build.log
  in_tree "rm -rf $build && export CCACHE_DIR=/var/cache/grablet-ccache \
    && cd /src/grablet && cmake --preset default -B $build -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache | grep '^-- Grablet:' \
    && cmake --build $build -j2" >"$log" 2>&1 || { tail -n 40 "$log" >&2; exit 1; }
  warnings=$(grep -E '(^|/)[^ :]+:[0-9]+:[0-9]+: warning:' "$log" | sed 's#^/src/grablet/##' \
    | sort -u || true)
  if [ -n "$warnings" ]; then
    echo "compiler warnings ($(printf '%s\n' "$warnings" | wc -l), full log: $log):"
    printf '  %s\n' "$warnings"
  else
    echo "no compiler warnings"
  fi

  status=0
  program=$build/shell/qt/grablet
  if [ -n "$installed" ]; then
    # Under /usr/local, removed again after the cases (a run cut short leaves it for the
    # next run's install to overwrite); the package's files in /usr stay untouched.
    in_tree "cmake --install $build --prefix /usr/local >/dev/null"
    program=/usr/local/bin/grablet
  fi
  phase "the $desktop cases, program built in the tree"
  # GRABLET_GNOME_PICTURES (a folder inside the tree) keeps the GNOME cases' pictures.
  pictures=${GRABLET_GNOME_PICTURES:+GRABLET_GNOME_PICTURES=$GRABLET_GNOME_PICTURES}
  in_tree "$pictures python3 /src/grablet/$harness $program $*" || status=1
  if [ -n "$installed" ]; then
    in_tree "xargs -d '\n' rm -f <$build/install_manifest.txt && rm -rf /usr/local/lib/grablet"
  fi

  if [ -n "${GRABLET_TREE_DEB:-}" ]; then
    phase "the $desktop cases, $(basename "$GRABLET_TREE_DEB") installed"
    cp "$GRABLET_TREE_DEB" "$tree/tmp/grablet.deb"
    # Removed again whatever the cases do: the cached tree stays without it.
    if in_tree "apt-get install -y -qq /tmp/grablet.deb >/dev/null"; then
      in_tree "python3 /src/grablet/$harness /usr/bin/grablet $*" || status=1
    else
      status=1
    fi
    in_tree "apt-get purge -y -qq grablet >/dev/null 2>&1 && apt-get autoremove -y -qq \
      >/dev/null" || true
  fi

  phase "done, $( [ $status = 0 ] && echo passed || echo FAILED)"
  return $status
}

main "$@"
exit

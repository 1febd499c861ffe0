#!/bin/sh
# Installs the Debian packages Grablet needs, on Debian 12 (bookworm) and 13 (trixie).
#   install-deps.sh run      build and run the program
#   install-deps.sh test     additionally everything the test suite uses
#   install-deps.sh windows  the Windows cross build and its tests under Wine
#                            (scripts/test-windows.sh), with a deb-src entry
#   install-deps.sh wayland  the headless sway session scripts/test-wayland.sh runs the
#                            program in (after `test`)
set -eu
# qt6-wayland: the windows on a Wayland desktop without XWayland; libwayland-dev (with
# wayland-scanner) and wayland-protocols: the wlroots screen copy; libdbus-1-dev: the
# `grablet --capture` launcher, which loads no Qt; libglib2.0-dev: GNOME Shell's key
# bindings through GSettings.
run_pkgs="cmake ninja-build g++ pkg-config qt6-base-dev qt6-wayland libjpeg62-turbo-dev \
  libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxcb-keysyms1-dev libxcb-xinput-dev \
  libwayland-dev wayland-protocols libdbus-1-dev libglib2.0-dev"
test_pkgs="libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool trayer x11-utils \
  x11-xserver-utils locales libjpeg-turbo-progs imagemagick faketime inotify-tools python3 \
  clang libclang-rt-dev dpkg-dev file dbus-daemon clang-format clang-tidy sway foot grim \
  appstream desktop-file-utils lintian man-db"
# dbus-daemon: the portal and notification tests each start a private session bus; sway,
# foot and grim: the wlroots screen copy tests run a headless sway of their own;
# clang-format and clang-tidy: the style gate (scripts/lint.sh). libclang-rt-dev: the
# sanitizer and fuzzer run-times of the release's own clang (14 on bookworm, 19 on trixie);
# the unversioned name is the one both releases know. appstream, desktop-file-utils and
# lintian check the installed metadata and the Debian package; man-db is `man`. dpkg-dev
# and file: cpack's dependency scan of the package (dpkg-shlibdeps, and file to find the
# binaries), which minbase lacks.
# g++ and libjpeg62-turbo-dev build the Linux side of the JPEG byte comparison; locales
# holds the locale sources the ru_RU/en_US tests compile; the X tools serve the end-to-end
# test; zip makes the release archive.
windows_pkgs="cmake ninja-build g++ g++-mingw-w64-x86-64-posix nasm wine wine64 googletest \
  dpkg-dev libjpeg62-turbo-dev libjpeg-turbo-progs locales xvfb xauth x11-utils xdotool trayer \
  imagemagick python3 zip unzip"
# The session (sway with XWayland, foot as a window of known colour, wtype for keys the
# compositor sees), the screenshot portal with its wlroots backend (which runs grim), the
# session bus, and the tools that click the program's XWayland window and read its JPEGs.
# xdg-desktop-portal 1.16 offers its Screenshot interface only when some backend implements
# Access, which the wlroots one does not: the GTK backend supplies it. python3-xlib: the
# window ping that tells a frozen program.
wayland_pkgs="sway xwayland foot wtype grim xdg-desktop-portal xdg-desktop-portal-wlr \
  xdg-desktop-portal-gtk pipewire wireplumber dbus libglib2.0-bin xdotool x11-utils \
  libjpeg-turbo-progs python3 python3-xlib"

lists=/etc/apt/sources.list
parts=/etc/apt/sources.list.d

has_deb_src() {
  # -s: the globs may match nothing. With -q a match wins over a missing file.
  grep -qs '^[[:space:]]*deb-src[[:space:]]' "$lists" "$parts"/*.list && return 0
  grep -qsi '^Types:.*deb-src' "$parts"/*.sources
}

# The Windows libjpeg-turbo is built from Debian's source package (build-windows-deps.sh),
# which apt only fetches through a deb-src entry. One is derived from the Debian deb
# entries unless some deb-src entry exists already, so a second run changes nothing.
add_deb_src() {
  has_deb_src && return 0
  mkdir -p "$parts"
  if [ -f "$parts/debian.sources" ]; then
    sed 's/^Types:.*/Types: deb-src/I' "$parts/debian.sources" >"$parts/grablet-deb-src.sources"
  elif grep -qs '^[[:space:]]*deb[[:space:]]' "$lists"; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$lists" >"$parts/grablet-deb-src.list"
  else
    echo "$0: no deb entry in $parts/debian.sources or $lists to add a deb-src entry for" >&2
    exit 1
  fi
}

case "${1:-run}" in
  run) pkgs=$run_pkgs ;;
  test) pkgs="$run_pkgs $test_pkgs" ;;
  windows)
    pkgs=$windows_pkgs
    add_deb_src
    ;;
  wayland) pkgs=$wayland_pkgs ;;
  *) echo "usage: $0 run|test|windows|wayland" >&2; exit 2 ;;
esac
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $pkgs >/dev/null

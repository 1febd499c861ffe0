#!/bin/sh
# Installs the Debian bookworm packages Grablet needs.
#   install-deps.sh run    build and run the program
#   install-deps.sh test   additionally everything the test suite uses
set -eu
run_pkgs="cmake ninja-build g++ pkg-config qt6-base-dev libjpeg62-turbo-dev \
  libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxcb-keysyms1-dev libxcb-xinput-dev"
test_pkgs="libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool trayer x11-utils \
  x11-xserver-utils locales libjpeg-turbo-progs imagemagick faketime inotify-tools python3 \
  clang libclang-rt-14-dev dpkg-dev"
case "${1:-run}" in
  run) pkgs=$run_pkgs ;;
  test) pkgs="$run_pkgs $test_pkgs" ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $pkgs >/dev/null

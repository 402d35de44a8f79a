#!/bin/sh
# Installs the Debian packages that building, testing and previewing need,
# but only those that are missing. Runs apt-get through sudo when not root.
set -eu

PACKAGES="
build-essential
cmake
ninja-build
googletest
libgtest-dev
clang
libclang-rt-14-dev
libsdl2-dev
libpng-dev
hp2xx
libsixel-bin
tmux
xvfb
xdotool
console-data
hershey-fonts-data
libdeflate-dev
qpdf
libxml2-utils
w3c-sgml-lib
libcairo2-dev
libagg-dev
plotutils
groff
man-db
poppler-utils
librsvg2-bin
hyperfine
libcups2-dev
cups
cups-daemon
cups-client
dpkg-dev
lintian
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing

#!/bin/sh
# Installs every Debian package that building, testing and running Korvi need.
# Safe to run again: apt-get skips what is already installed.
set -eu

packages="
build-essential cmake ninja-build ccache lld pkg-config git
libgtest-dev libgmock-dev googletest libbenchmark-dev
libuv1-dev libspdlog-dev libfmt-dev nlohmann-json3-dev
libssl-dev openssl libc-ares-dev libboost-stacktrace-dev libdw-dev
libsqlite3-dev libsqlitecpp-dev
libpng-dev zlib1g-dev chromium-headless-shell libnss3-tools
libnl-3-dev libnl-genl-3-dev libudev-dev libpci-dev pci.ids
libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
clang-format-14 python3
curl ca-certificates iproute2 nftables
nginx-light iperf3 vde2
qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-svg-dev libqt6sql6-sqlite qt6-tools-dev qt6-l10n-tools
qt6-webengine-dev
xvfb xauth x11-utils x11vnc libgl1-mesa-dri libxcb1-dev libxcb-xtest0-dev libx11-dev libxtst-dev
sqlite3 tesseract-ocr tesseract-ocr-eng tesseract-ocr-fra
python3-fontforge fonts-roboto-unhinted iso-flags-png-320x240 xplanet-images
dpkg-dev file lintian desktop-file-utils appstream man-db
"

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: these packages are missing and installing them needs root:$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# Fresh machines come without package lists; refresh them once when missing.
if [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -e lock -e partial)" ]; then
    apt-get update
fi
apt-get install -y --no-install-recommends $missing || { apt-get update && apt-get install -y --no-install-recommends $missing; }

#!/usr/bin/env bash
# Installs the Debian packages Vistrane needs to build, run and test,
# skipping those already present. Run as root (or with sudo available).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-svg-dev qt6-image-formats-plugins libgl1-mesa-dri
  libopencv-dev libopencv-contrib-dev opencv-data
  opencv-doc
  libexiv2-dev libgif-dev
  libjpeg-dev libpng-dev libtiff-dev libwebp-dev zlib1g-dev libopenjp2-7-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb fonts-dejavu-core fonts-liberation
  libfontconfig-dev
  ghostscript libgraphicsmagick1-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Exemplo need,
# asking apt-get only for those that are missing (through sudo when not root).
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    freeglut3-dev libgl-dev libgl1-mesa-dri
    libgtest-dev libosmesa6-dev
    xvfb xdotool x11-apps x11-utils imagemagick libx11-dev libxtst-dev
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"

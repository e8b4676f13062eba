#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the workstation need.
# Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache lld
  qt6-base-dev qt6-base-dev-tools libqt6serialport6-dev libgl-dev qt6-translations-l10n
  libhpdf-dev libjpeg-dev zlib1g-dev
  poppler-utils poppler-data
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk fonts-liberation
  python3 python3-xlrd locales poppler-utils
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}; run this script as root to install them." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null
  apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

# The formatter is tested under a German locale, to show it never takes the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE.utf-\?8$'; then
  if [ "$(id -u)" -eq 0 ]; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null || true
  fi
fi

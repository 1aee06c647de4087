#!/usr/bin/env bash
# Installs what building, running and testing Oravix needs on Debian; quiet when all is there.
set -euo pipefail

# The builds; the end-to-end tests (Wine, X, input, screenshots, sounds, a moved clock); the
# release (git for its file list and date, nsis for the installer, sha256sum from coreutils,
# unzip for what a user gets out of the zip, python3-yaml to read the winget manifests back).
packages=(
    cmake make g++ googletest libgtest-dev libgmock-dev
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine64 libwine xvfb xdotool xclip x11-utils imagemagick sox fonts-wqy-microhei locales python3
    faketime libfaketime
    git nsis coreutils tar unzip python3-yaml
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine shows Chinese only under a Chinese locale.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
    echo "setup: generating the zh_CN.UTF-8 locale"
    "${sudo_cmd[@]}" sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo_cmd[@]}" locale-gen >/dev/null
fi

#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, and any further
# packages named as arguments (tools that only one script uses: benchmark peers, Xvfb).
# Xvfb and weston give the window tests a virtual X server and a headless Wayland compositor;
# openbox a window manager on the X server, whose say on what a dialog allows is tested;
# fonts-wqy-microhei a face for Chinese, whose taller lines the message dialog must make room for;
# qt6-base-private-dev lets the accessibility test switch on what a screen reader would;
# qt6-tools-dev and qt6-l10n-tools build the window's catalogues (lupdate, lrelease), and
# qt6-translations-l10n gives the toolkit's own dialogs the user's language; gettext builds the
# command line's catalogues (msgfmt, xgettext), and locales gives its tests a German and an
# American English locale: the C library speaks only a language whose locale exists;
# libc-l10n holds the C library's own messages in German.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang clang-format
    qt6-base-dev qt6-base-private-dev libgl-dev libxkbcommon-dev
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    libssl-dev zlib1g-dev liburing-dev libx11-dev libxtst-dev libwayland-dev
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev
    fonts-wine fonts-dejavu-core fonts-dejavu-extra fonts-comic-neue fonts-wqy-microhei
    desktop-file-utils appstream appstream-util devscripts python3-yaml man-db file
    xvfb weston qt6-wayland openbox gettext locales libc-l10n
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
else
    sudo=
fi
if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Enabled in /etc/locale.gen, so that a later run of locale-gen keeps them.
locales=(de_DE.UTF-8 en_US.UTF-8)
generate=false
for locale in "${locales[@]}"; do
    if ! locale -a | grep -qix "${locale/UTF-8/utf8}"; then
        if ! grep -qx "${locale} UTF-8" /etc/locale.gen 2>/dev/null; then
            echo "${locale} UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
        fi
        generate=true
    fi
done
if $generate; then
    echo "Generating the locales ${locales[*]}"
    $sudo locale-gen >/dev/null
fi

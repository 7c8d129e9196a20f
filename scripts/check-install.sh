#!/usr/bin/env bash
# Checks what a user or a packager gets from a built folder: scripts/check-install.sh [FOLDER]
# (default build). Installs into a temporary folder and validates the desktop entry, the
# AppStream metainfo, the manual pages and the shell completion; then makes the .deb with
# CPack, checks its fields and stripped programs, installs it into a temporary dpkg root and
# removes it again, and asks apt whether this machine could install it. Leaves nothing behind.
set -euo pipefail
cd "$(dirname "$0")/.."

folder=${1:-build}
[ -f "$folder/CPackConfig.cmake" ] || {
    echo "check-install: $folder is not a configured build folder" >&2
    exit 2
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "check-install: $*" >&2
    exit 1
}

echo "== install check: $folder"

stage=$work/stage
DESTDIR=$stage cmake --install "$folder" --prefix /usr >"$work/install.log" ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
usr=$stage/usr
for file in bin/kestrix bin/kestrix-cli \
    share/man/man1/kestrix.1.gz share/man/man1/kestrix-cli.1.gz \
    share/bash-completion/completions/kestrix-cli \
    share/applications/kestrix.desktop share/metainfo/org.kestrix.kestrix.metainfo.xml \
    share/icons/hicolor/scalable/apps/kestrix.svg share/icons/hicolor/48x48/apps/kestrix.png \
    share/doc/kestrix/copyright share/doc/kestrix/changelog.gz share/doc/kestrix/icons.md; do
    [ -f "$usr/$file" ] || fail "not installed: /usr/$file"
done
[ -z "$(find "$stage" -name config.dat -o -name kestrix-build-folder)" ] ||
    fail "a config.dat or the build folder's marker was installed"

# The installed window keeps its settings in the user's configuration folder, even where it
# could write beside itself (as in ~/.local/bin). It is ended once its handler for SIGTERM,
# which writes the settings, is in place.
home=$work/home
mkdir -p "$home"
HOME=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=offscreen "$usr/bin/kestrix" \
    >"$work/window.log" 2>&1 &
window=$!
for ((poll = 0; poll < 300; poll++)); do
    caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$window/status" 2>/dev/null) || break
    (((16#${caught:-0} >> 14) & 1)) && break  # bit 14: SIGTERM, signal 15
    sleep 0.1
done
kill -TERM "$window" 2>/dev/null || true
wait "$window" || { cat "$work/window.log" >&2; fail "the installed window did not end cleanly"; }
[ -f "$home/.config/Kestrix/config.dat" ] ||
    fail "the installed window did not write ~/.config/Kestrix/config.dat"
[ -z "$(find "$stage" -name config.dat)" ] || fail "the installed window wrote beside itself"

desktop-file-validate --no-hints "$usr/share/applications/kestrix.desktop" ||
    fail "the desktop entry does not validate"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/org.kestrix.kestrix.metainfo.xml" \
    >"$work/appstream.log" || { cat "$work/appstream.log" >&2; fail "the metainfo does not validate"; }
grep -q '<launchable type="desktop-id">kestrix.desktop</launchable>' \
    "$usr/share/metainfo/org.kestrix.kestrix.metainfo.xml" ||
    fail "the metainfo does not launch kestrix.desktop"
grep -qx 'Icon=kestrix' "$usr/share/applications/kestrix.desktop" ||
    fail "the desktop entry does not name the installed icon"

# The newest release in the metainfo is the version the About box shows.
version=$("$usr/bin/kestrix-cli" --version | awk '{print $NF}')
release=$(grep -o '<release version="[^"]*"' "$usr/share/metainfo/org.kestrix.kestrix.metainfo.xml" |
    head -n 1 | cut -d'"' -f2)
[ "$release" = "$(echo "$version" | cut -d. -f1-2)" ] ||
    fail "the metainfo's newest release is $release, the program is $version"

for page in kestrix kestrix-cli; do
    warnings=$(MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page.1 has warnings: $warnings"
done

# Every option the programs offer, long or short, is in their manual pages, and kestrix-cli's
# in its completion. The option column of a help text: "  -l,--length INT=8  Characters ...".
options_of() {
    "$@" --help | grep -E '^ +-' | sed -E 's/^ +//; s/  .*//; s/,/ /g' | tr ' ' '\n' |
        grep -E '^--?[a-zA-Z][a-zA-Z-]*$' | sort -u
}
for page in kestrix kestrix-cli; do
    zcat "$usr/share/man/man1/$page.1.gz" | sed 's/\\-/-/g' >"$work/$page.1"
done
for option in $(options_of "$usr/bin/kestrix"); do
    grep -qw -- "$option" "$work/kestrix.1" || fail "kestrix.1 lacks $option"
done
completion=$usr/share/bash-completion/completions/kestrix-cli
for command in "" check generate; do
    for option in $(options_of "$usr/bin/kestrix-cli" $command); do
        grep -qw -- "$option" "$work/kestrix-cli.1" || fail "kestrix-cli.1 lacks $command $option"
        grep -qw -- "$option" "$completion" || fail "the completion lacks $command $option"
    done
done
bash -n "$completion" || fail "the completion is not valid bash"
offered=$(bash -c 'source "$1"; COMP_WORDS=(kestrix-cli gen); COMP_CWORD=1; _kestrix_cli
    echo "${COMPREPLY[*]}"' _ "$completion")
[ "$offered" = generate ] || fail "the completion offers \"$offered\" for \"gen\""

# A line of blanks would end a paragraph of the machine-readable copyright file.
! grep -qE '^[[:space:]]+$' "$usr/share/doc/kestrix/copyright" ||
    fail "the copyright file has a line of blanks"
grep -q '/usr/share/common-licenses/GPL-3' "$usr/share/doc/kestrix/copyright" ||
    fail "the copyright file does not refer to the system's GPL"

cpack --config "$folder/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$(echo "$work"/deb/kestrix_*.deb)
[ -f "$deb" ] || fail "cpack made no kestrix_*.deb"
# The changelog's newest entry is the package's version.
zcat "$usr/share/doc/kestrix/changelog.gz" >"$work/changelog"
logged=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$logged" = "$(dpkg-deb -f "$deb" Version)" ] ||
    fail "the changelog's newest version is $logged, the package's $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6 libssl3 qt6-qpa-plugins fonts-dejavu-extra; do
    [[ $depends == *"$library"* ]] || fail "the package does not depend on $library: $depends"
done

# Into an empty dpkg root: the files land where they should, the programs are stripped and run,
# and removing the package takes every file away again.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends,not-root -i "$deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg -i into a temporary root failed"; }
for program in kestrix kestrix-cli; do
    if readelf -S "$root/usr/bin/$program" | grep -qE '\.symtab|\.debug_'; then
        fail "/usr/bin/$program is not stripped"
    fi
done
"$root/usr/bin/kestrix-cli" --version >/dev/null || fail "the packaged kestrix-cli does not run"
[ "$("$root/usr/bin/kestrix-cli" generate --number 3 | wc -l)" -eq 3 ] ||
    fail "the packaged kestrix-cli does not generate"
[ -f "$root/usr/share/doc/kestrix/copyright" ] || fail "the package has no copyright file"
dpkg --root="$root" --force-depends,not-root -P kestrix >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg -P in the temporary root failed"; }
left=$(find "$root" -path "$root/var" -prune -o -type f -print | head -n 5)
[ -z "$left" ] || fail "removing the package left: $left"

# apt resolves the package's dependencies on this machine as `apt install ./kestrix_*.deb` would.
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt cannot install the package here"; }

echo "install check passed: $(basename "$deb")"

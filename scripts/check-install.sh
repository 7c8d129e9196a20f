#!/usr/bin/env bash
# Checks what a user or a packager gets from a built folder: scripts/check-install.sh [FOLDER]
# (default build). Installs into a temporary folder and validates the desktop entry, the
# AppStream metainfo (as stores do), the Flatpak manifest as far as it can be without the
# network, the manual pages and the shell completion; then makes the .deb with CPack, checks its
# fields and its hardened, stripped programs, installs it into a temporary dpkg root and removes
# it again, and asks apt whether this machine could install it. Last, it builds the source
# tarball twice from a clean unpack in two folders, as a packager would, and wants the same
# bytes from both. Leaves nothing behind.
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
    share/applications/org.kestrix.kestrix.desktop share/metainfo/org.kestrix.kestrix.metainfo.xml \
    share/icons/hicolor/scalable/apps/org.kestrix.kestrix.svg \
    share/icons/hicolor/48x48/apps/org.kestrix.kestrix.png \
    share/doc/kestrix/copyright share/doc/kestrix/changelog.gz share/doc/kestrix/icons.md \
    share/doc/kestrix/LICENSE share/locale/de/LC_MESSAGES/kestrix-cli.mo; do
    [ -f "$usr/$file" ] || fail "not installed: /usr/$file"
done
# The command line finds its catalogue from its own folder, wherever it was installed.
LANG=C.UTF-8 LANGUAGE=de "$usr/bin/kestrix-cli" --help | grep -q '^Aufruf: kestrix-cli' ||
    fail "the installed kestrix-cli does not find its German catalogue"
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

# Stores find the desktop entry and the icon by the metainfo's id, and Flatpak exports only
# files named after it.
id=org.kestrix.kestrix
metainfo=$usr/share/metainfo/$id.metainfo.xml
desktop-file-validate --no-hints "$usr/share/applications/$id.desktop" ||
    fail "the desktop entry does not validate"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" ||
    { cat "$work/appstream.log" >&2; fail "the metainfo does not validate"; }
# Strictly as stores validate, translations required.
appstream-util validate-strict --nonet "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "the metainfo does not validate strictly"; }
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
grep -qx "Icon=$id" "$usr/share/applications/$id.desktop" ||
    fail "the desktop entry does not name the installed icon"
grep -qx "Exec=kestrix" "$usr/share/applications/$id.desktop" ||
    fail "the desktop entry does not run kestrix"
for type in homepage bugtracker vcs-browser; do
    grep -q "<url type=\"$type\">https://" "$metainfo" || fail "the metainfo has no $type URL"
done
exported=$(cd "$usr/share" && find applications metainfo icons -type f ! -name "$id.*")
[ -z "$exported" ] || fail "not named after $id: $exported"

# One version everywhere: the program's is the metainfo's newest release, which describes itself.
version=$("$usr/bin/kestrix-cli" --version | awk '{print $NF}')
release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$release" = "$version" ] ||
    fail "the metainfo's newest release is $release, the program is $version"
sed -n '/<release /,/<\/release>/p' "$metainfo" | grep -q '<description>' ||
    fail "the metainfo's newest release has no description"

# The Flatpak manifest cannot be built without the network; what can be checked here is its
# form, that it builds this id from this tree without the tests, and that every download is
# pinned by a checksum.
python3 - packaging/flatpak/$id.yml "$id" <<'PYTHON' || fail "the Flatpak manifest is wrong"
import re, sys, yaml
manifest, app_id = yaml.safe_load(open(sys.argv[1])), sys.argv[2]
problems = []
if manifest.get("app-id") != app_id:
    problems.append("app-id is not " + app_id)
if manifest.get("command") != "kestrix":
    problems.append("the command is not kestrix")
runtime = manifest.get("runtime"), str(manifest.get("runtime-version", ""))
if runtime[0] != "org.kde.Platform" or not runtime[1].startswith("6."):
    problems.append("not on the KDE runtime with Qt 6")
for socket in ("--socket=x11", "--socket=wayland"):
    if socket not in manifest.get("finish-args", []):
        problems.append("no " + socket)
modules = {module["name"]: module for module in manifest["modules"]}
own = modules.get("kestrix", {})
if not any(source.get("type") == "dir" and source.get("path") == "../.."
           for source in own.get("sources", [])):
    problems.append("kestrix is not built from this tree")
if "-DBUILD_TESTING=OFF" not in own.get("config-opts", []):
    problems.append("kestrix is built with its tests")
for module in manifest["modules"]:
    for source in module.get("sources", []):
        if "url" in source and not re.fullmatch(r"[0-9a-f]{64}", source.get("sha256", "")):
            problems.append(source["url"] + " has no sha256")
for problem in problems:
    print("flatpak manifest: " + problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PYTHON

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
# Control-flow protection is compiled in (-fcf-protection), but the linker marks a program
# only when every object has it, and Debian 12's C start files (crt1.o) do not: no program of
# the system passes that check, so it is left out.
for program in kestrix kestrix-cli; do
    if readelf -S "$root/usr/bin/$program" | grep -qE '\.symtab|\.debug_|\.comment'; then
        fail "/usr/bin/$program is not stripped, or keeps the compilers' .comment"
    fi
    hardening-check --nocfprotection "$root/usr/bin/$program" >"$work/hardening.log" ||
        { cat "$work/hardening.log" >&2; fail "/usr/bin/$program is not hardened"; }
done
[ ! -e "$root/usr/share/doc/kestrix/LICENSE" ] ||
    fail "the package carries the GPL's text: Debian has it in /usr/share/common-licenses"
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

# The source release, unpacked into two folders and built in each as a packager would (the
# flags of dpkg-buildflags, all hardening on, the date of the last commit): both give the same
# programs and the same package, byte for byte, and the programs are hardened.
tarball=$(scripts/dist.sh "$work/dist")
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
for copy in one two-longer; do
    mkdir -p "$work/$copy"
    tar -xJf "$tarball" -C "$work/$copy"
    source=$(echo "$work/$copy"/kestrix-*)
    (
        cd "$source"
        eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null &&
            cmake --build build --parallel "$(nproc)" >"$work/$copy.log" 2>&1 &&
            DESTDIR="$work/$copy/stage" cmake --install build --prefix /usr >>"$work/$copy.log" &&
            cpack --config build/CPackConfig.cmake -G DEB -B "$work/$copy/deb" \
                >>"$work/$copy.log" 2>&1
    ) || { tail -n 30 "$work/$copy.log" >&2; fail "the source release does not build in $copy"; }
done
for program in kestrix kestrix-cli; do
    hardening-check --nocfprotection "$work/one/stage/usr/bin/$program" >"$work/hardening.log" ||
        { cat "$work/hardening.log" >&2; fail "$program built by a packager is not hardened"; }
done
diff -r "$work/one/stage" "$work/two-longer/stage" >/dev/null ||
    fail "two builds of the same sources install different files: $(diff -rq "$work/one/stage" \
        "$work/two-longer/stage" | head -n 3)"
cmp "$work"/one/deb/kestrix_*.deb "$work"/two-longer/deb/kestrix_*.deb ||
    fail "two builds of the same sources make different packages"

echo "install check passed: $(basename "$deb"), $(basename "$tarball") reproducible"

#!/usr/bin/env bash
# Rebuilds the window's pictures in this folder from the Tango icon theme (public domain) and
# from our own drawings in src/. Needs Debian's tango-icon-theme and librsvg2-bin, which it
# installs through setup.sh; the build itself only uses the PNG files kept here.
#
# Every picture comes twice: NAME.png at its size and NAME@2x.png at twice that, drawn at that
# size (never scaled up from the smaller one), for screens of twice the density; the toolkit
# scales the larger one down for the sizes between.
set -euo pipefail
cd "$(dirname "$0")"
../../scripts/setup.sh tango-icon-theme librsvg2-bin
tango=/usr/share/icons/Tango

copy() {  # size, theme picture, our name
    cp -L "$tango/${1}x${1}/$2.png" "$3.png"
    if [ "$1" = 16 ]; then
        cp -L "$tango/32x32/$2.png" "$3@2x.png"
    else
        # The theme's 24-pixel pictures are its 22-pixel drawing with a pixel of margin round it.
        rsvg-convert -w 44 -h 44 --page-width 48 --page-height 48 --left 2 --top 2 \
            "$tango/scalable/$2.svg" -o "$3@2x.png"
    fi
}
render() {  # size, svg, our name
    rsvg-convert -w "$1" -h "$1" "$2" -o "$3.png"
    rsvg-convert -w $(($1 * 2)) -h $(($1 * 2)) "$2" -o "$3@2x.png"
}

copy 24 actions/system-log-out door_24
copy 24 actions/edit-undo back_24
copy 24 actions/edit-cut cut_24
copy 24 actions/edit-copy copy_24
copy 24 actions/edit-paste paste_24
copy 24 actions/edit-delete del_24
copy 24 actions/edit-select-all doc_ok_24
copy 24 apps/help-browser book_24
copy 24 actions/mail-message-new contact_24
copy 24 apps/system-software-update web_download_24
copy 24 status/dialog-information help_24
copy 24 actions/document-save diskette_24
render 24 src/check.svg check_24

copy 16 status/dialog-information info_16
copy 16 status/dialog-warning warning_16
copy 16 status/dialog-error error_16
copy 16 apps/help-browser support_16
copy 16 actions/edit-delete del_16
render 16 src/check.svg check_16
copy 16 categories/preferences-system config_16
copy 16 actions/media-playback-start play_16
copy 16 actions/media-playback-stop stop_16
copy 16 actions/system-lock-screen lock_16
copy 16 apps/internet-group-chat chat_16
copy 16 apps/internet-web-browser web_16
copy 16 actions/document-new add_16
copy 16 actions/list-add add_16_include
copy 16 actions/list-remove remove_16

render 48 src/passgen.svg passgen_48
render 48 src/confirm.svg confirm_48
render 48 "$tango/scalable/status/dialog-information.svg" info_48
render 48 "$tango/scalable/status/dialog-warning.svg" warning_48
render 48 "$tango/scalable/status/dialog-error.svg" error_48
rsvg-convert -w 64 -h 18 src/tab_strip.svg -o tab_strip.png
rsvg-convert -w 128 -h 36 src/tab_strip.svg -o tab_strip@2x.png

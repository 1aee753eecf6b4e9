#!/usr/bin/env bash
# The content types of camcorder cards as the desktop sees them: the
# shared-mime-info file put into a data folder of its own, GIO's guess for card
# trees, and the desktop entry offered for each type.
#   check_content_types.sh MIME_XML DESKTOP_ENTRY METAINFO GUESS_PROGRAM
set -euo pipefail
mime_xml=$1
desktop=$2
metainfo=$3
guess=$4

fail() { echo "FAIL: $*" >&2; exit 1; }

desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli validate $metainfo"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data=$work/data
export XDG_DATA_HOME=$data XDG_DATA_DIRS=/usr/share XDG_CONFIG_HOME=$work/config
mkdir -p "$data/mime/packages" "$data/applications" "$work/config" "$work/bin"
cp "$mime_xml" "$data/mime/packages/"
cp "$desktop" "$data/applications/"
# What the triggers of shared-mime-info and desktop-file-utils do on install.
update-mime-database "$data/mime"
update-desktop-database "$data/applications"
# The desktop passes over an entry whose program is not on the PATH.
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
command -v "$program" >/dev/null || { printf '#!/bin/sh\n' >"$work/bin/$program"; chmod +x "$work/bin/$program"; }
export PATH=$work/bin:$PATH

# The types the desktop entry lists, and the ones the metainfo declares, are
# the ones the mime file defines.
defined=$(grep -o 'mime-type type="[^"]*"' "$mime_xml" | cut -d'"' -f2 | sort)
listed=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | grep . | sort)
declared=$(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$metainfo" | sort)
[[ $listed == "$defined" ]] || fail "MimeType= lists '$listed', the mime file defines '$defined'"
[[ $declared == "$defined" ]] || fail "the metainfo declares '$declared', the mime file defines '$defined'"

# Card trees: each line is a tree's name, then its entries (folders end in /).
cards=$work/cards
make_card() {  # name entries...
  local root=$cards/$1 entry
  shift
  mkdir -p "$root"
  for entry in "$@"; do
    if [[ $entry == */ ]]; then mkdir -p "$root/$entry"; else mkdir -p "$root/$(dirname "$entry")"; echo x >"$root/$entry"; fi
  done
}
make_card sd-video SD_VIDEO/PRG001/MOV001.MOD SD_VIDEO/PRG001/MOV001.MOI
make_card sd-video-photos SD_VIDEO/PRG001/MOV001.MOD DCIM/100CDPFQ/IMGA0001.JPG
make_card sd-video-lower sd_video/prg001/mov001.tod
make_card avchd-private PRIVATE/AVCHD/BDMV/STREAM/00000.MTS PRIVATE/AVCHD/BDMV/INDEX.BDM
make_card avchd-private-photos PRIVATE/AVCHD/BDMV/STREAM/00000.MTS DCIM/100CANON/IMG_0001.JPG
make_card avchd AVCHD/BDMV/STREAM/00000.MTS
make_card avchd-photos AVCHD/BDMV/STREAM/00000.MTS DCIM/100CANON/IMG_0001.JPG
make_card empty
make_card empty-folders SD_VIDEO/ PRIVATE/AVCHD/BDMV/ AVCHD/BDMV/
make_card photos DCIM/100CANON/IMG_0001.JPG
make_card avchd-deeper MEDIA/PRIVATE/AVCHD/BDMV/STREAM/00000.MTS

expect() {  # card, types of ours it must have (the others it must not)
  local card=$1 guessed ours
  shift
  guessed=$("$guess" "$cards/$card")
  ours=$(tr ' ' '\n' <<<"$guessed" | grep -xF "$defined" | sort | tr '\n' ' ' || true)
  local wanted
  wanted=$(printf '%s\n' "$@" | grep . | sort | tr '\n' ' ' || true)
  if [[ $ours == "$wanted" ]]; then
    echo "ok   $card: $guessed"
  else
    fail "$card: guessed '$guessed', wanted '$wanted' of ours"
  fi
}
expect sd-video x-content/video-sd-video
expect sd-video-photos x-content/video-sd-video
expect sd-video-lower x-content/video-sd-video
expect avchd-private x-content/video-avchd
expect avchd-private-photos x-content/video-avchd
expect avchd x-content/video-avchd
expect avchd-photos x-content/video-avchd
expect empty
expect empty-folders
expect photos
expect avchd-deeper
# Photos beside the recordings are still photos to the desktop.
[[ $("$guess" "$cards/avchd-photos") == *x-content/image-dcf* ]] || fail "DCIM beside AVCHD is no longer photos"

# The desktop offers Vidmend's entry for each type.
entry=$(basename "$desktop")
for type in $defined; do
  offered=$(gio mime "$type")
  grep -qF "$entry" <<<"$offered" || fail "gio mime $type does not offer $entry: $offered"
  echo "ok   gio mime $type offers $entry"
done
echo "content types: passed"

#!/usr/bin/env bash
# One check of the Debian package, by name:
#   check_package.sh lintian|desktop_entry|metainfo|man_pages|man_page_options|completions|unpacked_run|content_types DEB
# Prints what it found; exits non-zero when the check fails.
set -euo pipefail
check=$1
deb=$2
[[ -f $deb ]] || { echo "no package at $deb" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

fail() { echo "FAIL: $*" >&2; exit 1; }

case $check in
  lintian)
    # No error, and no warning but those the developer guide's packaging section accepts.
    command -v lintian >/dev/null || fail "no lintian: run scripts/setup.sh"
    report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
    echo "$report"
    ! grep -q '^E: ' <<<"$report" || fail "lintian reports errors"
    accepted=$(sed -n 's/^- `\([a-z0-9-]*\)`.*/\1/p' "${VIDMEND_README:?}")
    while read -r tag; do
      [[ -z $tag ]] && continue
      grep -qxF "$tag" <<<"$accepted" || fail "lintian warning $tag is not among the README's accepted ones"
    done < <(sed -n 's/^W: [^:]*: \([a-z0-9-]*\).*/\1/p' <<<"$report" | sort -u)
    ;;
  desktop_entry)
    entries=("$root"/usr/share/applications/*.desktop)
    [[ -f ${entries[0]} ]] || fail "no desktop entry"
    for entry in "${entries[@]}"; do
      desktop-file-validate "$entry" || fail "desktop-file-validate: $entry"
      grep -qx 'Exec=vidmend %f' "$entry" || fail "$entry does not start vidmend with a folder"
    done
    for size in 16 32 48 64 128 256; do
      icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/vidmend.png
      [[ $(file -b "$icon") == "PNG image data, $size x $size,"* ]] || fail "icon $icon: $(file -b "$icon")"
    done
    [[ -f $root/usr/share/icons/hicolor/scalable/apps/vidmend.svg ]] || fail "no scalable icon"
    ;;
  metainfo)
    metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
    appstreamcli validate --no-net "${metainfo[@]}" || fail "appstreamcli validate"
    launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "${metainfo[@]}")
    [[ -f $root/usr/share/applications/$launchable ]] || fail "the launchable $launchable is not installed"
    ;;
  man_pages)
    for page in vidmend vidmend-cli; do
      file=$root/usr/share/man/man1/$page.1.gz
      [[ -f $file ]] || fail "no man page $page(1)"
      warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
      [[ -z $warnings ]] || fail "$page(1) renders with warnings: $warnings"
      for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES EXAMPLES; do
        zgrep -q "^\.SH \"\\?$section\"\\?$" "$file" || fail "$page(1) has no $section section"
      done
      zgrep -q 'VidmendByQuillon/Settings.ini' "$file" || fail "$page(1) does not name the settings file"
    done
    ;;
  man_page_options)
    # Every option that vidmend-cli --help shows has its entry in vidmend-cli(1).
    page=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/vidmend-cli.1.gz" 2>/dev/null)
    help=$("$root/usr/bin/vidmend-cli" --help)
    options=$(grep -oE '(^|[ ,])--?[A-Za-z][-A-Za-z]*' <<<"$help" | tr -d ' ,' | sort -u)
    [[ -n $options ]] || fail "no options in --help"
    missing=()
    for option in $options; do
      grep -qE -- "(^|[ ,])$option([ ,=[]|$)" <<<"$page" || missing+=("$option")
    done
    ((${#missing[@]} == 0)) || fail "vidmend-cli(1) lacks ${missing[*]}"
    echo "vidmend-cli(1) covers:" $options
    ;;
  completions)
    # Where bash-completion and zsh look for them, and working from there.
    bash_file=$root/usr/share/bash-completion/completions/vidmend-cli
    zsh_file=$root/usr/share/zsh/vendor-completions/_vidmend-cli
    [[ -f $bash_file ]] || fail "no bash completion"
    [[ -f $zsh_file ]] || fail "no zsh completion"
    here=$(dirname "$0")
    "$here/check_completion.sh" bash "$bash_file" "$root/usr/bin/vidmend-cli"
    "$here/check_completion.sh" zsh "$zsh_file" "$root/usr/bin/vidmend-cli"
    ;;
  unpacked_run)
    cli=$root/usr/bin/vidmend-cli
    version=$("$cli" --version)
    [[ $version == "vidmend-cli "* ]] || fail "--version printed '$version'"
    echo "$version"
    mkdir -p "$root/card" "$root/videos"
    head -c 300000 /dev/urandom >"$root/card/20090627-093350.MPG"
    "$cli" --on-error=abort "$root/card" "$root/videos"
    cmp "$root/card/20090627-093350.MPG" "$root/videos/20090627-093350.mpg" ||
      fail "the copy is missing or differs"
    # The dialog program finds every library it needs.
    ! ldd "$root/usr/bin/vidmend" | grep -q 'not found' || fail "vidmend lacks libraries"
    dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends lacks Qt: $(dpkg-deb -f "$deb" Depends)"
    ;;
  content_types)
    # The card types where shared-mime-info reads them, offered by the
    # installed desktop entry (the program itself on the PATH).
    mime_xml=$root/usr/share/mime/packages/vidmend.xml
    [[ -f $mime_xml ]] || fail "no shared-mime-info file"
    PATH=$root/usr/bin:$PATH "$(dirname "$0")/check_content_types.sh" "$mime_xml" \
      "$root"/usr/share/applications/*.desktop "$root"/usr/share/metainfo/*.metainfo.xml \
      "${VIDMEND_CONTENT_TYPE_GUESS:?}"
    ;;
  *)
    fail "unknown check $check"
    ;;
esac
echo "package.$check: passed"

#!/usr/bin/env bash
# Prepares this machine for the Windows build: the mingw-w64 cross compilers,
# Wine with its fonts, Xvfb, and a Wine prefix of Vidmend's own that is ready to
# run console tests and dialogs without a desktop. Safe to run again; quiet.
#
#   scripts/setup-windows.sh [wine-prefix]
#
# The prefix defaults to $WINEPREFIX, else $HOME/.wine-vidmend.
set -euo pipefail

prefix=${1:-${WINEPREFIX:-$HOME/.wine-vidmend}}

packages=(g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 fonts-wine xvfb python3 icoutils imagemagick)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup-windows: installing ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  apt_get=("${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 -q)
  if ! "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null; then
    "${apt_get[@]}" update >/dev/null
    "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi

# Debian's "wine" starts the 64-bit loader when no 32-bit Wine is installed.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[[ -x $wine ]] || wine=wine

export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono / Gecko install prompts

# The prefix is made once; a marker records that its set-up completed, so a run
# cut short starts over.
marker=$prefix/.vidmend-ready
if [[ ! -f $marker ]]; then
  mkdir -p "$prefix"
  # Initialise without a display and wait for the server to end, so no
  # display-less wineserver is left behind to break later dialogs.
  "$wine" wineboot --init >/dev/null 2>&1
  wineserver -w
  # Without this every window that closes waits for the absent window manager.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wineserver -w
  touch "$marker"
fi

# Wine's own TrueType fonts, so dialogs measure and draw text as on Windows.
fonts_dir=$prefix/drive_c/windows/Fonts
mkdir -p "$fonts_dir"
for font in /usr/share/wine/fonts/*.ttf /usr/share/fonts/truetype/wine/*.ttf; do
  [[ -f $font ]] || continue
  [[ -f $fonts_dir/${font##*/} ]] || cp "$font" "$fonts_dir"/
done

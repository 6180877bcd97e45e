#!/usr/bin/env bash
# Runs a Windows program under wine: a prefix of its own beside the build, no wine chatter, a
# virtual X display when none is there, and fonts that do not depend on the machine.
#
# The prefix sees none of the machine's fonts: fontconfig gets a configuration without font
# folders, so GDI has only the fonts that the set-up below copies into the prefix's Fonts folder
# (VL Gothic, the one Japanese face, and DejaVu Sans), and the Shift-JIS fallback face of the song
# font is mapped to VL Gothic by a font replacement of the prefix. Whatever else is installed, the
# same names give the same fonts.
set -eu
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export WINEPREFIX=${WINEPREFIX:-$PWD/.wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

fonts_dir=$WINEPREFIX/mb-fonts
export FONTCONFIG_FILE=$fonts_dir/fonts.conf
test_fonts=(/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

mkdir -p "$fonts_dir"
(
  # Tests started together share the prefix: one of them sets it up, the others wait for it.
  flock 9
  if [ ! -f "$fonts_dir/ready" ]; then
    cat >"$FONTCONFIG_FILE" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$fonts_dir/cache</cachedir>
</fontconfig>
EOF
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w || true
    fi
    for font in "${test_fonts[@]}"; do
      if [ ! -f "$font" ]; then
        echo "wine-run: $font is missing (tools/setup.sh installs it)" >&2
        exit 1
      fi
      cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
    done
    # The fallback face "ＭＳ ゴシック" in Shift-JIS. regedit reads a REGEDIT4 file in the prefix's
    # ANSI code page, as GDI reads the face name the song font passes, so the two names match.
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E"="VL Gothic"\r\n' \
      >"$fonts_dir/replacements.reg"
    wine regedit /s "$(winepath -w "$fonts_dir/replacements.reg" 2>/dev/null)" >/dev/null 2>&1
    wineserver -w || true
    touch "$fonts_dir/ready"
  fi
) 9>"$fonts_dir/lock"

exec wine "$@"

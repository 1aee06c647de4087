#!/usr/bin/env bash
# Sets up, builds oravix.exe and starts it under Wine with a Chinese locale.
# On a machine without a display it starts a virtual one (Xvfb) on a free display
# number, says which, and ends it when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target oravix

export WINEPREFIX="${WINEPREFIX:-$HOME/.local/share/oravix/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
mkdir -p "$(dirname "$WINEPREFIX")"

if [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display itself and writes its number once it accepts
    # clients (to a file: it writes again later and would die on a closed pipe).
    numfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$numfile"' EXIT
    for _ in $(seq 300); do
        grep -q '^[0-9][0-9]*$' "$numfile" && break
        kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb could not start" >&2; exit 1; }
        sleep 0.1
    done
    display=":$(head -n 1 "$numfile")"
    [ "$display" != ":" ] || { echo "Xvfb named no display" >&2; exit 1; }
    for _ in $(seq 100); do
        xwininfo -root -display "$display" >/dev/null 2>&1 && break
        sleep 0.1
    done
    xwininfo -root -display "$display" >/dev/null 2>&1 || { echo "the display $display does not answer" >&2; exit 1; }
    export DISPLAY=$display
    echo "No display found: running on the virtual display $display until the program ends (screenshot: import -display $display -window root shot.png)"
fi

if [ ! -d "$WINEPREFIX" ]; then
    echo "Preparing the Wine prefix $WINEPREFIX (once)"
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
    reg=$(mktemp --suffix=.reg)
    python3 scripts/wine_prefix.py "$reg"
    /usr/lib/wine/wine64 regedit /S "$reg" >/dev/null 2>&1
    rm -f "$reg"
    # Debian keeps Wine's Marlett where Wine does not look; without it check marks show as letters.
    cp -n /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
fi
bash scripts/wine_wm.sh
exec_status=0
/usr/lib/wine/wine64 build/windows/oravix.exe || exec_status=$?
exit $exec_status

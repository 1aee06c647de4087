#!/usr/bin/env bash
# Tells Wine whether a window manager runs on $DISPLAY, for oravix.exe alone (the
# prefix's AppDefaults). Wine hands an active window to the window manager; with none
# running it waits 2 s for one on every hide or close of such a window (a dialog
# closed, the main window hidden), and the keys go only to the window under the pointer.
# Left unmanaged, Wine places and focuses the windows itself.
set -u
key='HKCU\Software\Wine\AppDefaults\oravix.exe\X11 Driver'
wine=${WINE:-/usr/lib/wine/wine64}
if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    "$wine" reg delete "$key" /v Managed /f >/dev/null 2>&1 || true
else
    "$wine" reg add "$key" /v Managed /d N /f >/dev/null 2>&1
fi

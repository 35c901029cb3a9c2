# Sourced by the scripts that run Windows programs under Wine (scripts/test-win32.sh,
# scripts/test-windows.sh, bench/wine-program.sh): an X display of their own and a fresh
# Wine prefix on it.
#   wine_session PREFIX SCREEN [REGISTRY_FILE]
# starts Xvfb with SCREEN (e.g. 1280x800x24) and exports DISPLAY, makes a new prefix in
# PREFIX (about 18 s; nothing of an earlier run is left in it) that reports Windows 10 22H2
# and adds REGISTRY_FILE's keys, and starts the Wine server that stays for the session.
#   wine_tray_host
# then starts the trayer tray host on that display and waits for its panel.
# `session` is a scratch folder; everything ends when the sourcing script exits.
session=$(mktemp -d /tmp/glimbrel-wine.XXXXXX)
xvfb_pid=""
export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
wine_session_cleanup() {
  wineserver -k 2>/dev/null || true
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$session"
}
trap wine_session_cleanup EXIT
wine64() { /usr/lib/wine/wine64 "$@"; }

wine_session() {
  local prefix=$1 screen=$2 extra=${3:-} displayfd number
  export WINEPREFIX=$prefix
  exec {displayfd}<> <(:)
  Xvfb -displayfd "$displayfd" -screen 0 "$screen" -nolisten tcp -noreset \
    >"$session/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t 10 -u "$displayfd" number || { echo "wine-session: Xvfb did not start" >&2; exit 1; }
  exec {displayfd}<&-
  export DISPLAY=":$number"

  rm -rf "$WINEPREFIX"
  wine64 wineboot --init >"$session/wineboot.log" 2>&1
  # Windows 10 22H2, a build with display affinity for exclusion (Wine's own win10 is
  # 1903), and windows that Wine does not hand to a window manager (there is none; Wine
  # would wait 2 s for it at every close).
  wine64 winecfg -v win10 >/dev/null 2>&1
  cat >"$session/version.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion]
"CurrentBuild"="19045"
"CurrentBuildNumber"="19045"
"DisplayVersion"="22H2"
"UBR"=dword:00000edb

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
REG
  [[ -z $extra ]] || tail -n +2 "$extra" >>"$session/version.reg"
  wine64 regedit /S "Z:${session//\//\\}\\version.reg" >/dev/null 2>&1
  wineserver -w
  # A server that stays for the whole session, so that the desktop and service processes
  # Wine starts hold none of a test's output (ctest would wait for them).
  wineserver -p
}

wine_tray_host() {
  trayer --edge top --align right --widthtype request --height 32 --transparent false \
    >"$session/trayer.log" 2>&1 &
  for _ in $(seq 100); do
    xwininfo -root -tree | grep -q '"panel"' && return
    sleep 0.1
  done
}

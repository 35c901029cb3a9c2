#!/usr/bin/env bash
# Runs a command inside a throw-away desktop session: its own session bus, an unlocked
# gnome-keyring, an Xvfb display on a free number, the trayer tray host, and a fresh HOME
# so that nothing of the user's own profile is read or written. Stops all of it after.
#   scripts/test-session.sh ctest --test-dir build
# GLIMBREL_TEST_SCREEN sets the screen (default 1920x1080x24), e.g. 3840x2160x24 for benchmarks.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ "${1:-}" != "--inner" ]]; then
  exec dbus-run-session -- "$here/test-session.sh" --inner "$@"
fi
shift

# shellcheck source=session-common.sh
source "$here/session-common.sh"
begin_session session

# A real secret service, unlocked with a password of this run only.
echo -n "glimbrel-test" | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$session/keyring.log" 2>&1 &
pids+=($!)
wait_for 10 "gnome-keyring" dbus-send --session --print-reply --dest=org.freedesktop.DBus \
  /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner string:org.freedesktop.secrets

# Xvfb picks a free display number itself, so parallel runs never collide.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 "${GLIMBREL_TEST_SCREEN:-1920x1080x24}" -nolisten tcp -noreset \
  >"$session/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 -u "$displayfd" number || { echo "test-session: Xvfb did not start" >&2; exit 1; }
exec {displayfd}<&-
export DISPLAY=":$number"
unset WAYLAND_DISPLAY XDG_SESSION_TYPE

trayer --edge top --align right --widthtype request --height 32 --transparent false \
  >"$session/trayer.log" 2>&1 &
pids+=($!)
wait_for 10 "trayer" sh -c 'xwininfo -root -tree | grep -q "\"panel\""'

set +e
"$@"
status=$?
set -e
exit "$status"

#!/usr/bin/env bash
# Runs a command inside a throw-away Wayland session: a headless sway (as the unprivileged
# user glimbrel-wayland, since sway refuses to run as root, with its own runtime folder),
# Xwayland, a session bus with pipewire and the desktop portal (xdg-desktop-portal with the
# wlr backend for screenshots and the gtk one for its Access dialogs), and a fresh HOME.
# The command runs as the calling user with WAYLAND_DISPLAY, DISPLAY (Xwayland) and SWAYSOCK
# set. Stops all of it after.
#   scripts/wayland-session.sh ctest --test-dir build -L wayland
# GLIMBREL_TEST_SCREEN sets the output (default 1920x1080), e.g. 3840x2160.
# GLIMBREL_WAYLAND_PORTAL=none starts no portal: the bus then has none to activate either.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ "${1:-}" != "--inner" ]]; then
  if [[ "${GLIMBREL_WAYLAND_PORTAL:-}" == none ]]; then
    # A bus without the system's service files: nothing answers for the portal.
    config=$(mktemp /tmp/glimbrel-bus.XXXXXX.conf)
    cat >"$config" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    status=0
    dbus-run-session --config-file="$config" -- "$here/wayland-session.sh" --inner "$@" || status=$?
    rm -f "$config"
    exit "$status"
  fi
  exec dbus-run-session -- "$here/wayland-session.sh" --inner "$@"
fi
shift

user=glimbrel-wayland
if [[ $(id -u) -eq 0 ]]; then
  id "$user" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
  as_sway=(runuser -u "$user" --)
else
  user=$(id -un)
  as_sway=()
fi

# shellcheck source=session-common.sh
source "$here/session-common.sh"
begin_session wayland
chmod 0755 "$session"
unset DISPLAY WAYLAND_DISPLAY
# The document portal mounts a file system in the runtime folder.
before_cleanup() { fusermount3 -u -q "$XDG_RUNTIME_DIR/doc" 2>/dev/null || true; }

# sway's own runtime folder and a folder it may write into, both its user's.
mkdir -m 0700 "$session/sway-runtime"
mkdir -m 0755 "$session/sway-out"
chown "$user" "$session/sway-runtime" "$session/sway-out"

screen=${GLIMBREL_TEST_SCREEN:-1920x1080}
screen=${screen%x24}
cat >"$session/sway.conf" <<CONF
output HEADLESS-1 resolution $screen position 0 0 bg #20303f solid_color
xwayland enable
default_border none
default_floating_border none
focus_follows_mouse no
CONF

"${as_sway[@]}" env -i PATH=/usr/bin:/bin HOME="$session/sway-out" \
  XDG_RUNTIME_DIR="$session/sway-runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_RENDERER=pixman sway -c "$session/sway.conf" >"$session/sway.log" 2>&1 &
pids+=($!)
wait_for 10 "sway" test -S "$session/sway-runtime/wayland-1"
export WAYLAND_DISPLAY="$session/sway-runtime/wayland-1"
wait_for 10 "sway's IPC socket" sh -c "ls '$session'/sway-runtime/sway-ipc.*.sock"
SWAYSOCK=$(ls "$session"/sway-runtime/sway-ipc.*.sock)
export SWAYSOCK XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland

# Xwayland starts on the first X client of sway's; its display number is in sway's children's
# environment.
# Xwayland lets in only sway's user; this user is let in too.
cat >"$session/sway-out/xwayland.sh" <<SH
#!/bin/sh
xhost +si:localuser:$(id -un) >/dev/null
echo "\$DISPLAY" >"$session/sway-out/display"
SH
chmod 0755 "$session/sway-out/xwayland.sh"
swaymsg exec "$session/sway-out/xwayland.sh" >/dev/null
wait_for 10 "Xwayland's display number" test -s "$session/sway-out/display"
DISPLAY=$(cat "$session/sway-out/display")
export DISPLAY
wait_for 10 "Xwayland" xdpyinfo

if [[ "${GLIMBREL_WAYLAND_PORTAL:-}" != none ]]; then
  pipewire >"$session/pipewire.log" 2>&1 &
  pids+=($!)
  wait_for 10 "pipewire" test -S "$XDG_RUNTIME_DIR/pipewire-0"
  # The portals D-Bus starts must reach this display.
  dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE \
    XDG_RUNTIME_DIR DISPLAY HOME
  # Started here rather than by D-Bus, so that its log is at hand.
  /usr/libexec/xdg-desktop-portal-wlr -l DEBUG >"$session/portal-wlr.log" 2>&1 &
  pids+=($!)
  wait_for 10 "xdg-desktop-portal-wlr" dbus-send --session --print-reply \
    --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner \
    string:org.freedesktop.impl.portal.desktop.wlr
fi

set +e
"$@"
status=$?
set -e
if ((status != 0)); then
  for log in "$session"/*.log; do
    echo "---- wayland-session: the end of $(basename "$log")" >&2
    tail -n 20 "$log" >&2
  done
fi
exit "$status"

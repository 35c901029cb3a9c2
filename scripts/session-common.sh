# Sourced by the session scripts: a scratch folder $session that goes at exit with every
# process in $pids, wait_for, and a fresh profile (HOME, XDG folders, runtime folder).
#   begin_session NAME    (the folder is /tmp/glimbrel-NAME.XXXXXX)
# A script may define before_cleanup, run first at exit.

begin_session() {
  session_name=$(basename "$0" .sh)
  session=$(mktemp -d "/tmp/glimbrel-$1.XXXXXX")
  pids=()
  trap end_session EXIT

  export HOME="$session/home" XDG_RUNTIME_DIR="$session/runtime"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CACHE_HOME="$HOME/.cache"
  unset APPDATA
  # Loopback servers are reached directly, whatever proxy the machine names.
  export no_proxy="127.0.0.1,localhost${no_proxy:+,$no_proxy}" NO_PROXY="127.0.0.1,localhost${NO_PROXY:+,$NO_PROXY}"
  mkdir -p "$HOME/Desktop" "$HOME/Downloads" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
}

end_session() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if declare -F before_cleanup >/dev/null; then before_cleanup; fi
  rm -rf "$session"
}

wait_for() { # seconds, description, command...
  local deadline=$((SECONDS + $1)) what=$2
  shift 2
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
      echo "$session_name: $what did not come up" >&2
      return 1
    fi
    sleep 0.05
  done
}

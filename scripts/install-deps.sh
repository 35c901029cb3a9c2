#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages/*.txt that are missing, and the
# npm packages of test fixtures that bring a package.json. Safe to run again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

want=$(grep -hv '^\s*#' "$root"/scripts/packages/*.txt | awk 'NF {print $1}' | sort -u)
missing=()
for pkg in $want; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]})); then
  echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

source "$root/tests/fixtures/lib/npm_packages.sh"
shopt -s nullglob
for manifest in "$root"/tests/fixtures/*/package.json; do
  npm_packages "$(dirname "$manifest")"
done

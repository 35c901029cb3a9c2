#!/usr/bin/env bash
# Runs one fuzz target over its seeds and then for a few seconds of new inputs, in a scratch
# folder that also serves as its per-user folder. Exits non-zero on any finding; the input
# that caused it is left in the scratch folder (crash-*, leak-*, timeout-*).
#   run.sh BINARY SEED_DIR SCRATCH_DIR [SECONDS]
set -euo pipefail
binary=$1 seeds=$2 scratch=$3 seconds=${4:-4}
rm -rf "$scratch"
mkdir -p "$scratch/corpus" "$scratch/profile"
export APPDATA="$scratch/profile"
exec "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$scratch/" "$scratch/corpus" "$seeds"

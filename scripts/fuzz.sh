#!/usr/bin/env bash
# Long fuzz runs, beyond the few seconds per target of the tests. Builds the sanitized fuzz
# build first (as scripts/build.sh does), then runs the targets one after the other, each on
# all cores, keeping what they learn in build/fuzz-corpus/<target>. A finding stops the run;
# the input that caused it is in build/fuzz-corpus/<target>-findings/.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]     (default 600 s, every target)
#   scripts/fuzz.sh 60 upload_reply known_hosts
# Reproduce a finding: build/fuzz-build/fuzz_<target> FILE
# Seeds worth keeping (say a new finding, once fixed) go to fuzz/corpus/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BUILD_DIR:-$root/build}"
seconds=${1:-600}
shift || true
"$root/scripts/build.sh" >/dev/null
targets=("$@")
if ((${#targets[@]} == 0)); then
  for binary in "$build"/fuzz-build/fuzz_*; do targets+=("${binary##*/fuzz_}"); done
fi
jobs=$(nproc)
for target in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$target" findings="$build/fuzz-corpus/$target-findings"
  mkdir -p "$corpus" "$findings" "$build/fuzz-corpus/$target-profile"
  echo "== $target: $seconds s on $jobs workers"
  (cd "$findings" && APPDATA="$build/fuzz-corpus/$target-profile" \
    "$build/fuzz-build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -jobs="$jobs" -workers="$jobs" -artifact_prefix="$findings/" \
    "$corpus" "$root/fuzz/corpus/$target")
done

#!/usr/bin/env bash
# Fuzzes the driver for a bounded time: run_fuzzer.sh BUILD_DIR SECONDS
#
# OSTREL_FUZZ_JOBS=N runs N fuzzing processes side by side (libFuzzer's fork mode); the default
# is one.
#
# BUILD_DIR is a build configured with -DOSTREL_FUZZ=ON (clang). The fuzzer works on a scratch
# copy of the seed corpus, so nothing is written into the source tree; the kept regression
# inputs are read too. Exits non-zero on any finding (crash, sanitizer report, abort, timeout or
# memory blow-up); the input that caused it is copied to BUILD_DIR/fuzz-findings/ and shown as
# an octal dump. Keep such an input in tests/fuzz/regressions/: the fuzzer reads that folder, and
# the robustness tests replay it through the same harness in every test run.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD_DIR [SECONDS]" >&2
    exit 2
fi
build_dir=$(cd "$1" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fuzzer="$build_dir/ostrel_fuzz_driver"
if [ ! -x "$fuzzer" ]; then
    echo "$0: $fuzzer not found; configure with -DOSTREL_FUZZ=ON and build it" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$here/corpus" "$work/corpus"
mkdir "$work/findings"
inputs=("$work/corpus")
if [ -d "$here/regressions" ]; then
    inputs+=("$here/regressions")
fi

# Inputs are capped in length and each one's searches are capped by the harness, so an input
# runs in well under a second; -timeout catches a search or a loop that does not end.
jobs=${OSTREL_FUZZ_JOBS:-1}
parallel=()
if [ "$jobs" -gt 1 ]; then
    parallel=(-fork="$jobs")
fi
status=0
"$fuzzer" "${parallel[@]}" \
    -max_total_time="$seconds" \
    -max_len=4096 \
    -timeout=10 \
    -rss_limit_mb=2048 \
    -dict="$here/driver.dict" \
    -artifact_prefix="$work/findings/" \
    -print_final_stats=1 \
    "${inputs[@]}" || status=$?

findings=("$work"/findings/*)
if [ "$status" -ne 0 ] || [ -e "${findings[0]}" ]; then
    mkdir -p "$build_dir/fuzz-findings"
    for f in "${findings[@]}"; do
        [ -e "$f" ] || continue
        cp "$f" "$build_dir/fuzz-findings/"
        echo "finding: $build_dir/fuzz-findings/$(basename "$f")"
        od -c "$f" | head -n 40
    done
    echo "fuzzer FAILED (status $status)" >&2
    exit 1
fi
echo "fuzzer passed: ${seconds} s without a finding"

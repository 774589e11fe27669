#!/usr/bin/env bash
# The driver benchmark's texts for an earlier revision's driver module and this build's, side
# by side in one run: each benchmark runs for the earlier module ("/before") right before this
# build's ("/after"), so that both see the same machine.
#
#   bench/driver_bench_before_after.sh [REVISION] [BUILD_DIR] [-- BENCHMARK_OPTIONS...]
#                                          (default: main, build; options e.g. --benchmark_repetitions=5)
#
# The earlier module is built from `git archive REVISION` in a directory of its own under
# $TMPDIR (only the module, no tests), and removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

revision=main
build=build
[[ $# -gt 0 && $1 != -- ]] && { revision=$1; shift; }
[[ $# -gt 0 && $1 != -- ]] && { build=$1; shift; }
[[ $# -gt 0 && $1 == -- ]] && shift
bench=$build/bench/driver_bench
[[ -x $bench ]] || { echo "driver_bench_before_after: $bench is missing; build first" >&2; exit 1; }

before=$(mktemp -d "${TMPDIR:-/tmp}/driver-bench-before.XXXXXX")
trap 'rm -rf "$before"' EXIT
git archive "$revision" | tar -x -C "$before"
cmake -S "$before" -B "$before/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLAN_TESTS=OFF \
  -DVORLAN_BENCH=OFF >/dev/null
cmake --build "$before/build" --target VorlanCDComServer >/dev/null
echo "before: $revision ($(git rev-parse --short "$revision")); after: $build"
VORLAN_DRIVER_BEFORE=$before/build/bin/VorlanCDComServer.so "$bench" --benchmark_filter=Gw1 "$@"

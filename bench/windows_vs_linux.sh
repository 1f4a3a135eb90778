#!/usr/bin/env bash
# The frame-pass benchmark (bench/effect) built for Linux and for Windows, run in turns in one
# session (the Windows one under Wine), and the ratio Windows / Linux of each benchmark's median
# CPU time. Goal: the Windows build within 10 % of the Linux one.
# Usage: bench/windows_vs_linux.sh LINUX_BUILD WINDOWS_BUILD [FILTER]   (default FILTER: BM_FramePass)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=$(cd "$1" && pwd)/bench/effect/effect_bench
windows=$(cd "$2" && pwd)/effect_bench.exe
filter=${3:-BM_FramePass}
# shellcheck source=../tests/windows/wine_session.sh
. "$here/../tests/windows/wine_session.sh"
workdir=$(mktemp -d)
trap 'stop_wine_session; rm -rf "$workdir"' EXIT
start_wine_session "$workdir"

args=(--benchmark_filter="$filter" --benchmark_repetitions=5 --benchmark_min_time=0.2
      --benchmark_report_aggregates_only=true --benchmark_format=json)
# Two rounds, Linux and Windows alternating, so that a burst of load elsewhere falls on both.
for round in 1 2; do
  "$linux" "${args[@]}" --benchmark_out="$workdir/linux-$round.json" >/dev/null
  "$WINE" "$windows" "${args[@]}" --benchmark_out="$workdir/windows-$round.json" >/dev/null
done

python3 - "$workdir" <<'PY'
import json, sys, glob
def medians(pattern):
    best = {}
    for path in glob.glob(pattern):
        for b in json.load(open(path))["benchmarks"]:
            if b.get("aggregate_name") == "median":
                name = b["run_name"]
                best[name] = min(best.get(name, float("inf")), b["cpu_time"])
    return best
linux = medians(sys.argv[1] + "/linux-*.json")
windows = medians(sys.argv[1] + "/windows-*.json")
print("%-32s %12s %12s %8s" % ("benchmark", "Linux us", "Windows us", "ratio"))
for name in sorted(linux):
    if name in windows:
        print("%-32s %12.1f %12.1f %8.3f" % (name, linux[name], windows[name], windows[name] / linux[name]))
PY

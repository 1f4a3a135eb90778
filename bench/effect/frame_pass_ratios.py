#!/usr/bin/env python3
"""Ratios of the effect benchmarks from one Google Benchmark JSON run (CPU time, min and median).

Usage: effect_bench --benchmark_repetitions=5 --benchmark_format=json > run.json
       python3 bench/effect/frame_pass_ratios.py run.json
Run with --benchmark_enable_random_interleaving=true so that repetition i of every benchmark runs
in the same round; each ratio is printed as the ratio of the two minimums and as the median of the
per-round ratios (repetition i with repetition i).
"""
import json
import statistics
import sys

RATIOS = [
    ("frame pass: straightforward / fast (want >= 6)", "BM_FramePass/reference", "BM_FramePass/fast"),
    ("frame pass: fast / memory floor (want <= 2.5)", "BM_FramePass/fast", "BM_MemoryFloor"),
    ("swarm update: straightforward / fast", "BM_SwarmUpdate/reference", "BM_SwarmUpdate/fast"),
    ("blur: straightforward / avx512", "BM_BlurFeedback/reference", "BM_BlurFeedback/path/3"),
    ("blur: straightforward / avx2", "BM_BlurFeedback/reference", "BM_BlurFeedback/path/2"),
    ("blur: straightforward / sse2", "BM_BlurFeedback/reference", "BM_BlurFeedback/path/1"),
    ("flash + bars: straightforward / fast", "BM_SourceFeedback/reference", "BM_SourceFeedback/fast"),
]


def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    times = {}
    for b in runs:
        if b.get("run_type", "iteration") != "iteration" or "error_occurred" in b:
            continue
        times.setdefault(b["run_name"], []).append(b["cpu_time"])
    print(f"{'benchmark':32} {'min us':>9} {'median us':>10}")
    for name, values in times.items():
        print(f"{name:32} {min(values):9.1f} {statistics.median(values):10.1f}")
    print()
    print(f"{'ratio':50} {'of mins':>8} {'median':>7} {'worst':>6}")
    for label, top, bottom in RATIOS:
        if top not in times or bottom not in times:
            continue
        pairs = [a / b for a, b in zip(times[top], times[bottom])]
        worst = min(pairs) if "want <=" not in label else max(pairs)
        of_mins = min(times[top]) / min(times[bottom])
        print(f"{label:50} {of_mins:8.2f} {statistics.median(pairs):7.2f} {worst:6.2f}")


if __name__ == "__main__":
    main(sys.argv[1])

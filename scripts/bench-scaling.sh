#!/bin/bash
# Every workflow at 1,000, 10,000 and 50,000 composite lines: builds the benchmark, runs each
# measurement five times and prints a Markdown table of medians (wall and CPU time, peak memory
# during the work and its rise above what was held before) with the growth from 10,000 to 50,000
# lines and, at 50,000 lines, the longest stretch without a progress report. The runs of all
# the measurements are shuffled together, so that the machine's drift over the minutes of the
# run falls on every size alike.
# Usage: scripts/bench-scaling.sh [BUILD_DIR] [extra benchmark options, e.g. a filter].
# LYSSOR_BENCH_REPETITIONS changes the number of runs. The raw results stay in
# BUILD_DIR/bench-scaling.json.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
repetitions=${LYSSOR_BENCH_REPETITIONS:-5}

cmake --build "$build" --target lyssor-bench-scaling >&2
out="$build/bench-scaling.json"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/lyssor-bench-scaling" \
    --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$out" --benchmark_out_format=json "$@" >&2

python3 - "$out" <<'EOF'
import json, re, sys
from collections import OrderedDict

runs = [r for name in sys.argv[1:] for r in json.load(open(name))["benchmarks"]]
rows = OrderedDict()
for r in runs:
    if r.get("aggregate_name") != "median":
        continue
    m = re.match(r"(BM_\w+)/lines:(\d+)(?:/report:(\d+))?", r["run_name"])
    name, lines = m.group(1)[3:], int(m.group(2))
    if r.get("label"):
        name += " " + r["label"]
    unit = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[r["time_unit"]]
    rows.setdefault(name, {})[lines] = (r["real_time"] * unit, r["cpu_time"] * unit,
                                        r.get("peak_MB", 0), r.get("rise_MB", 0), r.get("stall_ms"))

def ms(v):
    return f"{v:,.0f}" if v >= 10 else f"{v:.1f}"

sizes = [1000, 10000, 50000]
print("| workflow | " + " | ".join(f"{s:,} lines: ms (CPU ms), peak MB (rise)" for s in sizes)
      + " | time 10k→50k: wall (CPU) | rise 10k→50k | longest stall at 50k: ms |")
print("|---|" + "---|" * (len(sizes) + 3))
for name, by in rows.items():
    cells = []
    for s in sizes:
        if s in by:
            t, c, p, d = by[s][:4]
            cells.append(f"{ms(t)} ({ms(c)}), {p:,.0f} ({d:,.0f})")
        else:
            cells.append("–")
    growth = rise = "–"
    if 10000 in by and 50000 in by:
        growth = f"{by[50000][0] / by[10000][0]:.2f}× ({by[50000][1] / by[10000][1]:.2f}×)"
        if by[10000][3] > 0.5:
            rise = f"{by[50000][3] / by[10000][3]:.2f}×"
    stall = by.get(50000, (None,) * 5)[4]
    stall = ms(stall) if stall is not None else "–"
    print(f"| {name} | " + " | ".join(cells) + f" | {growth} | {rise} | {stall} |")
EOF

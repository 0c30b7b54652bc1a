#!/usr/bin/env python3
"""Turns one benchmark run into the table of figures: measured ratio, goal, met or not.

Inputs are the JSON of vorlund_bench (Google Benchmark, every repetition kept) and the JSON of
process_bench.py (start-up time and peak memory of the program and of the bare window). Every ratio divides
the median of a figure by the median of its baseline from the same file, so both saw the same machine at
the same time.
"""

import argparse
import json
import statistics
import sys

# figure, measured run name(s), baseline run name, what is compared, goal (ratio <= goal)
MICRO_FIGURES = [
    ("ClearSurface, 600 x 400", ["BM_ClearSurface"], "BM_Memset240000", "time", 1.1),
    ("FillSurface, 600 x 400", ["BM_FillSurface"], "BM_Memset240000", "time", 1.1),
    ("a whole run's work", ["BM_RunWork"], "BM_RunMemset240000", "time", 3.0),
    ("BuildWave, 40 written 1s", ["BM_BuildWave"], "BM_PlainAdditions", "time", 1.2),
    ("ShowPlot's copy to the picture", ["BM_ShowPlotCopy"], "BM_QtIndexedToRgb32", "time", 1.0),
    ("DrawLine per pixel, all 16 cases", ["BM_DrawLineAllCases"], "BM_DrawHLine", "per pixel", 3.0),
]

# The sixteen cases one by one, against the same baseline: the worst of them says where the time goes.
LINE_CASE_PREFIX = "BM_DrawLine/"

# The channel lab engine (vorlund_labengine_bench): speed-ups, so the goal is a least ratio of baseline to figure.
# figure, measured run, baseline run, what is compared, goal (baseline / measured >= goal)
ENGINE_FIGURES = [
    ("whole chain per data bit, PR4, one thread", "BM_LanesPr4Chain", "BM_PlainPr4Chain", "per item", 25.0),
    ("whole chain per data bit, E2PR4, one thread", "BM_LanesE2pr4Chain", "BM_PlainE2pr4Chain", "per item", 10.0),
    ("Gaussian noise per sample", "BM_LaneNormals", "BM_StdNormal", "per item", 10.0),
    ("sweep point, two threads against one", "BM_SweepPoint/threads:2/real_time", "BM_SweepPoint/threads:1/real_time",
     "wall time", 1.8),
    # A noisy and a middling point's counting of errors and events against a quiet point: at most 3 and
    # 1.3 times its time.
    ("sweep point of 10^8 bits, one thread, 3 dB against 30 dB", "BM_SweepPointAt/snr_db:3/process_time",
     "BM_SweepPointAt/snr_db:30/process_time", "per item", 1 / 3),
    ("sweep point of 10^8 bits, one thread, 12 dB against 30 dB", "BM_SweepPointAt/snr_db:12/process_time",
     "BM_SweepPointAt/snr_db:30/process_time", "per item", 1 / 1.3),
    # Goal: a real-valued target's chain at most 1.3 times an integer one of the same memory, both through
    # the code for any target.
    ("real-valued target's chain per data bit against an integer one, memory 2", "BM_LanesRealMemory2Chain",
     "BM_LanesIntegerMemory2Chain", "per item", 1 / 1.3),
    ("real-valued target's chain per data bit against an integer one, memory 4", "BM_LanesRealMemory4Chain",
     "BM_LanesIntegerMemory4Chain", "per item", 1 / 1.3),
    # Goal: a sweep's wall time at most 1.5 times that of computing only the chunks it reports.
    ("low-SNR sweep (16 points, two threads) against its reported chunks alone",
     "BM_LowSnrSweep/real_time", "BM_LowSnrSweepChunksOnly/real_time", "wall time", 1 / 1.5),
    # Goal: the Lorentzian chain at most 3 times the ideal one's time.
    ("Lorentzian chain per data bit (jitter, 21 taps, EPR4) against the ideal EPR4 chain",
     "BM_LorentzianEpr4Chunks", "BM_IdealEpr4Chunks", "per item", 1 / 3),
    ("the same per data bit without jitter (the command line's default)", "BM_LorentzianEpr4ChunksNoJitter",
     "BM_IdealEpr4Chunks", "per item", 1 / 3),
]

# Fixed budgets of the physical channel's design, wall time of one design on one thread.
# figure, run, budget in ns
ENGINE_BUDGETS = [
    ("one design at one density, EPR4, 21 taps", "BM_DesignEpr4", 10e6),
    ("one design at one density, GPR5, 21 taps", "BM_DesignGpr5", 10e6),
    ("the lab's density explorer, 36 densities x 6 targets, 21 taps", "BM_DensityExplorer", 1e9),
]

# Peak heap of a sweep at 3 dB at two bit counts: the ratio of the peaks should be near 1 (no per-bit
# storage; the look-ahead's chunks in flight vary with timing).
ENGINE_MEMORY = ("peak heap of a sweep at 3 dB, 10^8 against 10^7 bits", "BM_SweepMemory/bits:100000000",
              "BM_SweepMemory/bits:10000000", "peak_heap_bytes", 1.3)

# The lab window's update after one SNR slider step, against the fixed budget of one 60 Hz frame.
FRAME_NS = 1e9 / 60
LAB_FIGURES = [
    ("lab update per SNR step (block, eye of 20,000 bits)", "BM_LabSnrStep", 0.25),
    ("the same with the readback and eye painted", "BM_LabSnrStepPainted", 0.25),
    # On the Lorentzian head's channel the step designs anew and runs the eye's bits through the chain, on
    # the worker: a dragged slider should still refresh 30 times a second.
    ("lab update per SNR step on the Lorentzian head's channel", "BM_LabSnrStepLorentzian", 2.0),
    ("the same, CPU of every thread (Qt's painting workers)", "BM_LabSnrStepPainted/process_time", 0.25),
    # The GUI thread's longest busy stretch per control change, with a worker computing the pictures.
    ("lab GUI stall per SNR step, all views at 1280 x 800", "BM_LabGuiStallSnr/manual_time", 0.5),
    ("lab GUI stall per seed change", "BM_LabGuiStallSeed/manual_time", 0.5),
    ("lab GUI stall per target change", "BM_LabGuiStallTarget/manual_time", 0.5),
    ("lab GUI stall per head density change", "BM_LabGuiStallDensity/manual_time", 0.5),
    ("lab GUI stall per equalizer length change", "BM_LabGuiStallTaps/manual_time", 0.5),
]

PROCESS_FIGURES = [
    ("start-up to first paint", "startup_seconds", 1.3),
    ("peak RSS after 100 runs", "peak_rss_kib", 1.3),
]


def medians_by_run(path):
    """Median and minimum time per iteration (ns) and per item (ns) of every benchmark, from its
    repetitions. Noise only ever adds time, so the ratio of minima is a cross-check of the ratio of medians."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    per_iteration = {}
    per_item = {}
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    for run in data["benchmarks"]:
        if run.get("run_type") != "iteration" or run.get("error_occurred"):
            continue
        name = run["run_name"]
        # CPU time: the machine is shared, and time spent descheduled belongs to nobody's code.
        ns = run["cpu_time"] * scale[run.get("time_unit", "ns")]
        per_iteration.setdefault(name, []).append(ns)
        if run.get("items_per_second"):
            per_item.setdefault(name, []).append(1e9 / run["items_per_second"])
    return (
        {name: (statistics.median(values), min(values)) for name, values in per_iteration.items()},
        {name: (statistics.median(values), min(values)) for name, values in per_item.items()},
        {name: len(values) for name, values in per_iteration.items()},
    )


def lab_runs(path):
    """Per run name: median and minimum of CPU ns per item, wall ns per iteration, and the median of each
    user counter, from the repetitions in the file."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    per_item, wall, counters = {}, {}, {}
    for run in data["benchmarks"]:
        if run.get("run_type") != "iteration" or run.get("error_occurred"):
            continue
        name = run["run_name"]
        if run.get("items_per_second"):
            per_item.setdefault(name, []).append(1e9 / run["items_per_second"])
        wall.setdefault(name, []).append(run["real_time"] * scale[run.get("time_unit", "ns")])
        for key, value in run.items():
            if key.endswith("_bytes") and isinstance(value, (int, float)):
                counters.setdefault((name, key), []).append(value)
    summary = lambda table: {k: (statistics.median(v), min(v)) for k, v in table.items()}
    return summary(per_item), summary(wall), summary(counters)


def lab_table(path):
    """The lab engine's figures: each a speed-up of the figure over its baseline, so larger is better."""
    per_item, wall, counters = lab_runs(path)
    header = ("figure", "measured", "baseline", "speed-up", "(minima)", "goal", "result")
    rows = []
    met = 0
    for figure, name, baseline, kind, goal in ENGINE_FIGURES:
        source = per_item if kind == "per item" else wall
        if name not in source or baseline not in source:
            rows.append((figure, "-", "-", "-", "-", f">= {goal:g}x", "NOT MEASURED"))
            continue
        ratio = source[baseline][0] / source[name][0]
        minima = source[baseline][1] / source[name][1]
        met += ratio >= goal
        unit = "/bit" if "bit" in figure else ("/sample" if kind == "per item" else "")
        rows.append((figure, format_value(source[name][0]) + unit, format_value(source[baseline][0]) + unit,
                     f"{ratio:.2f}x", f"{minima:.2f}x", f">= {goal:g}x", "met" if ratio >= goal else "MISSED"))
    for figure, name, budget in ENGINE_BUDGETS:
        if name not in wall:
            rows.append((figure, "-", "-", "-", "-", f"<= {format_value(budget)}", "NOT MEASURED"))
            continue
        met += wall[name][0] <= budget
        rows.append((figure, format_value(wall[name][0]), "budget " + format_value(budget),
                     f"{budget / wall[name][0]:.2f}x", f"{budget / wall[name][1]:.2f}x", f"<= {format_value(budget)}",
                     "met" if wall[name][0] <= budget else "MISSED"))
    figure, large, small, key, goal = ENGINE_MEMORY
    if (large, key) in counters and (small, key) in counters:
        ratio = counters[(large, key)][0] / counters[(small, key)][0]
        met += ratio <= goal
        rows.append((figure, f"{counters[(large, key)][0] / 1024:.0f} KiB", f"{counters[(small, key)][0] / 1024:.0f} KiB",
                     f"{ratio:.2f}x", "-", f"<= {goal:g}x", "met" if ratio <= goal else "MISSED"))
    else:
        rows.append((figure, "-", "-", "-", "-", f"<= {goal:g}x", "NOT MEASURED"))
    widths = [max(len(str(r[i])) for r in [header, *rows]) for i in range(len(header))]
    print("\nChannel lab engine against its plain baselines (medians; speed-up = baseline / figure)")
    line = "  ".join(h.ljust(w) for h, w in zip(header, widths))
    print(line)
    print("-" * len(line))
    for row in rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(row, widths)))
    return met, len(rows)


def format_value(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.2f} us"
    if ns >= 1.0:
        return f"{ns:.1f} ns"
    return f"{ns:.3f} ns"


class Table:
    def __init__(self):
        self.rows = []
        self.met = 0
        self.measured = 0

    def add(self, figure, measured, baseline, ratio, goal, ratio_of_minima=None):
        if ratio is None:
            self.rows.append((figure, measured, baseline, "-", "-", f"<= {goal:g}x", "NOT MEASURED"))
            return
        self.measured += 1
        ok = ratio <= goal
        self.met += ok
        minima = "-" if ratio_of_minima is None else f"{ratio_of_minima:.2f}x"
        self.rows.append(
            (figure, measured, baseline, f"{ratio:.2f}x", minima, f"<= {goal:g}x", "met" if ok else "MISSED"))

    def print(self, title, out):
        header = ("figure", "measured", "baseline", "ratio", "(minima)", "goal", "result")
        widths = [max(len(str(r[i])) for r in [header, *self.rows]) for i in range(len(header))]
        print(f"\n{title}", file=out)
        line = "  ".join(h.ljust(w) for h, w in zip(header, widths))
        print(line, file=out)
        print("-" * len(line), file=out)
        for row in self.rows:
            print("  ".join(str(c).ljust(w) for c, w in zip(row, widths)), file=out)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("micro", help="JSON output of vorlund_bench with every repetition")
    parser.add_argument("process", nargs="?", help="JSON output of process_bench.py")
    parser.add_argument("--lab", help="JSON output of vorlund_lab_bench with every repetition")
    parser.add_argument("--labengine", help="JSON output of vorlund_labengine_bench with every repetition")
    args = parser.parse_args()

    time_med, item_med, counts = medians_by_run(args.micro)
    table = Table()
    for figure, names, baseline, kind, goal in MICRO_FIGURES:
        source = item_med if kind == "per pixel" else time_med
        if baseline not in source or any(n not in source for n in names):
            table.add(figure, "-", "-", None, goal)
            continue
        measured = sum(source[n][0] for n in names)
        fastest = sum(source[n][1] for n in names)
        table.add(figure, format_value(measured), format_value(source[baseline][0]), measured / source[baseline][0],
                  goal, fastest / source[baseline][1])

    if args.process:
        with open(args.process, encoding="utf-8") as f:
            process = json.load(f)
        for figure, key, goal in PROCESS_FIGURES:
            entry = process.get(key)
            if not entry or not entry.get("program") or not entry.get("bare"):
                table.add(figure, "-", "-", None, goal)
                continue
            program = statistics.median(entry["program"])
            bare = statistics.median(entry["bare"])
            unit = (lambda v: f"{v * 1e3:.1f} ms") if key == "startup_seconds" else (lambda v: f"{v / 1024:.1f} MiB")
            table.add(figure, unit(program), unit(bare), program / bare, goal, min(entry["program"]) / min(entry["bare"]))
    else:
        for figure, _, goal in PROCESS_FIGURES:
            table.add(figure, "-", "-", None, goal)

    lab_times = medians_by_run(args.lab)[0] if args.lab else {}
    for figure, name, goal in LAB_FIGURES:
        if name not in lab_times:
            table.add(figure, "-", "-", None, goal)
            continue
        median, fastest = lab_times[name]
        table.add(figure, format_value(median), "60 Hz frame " + format_value(FRAME_NS), median / FRAME_NS, goal,
                  fastest / FRAME_NS)

    reps = sorted(set(counts.values()))
    table.print(f"Figures against their baselines (medians of {', '.join(map(str, reps))} repetitions)", sys.stdout)

    cases = Table()
    hline = item_med.get("BM_DrawHLine")
    for name in sorted(n for n in item_med if n.startswith(LINE_CASE_PREFIX)):
        if hline:
            case = item_med[name]
            cases.add(name[len(LINE_CASE_PREFIX):], format_value(case[0]), format_value(hline[0]), case[0] / hline[0],
                      3.0, case[1] / hline[1])
    if cases.rows:
        cases.print("DrawLine per pixel by case, against DrawHLine per pixel", sys.stdout)

    # Not goals: where the time of the figures above goes.
    breakdown = [("DrawVLine per pixel", "BM_DrawVLine", "BM_DrawHLine", item_med)]
    breakdown += [(f"run stage {n[len('BM_RunStage/'):]}", n, "BM_RunMemset240000", time_med)
                  for n in sorted(time_med) if n.startswith("BM_RunStage/")]
    rows = [(label, format_value(source[n][0]), format_value(source[b][0]), f"{source[n][0] / source[b][0]:.2f}x")
            for label, n, b, source in breakdown if n in source and b in source]
    if rows:
        header = ("for scale", "measured", "baseline", "ratio")
        widths = [max(len(r[i]) for r in [header, *rows]) for i in range(len(header))]
        print("\nWhere the time goes (no goals)")
        for row in [header, *rows]:
            print("  ".join(c.ljust(w) for c, w in zip(row, widths)))

    print(f"\n{table.met} of {len(table.rows)} goals met"
          + (f" ({len(table.rows) - table.measured} not measured)" if table.measured < len(table.rows) else ""))
    if args.labengine:
        lab_met, lab_rows = lab_table(args.labengine)
        print(f"\n{lab_met} of {lab_rows} lab engine goals met")
    return 0


if __name__ == "__main__":
    sys.exit(main())

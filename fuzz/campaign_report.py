#!/usr/bin/env python3
"""Writes the report of one fuzz campaign of scripts/fuzz.sh --campaign.

    campaign_report.py --campaign DIR --minutes M --workers N --started EPOCH
                       --command TEXT --out FILE --target=NAME...

Reads, under DIR: logs/TARGET/BUILD/fuzz-*.log (one per worker, with
libFuzzer's final figures; BUILD linux-fuzz or linux-fuzz-fast),
logs/TARGET.status, corpus/TARGET/, findings/TARGET/ and
coverage/textsearch.json (llvm-cov export over the final corpora). Writes a
Markdown report: per target its workers, time, executions, corpus and
findings; the coverage of each source file and of each function of the
engine that the corpora did not wholly reach.
"""

import argparse
import datetime
import glob
import json
import os
import re
import subprocess
import sys

EXECUTION_GOAL = 10**7

# The builds a campaign's workers run, as the report names them.
BUILDS = (("linux-fuzz", "ASan"), ("linux-fuzz-fast", "fast"))


def final_figures(log):
    """libFuzzer's stat:: lines of one worker's log, as numbers."""
    figures = {}
    with open(log, errors="replace") as f:
        for line in f:
            match = re.match(r"stat::(\w+):\s+(\d+)", line)
            if match:
                figures[match.group(1)] = int(match.group(2))
    return figures


def worker_seconds(log):
    """How long a worker ran, from libFuzzer's last line: Done N runs in S second(s)."""
    with open(log, errors="replace") as f:
        done = re.findall(r"^Done \d+ runs in (\d+) second", f.read(), re.M)
    return int(done[-1]) if done else None


def findings_in(folder):
    """The inputs libFuzzer wrote for findings, by kind (crash, leak, timeout, oom, slow-unit)."""
    found = {}
    for path in sorted(glob.glob(os.path.join(folder, "*"))):
        kind = os.path.basename(path).split("-")[0]
        if kind == "slow":
            kind = "slow-unit"
        found.setdefault(kind, []).append(path)
    return found


def what_a_worker_reported(log):
    """The first line of a finding's report in a worker's log: the target's own
    message or the sanitizer's summary."""
    with open(log, errors="replace") as f:
        for line in f:
            if line.startswith("fuzz: ") or "ERROR: AddressSanitizer" in line or "runtime error:" in line \
                    or "ERROR: libFuzzer" in line or line.startswith("SUMMARY: "):
                return line.strip()
    return None


TEXT = re.compile(r'nil|"((?:[^"\\]|\\x[0-9A-F]{2})*)"(?:\.\.\. \((\d+) bytes)?')
LENGTH_BOUNDS = [(64, "64 B"), (4 << 10, "4 KiB"), (64 << 10, "64 KiB"), (256 << 10, "256 KiB"),
                 (1 << 20, "1 MiB"), (8 << 20, "8 MiB"), (1 << 30, "more")]


def traced_lengths(log):
    """The lengths of Source and find in every search call a coverage run traced."""
    lengths = []
    with open(log, errors="replace") as f:
        for line in f:
            if not line.startswith("fuzz: call: xsr_") or line.startswith("fuzz: call: xsr_InStrCheckType"):
                continue
            texts = [m for m in TEXT.finditer(line[line.index("("):])][:2]
            if len(texts) == 2:
                lengths.append(tuple(None if m.group(0) == "nil" else int(m.group(2)) if m.group(2)
                                     else len(re.sub(r"\\x[0-9A-F]{2}", "x", m.group(1))) for m in texts))
    return lengths


def lengths_section(targets, campaign):
    """Markdown: how long the texts of the final corpora's calls were."""
    lines = ["| Target | Calls | " + " | ".join(f"Source ≤ {name}" if bound < 1 << 30 else "Source longer"
                                              for bound, name in LENGTH_BOUNDS) + " | Longest Source | Longest find |",
             "|---" * (len(LENGTH_BOUNDS) + 4) + "|"]
    for target in targets:
        log = os.path.join(campaign, "logs", target + ".coverage.log")
        if not os.path.exists(log):
            continue
        lengths = traced_lengths(log)
        counts = [0] * len(LENGTH_BOUNDS)
        for source, _ in lengths:
            counts[next(i for i, (bound, _) in enumerate(LENGTH_BOUNDS) if (source or 0) <= bound)] += 1
        longest = [max((x[k] or 0 for x in lengths), default=0) for k in (0, 1)]
        lines.append(f"| `{target}` | {count_text(len(lengths))} | " + " | ".join(count_text(c) for c in counts) +
                     f" | {size_text(longest[0])} | {size_text(longest[1])} |")
    return lines


def demangle(names):
    if not names:
        return []
    result = subprocess.run(["llvm-cxxfilt"], input="\n".join(names), capture_output=True, text=True, check=True)
    return result.stdout.splitlines()


def short_name(name):
    """A demangled name without its parameter list and return type."""
    end = len(name) - (len(" const") if name.endswith(" const") else 0)
    if name[:end].endswith(")"):
        depth = 0
        for i in range(end - 1, -1, -1):
            depth += {")": 1, "(": -1}.get(name[i], 0)
            if depth == 0:
                end = i
                break
    head, depth = name[:end], 0
    for i in range(len(head) - 1, -1, -1):  # a space outside any brackets ends the return type
        depth += {">": 1, ")": 1, "}": 1, "<": -1, "(": -1, "{": -1}.get(head[i], 0)
        if head[i] == " " and depth == 0:
            return head[i + 1:]
    return head


def size_text(n):
    for unit, size in (("MiB", 1 << 20), ("KiB", 1 << 10)):
        if n >= size:
            return f"{n / size:.1f} {unit}"
    return f"{n} B"


def count_text(n):
    return f"{n:,}".replace(",", " ")


def percent(covered, count):
    return "-" if count == 0 else f"{100.0 * covered / count:.1f}%"


def coverage_sections(export, root):
    """Markdown for the per-file table and the functions not wholly reached."""
    data = export["data"][0]
    lines = ["| File | Regions | Functions | Lines | Branches |", "|---|---|---|---|---|"]
    for entry in sorted(data["files"], key=lambda e: e["filename"]):
        name = os.path.relpath(entry["filename"], root)
        s = entry["summary"]
        cells = [f"{percent(s[k]['covered'], s[k]['count'])} ({s[k]['covered']}/{s[k]['count']})"
                 for k in ("regions", "functions", "lines", "branches")]
        lines.append(f"| `{name}` | " + " | ".join(cells) + " |")
    t = data["totals"]
    lines.append("| **all** | " + " | ".join(
        f"**{percent(t[k]['covered'], t[k]['count'])}** ({t[k]['covered']}/{t[k]['count']})"
        for k in ("regions", "functions", "lines", "branches")) + " |")

    # A function compiled into several targets is one record per target; its
    # region is reached when any target reached it.
    reported = {entry["filename"] for entry in data["files"]}
    functions = {}
    for record in data["functions"]:
        if record["filenames"][0] not in reported:
            continue
        filename = os.path.relpath(record["filenames"][0], root)
        code = [r for r in record["regions"] if r[7] == 0 and r[5] == 0]  # code regions of the function's own file
        key = (record["name"], filename)
        merged = functions.setdefault(key, {})
        for r in code:
            where = (r[0], r[1], r[2], r[3])
            merged[where] = merged.get(where, 0) + r[4]
    names = sorted({name for name, _ in functions})
    readable = dict(zip(names, (short_name(n) for n in demangle(names))))
    missed = []
    for (name, filename), regions in functions.items():
        unreached = sorted(where for where, count in regions.items() if count == 0)
        if unreached:
            first_line = min(where[0] for where in regions)
            missed.append((filename, first_line, readable[name], len(regions) - len(unreached), len(regions),
                           sorted({where[0] for where in unreached})))
    whole = sum(1 for regions in functions.values() if all(regions.values()))
    out = ["", f"{whole} of {len(functions)} functions (each template instance counted once) had every region "
           "reached. The others:", "",
           "| Function | Where | Regions reached | Lines of the regions not reached |", "|---|---|---|---|"]
    for filename, first_line, name, reached, total, unreached_lines in sorted(missed):
        shown = ", ".join(str(n) for n in unreached_lines[:12]) + (" ..." if len(unreached_lines) > 12 else "")
        out.append(f"| `{name}` | `{filename}:{first_line}` | {reached}/{total} | {shown} |")
    if not missed:
        out = ["", f"Every region of all {len(functions)} functions was reached."]
    return lines + out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--campaign", required=True)
    parser.add_argument("--minutes", type=int, required=True)
    parser.add_argument("--workers", type=int, required=True)
    parser.add_argument("--started", type=int, required=True)
    parser.add_argument("--command", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--target", action="append", required=True)
    args = parser.parse_args()
    root = os.getcwd()
    campaign = args.campaign

    rows, goal_lines, finding_lines = [], [], []
    for target in args.target:
        by_build = [(name, sorted(glob.glob(os.path.join(campaign, "logs", target, build, "fuzz-*.log"))))
                    for build, name in BUILDS]
        by_build = [(name, logs) for name, logs in by_build if logs]
        logs = [log for _, logs_of_build in by_build for log in logs_of_build]
        figures_of = {log: final_figures(log) for log in logs}
        figures = list(figures_of.values())
        executions = sum(f.get("number_of_executed_units", 0) for f in figures)
        # Each build that ran: its name, its workers and their executions.
        build_executions = [(name, len(build_logs),
                             sum(figures_of[log].get("number_of_executed_units", 0) for log in build_logs))
                            for name, build_logs in by_build]
        workers_text = f"{len(logs)} ({' + '.join(f'{n} {name}' for name, n, _ in build_executions)})"
        executions_text = (f"{count_text(executions)} ({' + '.join(count_text(e) for _, _, e in build_executions)})"
                           if len(build_executions) > 1 else count_text(executions))
        seconds = [s for s in (worker_seconds(log) for log in logs) if s]
        # What the workers added, and the seeds they started from.
        corpus = [p for folder in (os.path.join(campaign, "corpus", target), os.path.join("fuzz", "corpus", target),
                                   os.path.join(campaign, "seeds", target))
                  for p in glob.glob(os.path.join(folder, "*"))]
        sizes = [os.path.getsize(p) for p in corpus]
        found = findings_in(os.path.join(campaign, "findings", target))
        with open(os.path.join(campaign, "logs", target + ".status")) as f:
            status = f.read().strip()
        unfinished = sum(1 for f in figures if "number_of_executed_units" not in f)
        findings = sum(len(paths) for kind, paths in found.items() if kind != "slow-unit")
        rate = executions / (args.minutes * 60)
        peak = max((f.get("peak_rss_mb", 0) for f in figures), default=0)
        rows.append(f"| `{target}` | {workers_text} | {max(seconds) / 60 if seconds else 0:.1f} min | "
                    f"{executions_text} | {count_text(round(rate))} | {count_text(len(corpus))} | "
                    f"{size_text(sum(sizes))} | {size_text(max(sizes, default=0))} | {peak} MB | "
                    f"{findings if findings or status == '0' else 'status ' + status} |")
        if target != "call_parser":
            met = executions >= EXECUTION_GOAL and findings == 0 and status == "0"
            per_worker = "; ".join(f"{name} {count_text(round(e / n / (args.minutes * 60)))}"
                                   for name, n, e in build_executions)
            goal_lines.append(f"- `{target}`: {count_text(executions)} executions, {findings} "
                              f"finding{'' if findings == 1 else 's'}: {'met' if met else 'NOT met'}. "
                              f"A second, a worker: {per_worker}.")
        for kind, paths in sorted(found.items()):
            for path in paths:
                finding_lines.append(f"- `{target}`, {kind} (libFuzzer's name for the input's file; a target "
                                     f"aborts on a wrong answer too): `{os.path.relpath(path, root)}`")
        for log in logs:
            reported = what_a_worker_reported(log)
            if reported:
                finding_lines.append(f"  - `{os.path.relpath(log, root)}`: {reported}")
        if unfinished:
            finding_lines.append(f"- `{target}`: {unfinished} worker(s) ended without their final figures.")

    commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True, text=True).stdout.strip()
    dirty = subprocess.run(["git", "status", "--porcelain", "--untracked-files=no"], capture_output=True,
                           text=True).stdout.strip()
    with open("/proc/cpuinfo") as f:
        model = next((line.split(":", 1)[1].strip() for line in f if line.startswith("model name")), "unknown")
    flags = open("/proc/cpuinfo").read()
    finished = datetime.datetime.now(datetime.timezone.utc)
    total_minutes = (finished.timestamp() - args.started) / 60

    with open(os.path.join(campaign, "coverage", "textsearch.json")) as f:
        export = json.load(f)

    report = [
        "# Fuzzing report",
        "",
        "Written by `scripts/fuzz.sh --campaign` at the end of its run; do not edit by hand.",
        "",
        f"- Command: `{args.command}`",
        f"- Commit: `{commit}`{' with uncommitted changes' if dirty else ''}; finished "
        f"{finished.strftime('%Y-%m-%d %H:%M')} UTC, {total_minutes:.0f} minutes from the start of the build "
        "to this report.",
        f"- Machine: {os.cpu_count()} cores, {model}, AVX2 {'present' if ' avx2' in flags else 'absent'}; "
        f"{args.workers} workers, each target for {args.minutes} minutes.",
        "- Builds: ASan workers run `linux-fuzz` (AddressSanitizer and UndefinedBehaviorSanitizer); fast workers "
        "run `linux-fuzz-fast` (UndefinedBehaviorSanitizer only), whose strings still end "
        "against a guard page, so that a read past a string's end stops them too. What only AddressSanitizer "
        "sees (a read before a string, a work buffer overrun) rests on the ASan workers. A target's workers of "
        "both builds share one corpus.",
        "- Every worker: `-max_len=262144 -len_control=0 "
        "-entropic_scale_per_exec_time=1 -timeout=20 -rss_limit_mb=2048`; seeds from `fuzz/corpus/` and "
        "`fuzz/make_seeds.py`. Texts reach 16 MiB through the inputs' repeated and joined forms "
        "(`testing/fuzz_input.h`).",
        "",
        "## Executions",
        "",
        "| Target | Workers | Time | Executions (ASan + fast) | Per second | Corpus inputs (with the seeds) | Corpus size | Longest input "
        "| Peak RSS | Findings |",
        "|---|---|---|---|---|---|---|---|---|---|",
        *rows,
        "",
        f"Goal: each search target at least {count_text(EXECUTION_GOAL)} executions with no finding.",
        "",
        *goal_lines,
        "",
        "## Findings",
        "",
        *(finding_lines or ["None: no crash, sanitizer report, leak, timeout, out-of-memory or difference from "
                            "the model, and no input slower than 10 seconds."]),
        "",
        "## Texts reached",
        "",
        "The lengths of Source in the search calls of each final corpus (seeds included), each input run once.",
        "",
        *lengths_section([t for t in args.target if t != "call_parser"], campaign),
        "",
        "## Coverage of the plugin's code",
        "",
        "Source-based coverage (clang) of `textsearch/` and `host/`, from running every target's final corpus "
        "once under the `linux-fuzz-coverage` build, the search targets' profiles merged. A region is a span of "
        "code that runs as a whole; a branch counts each way a condition went. Each input of the search targets "
        "runs at SSE2 or at the processor's SIMD level, as its first byte says.",
        "",
        *coverage_sections(export, root),
        "",
        "Replay an input with `build/linux-fuzz/fuzz_TARGET FILE`.",
        "",
    ]
    with open(args.out, "w") as f:
        f.write("\n".join(report))


if __name__ == "__main__":
    sys.exit(main())

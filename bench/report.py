#!/usr/bin/env python3
"""Turns the suite's JSON into a Markdown report and a plot.

    report.py RESULTS.json REPORT.md PLOT.png [--setting TEXT]...

Every figure is the median over the rounds of one run (CPU time); every
ratio is one of two medians from that run. Speed ratios read "x faster than y"
when above 1. The plot is drawn by gnuplot.
"""

import json
import os
import re
import subprocess
import sys

SERIES = [1, 2, 3, 4, 6, 8, 12, 16, 32, 64, 256]
UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def median(values):
    values = sorted(values)
    middle = len(values) // 2
    return values[middle] if len(values) % 2 else (values[middle - 1] + values[middle]) / 2


def load(path):
    """(group, corpus, needle, implementation) -> (median seconds per search, bytes read).

    The median is over the runs of one name (one a round), or Google
    Benchmark's median aggregate where the run has one."""
    with open(path) as f:
        data = json.load(f)
    samples, aggregates, sizes = {}, {}, {}
    for b in data["benchmarks"]:
        key = tuple(part for part in b["run_name"].split("/") if ":" not in part)  # not "min_time:0.1"
        if len(key) != 4 or b.get("error_occurred"):
            continue
        seconds = b["cpu_time"] * UNIT[b["time_unit"]]
        sizes[key] = b.get("text_bytes", 0)
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                aggregates[key] = seconds
        else:
            samples.setdefault(key, []).append(seconds)
    runs = {key: (aggregates.get(key) or median(samples[key]), sizes[key]) for key in set(samples) | set(aggregates)}
    return data["context"], runs


class Results:
    def __init__(self, runs):
        self.runs = runs

    def time(self, group, corpus, needle, impl):
        run = self.runs.get((group, corpus, needle, impl))
        return run[0] if run else None

    def gbps(self, group, corpus, needle, impl):
        run = self.runs.get((group, corpus, needle, impl))
        return run[1] / run[0] / 1e9 if run and run[0] > 0 else None

    def speedup(self, group, corpus, needle, impl, base, base_group=None):
        """How many times faster impl is than base (base's time over impl's)."""
        a = self.time(group, corpus, needle, impl)
        b = self.time(base_group or group, corpus, needle, base)
        return b / a if a and b else None

    def needles(self, group, corpus):
        found = {k[2] for k in self.runs if k[0] == group and k[1] == corpus}
        return sorted(found, key=needle_order)


def needle_order(needle):
    kind, length = re.fullmatch(r"([a-z]*)(\d+)", needle).groups()
    return (["", "kana", "kanji", "ascii"].index(kind) if kind in ("", "kana", "kanji", "ascii") else 9, int(length))


def describe(needle):
    kind, length = re.fullmatch(r"([a-z]*)(\d+)", needle).groups()
    return f"{kind} {length}" if kind else length


def fmt(value, digits=2):
    return "–" if value is None else f"{value:.{digits}f}"


def ratio(value):
    return "–" if value is None else f"{value:.2f}×"


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines) + "\n"


# Goals ------------------------------------------------------------------------

def worst_of(checks):
    """checks: (ratio, where). The smallest ratio and where it was."""
    checks = [c for c in checks if c[0] is not None]
    return min(checks) if checks else (None, "not measured")


def goals(r):
    out = []

    def goal(text, threshold, checks, higher=True):
        value, where = worst_of(checks) if higher else max(
            (c for c in checks if c[0] is not None), default=(None, "not measured"))
        verdict = "–" if value is None else ("pass" if (value >= threshold if higher else value <= threshold) else "**FAIL**")
        out.append([text, ratio(value), where, verdict])

    goal("1. one byte: xsr_InStrB ≥ 0.8× memchr", 0.8,
         [(r.speedup("bytes", c, "1", "InStrB", "memchr"), c) for c in ("en", "ja")])
    series = [str(m) for m in SERIES if m >= 2]
    goal("2a. xsr_InStrB ≥ 1.0× the libstdc++ Horspool searcher, every length", 1.0,
         [(r.speedup("bytes", c, n, "InStrB", "bm_horspool"), f"{c} {n} B") for c in ("en", "ja") for n in series])
    goal("2b. xsr_InStrB ≥ 1.0× memmem from 8 bytes", 1.0,
         [(r.speedup("bytes", c, n, "InStrB", "memmem"), f"{c} {n} B") for c in ("en", "ja") for n in series
          if int(n) >= 8])
    goal("2c. xsr_InStrB ≥ 0.6× memmem from 2 to 6 bytes", 0.6,
         [(r.speedup("bytes", c, n, "InStrB", "memmem"), f"{c} {n} B") for c in ("en", "ja") for n in series
          if int(n) < 8])
    folded = [(c, n) for c in ("en", "ja") for n in r.needles("chars", c) if r.time("chars", c, n, "InStr_exact")]
    goal("3. case-blind scan (xsr_InStr, mode 0) ≥ 0.9× the exact scan (mode 2)", 0.9,
         [(r.speedup("chars", c, n, "InStr", "InStr_exact"), f"{c} {describe(n)}") for c, n in folded])
    kinds = [n for n in r.needles("chars", "ja") if not n[0].isdigit()]
    goal("4a. character search ≥ 0.5× the byte search (kana, kanji, ASCII letters)", 0.5,
         [(r.speedup("chars", "ja", n, "InStr", "InStrB", "bytes"), f"ja {describe(n)}") for n in kinds])
    goal("4b. character search ≥ 5× the iconv route (kana, kanji, ASCII letters)", 5.0,
         [(r.speedup("chars", "ja", n, "InStr", "iconv_u32find"), f"ja {describe(n)}") for n in kinds])
    for label, byte_methods in (("5a. 64-byte Source, byte methods", True),
                                ("5b. 64-byte Source, character methods (see Small inputs)", False)):
        goal(label + ": each ≤ 1.2× the straightforward time", 1.2,
             [(1 / s if s else None, f"{c} {describe(n)} xsr_{m}") for c, n, m in small_cases(r)
              if is_byte_method(m) == byte_methods for s in [r.speedup("small", c, n, m, "straight_" + m)]],
             higher=False)
    return table(["goal", "worst measured", "where", "verdict"], out)


def small_cases(r):
    """(corpus, needle, method) of the plugin's small-input benchmarks."""
    keys = {(k[1], k[2], k[3]) for k in r.runs if k[0] == "small" and k[1] != "host" and not k[3].startswith("straight_")}
    return sorted(keys, key=lambda k: (k[0], needle_order(k[1]), k[2]))


def is_byte_method(method):
    return method.endswith("B")


# Tables -----------------------------------------------------------------------

def byte_table(r, corpus):
    rows = []
    for n in r.needles("bytes", corpus):
        g = lambda impl: r.gbps("bytes", corpus, n, impl)
        s = lambda impl, base: r.speedup("bytes", corpus, n, impl, base)
        rows.append([describe(n), fmt(g("InStrB")), fmt(g("straight_InStrB")), fmt(g("memchr")), fmt(g("memmem")),
                     fmt(g("sv_find")), fmt(g("bm_horspool")), ratio(s("InStrB", "memchr")),
                     ratio(s("InStrB", "memmem")), ratio(s("InStrB", "bm_horspool")),
                     ratio(s("InStrB", "straight_InStrB")),
                     ratio(s("straight_InStrB", "memchr") if n == "1" else s("straight_InStrB", "memmem"))])
    return table(["needle bytes", "xsr_InStrB", "straightforward", "memchr", "memmem", "string_view::find",
                  "Horspool searcher", "ours ÷ memchr", "ours ÷ memmem", "ours ÷ Horspool searcher",
                  "ours ÷ straightforward", "straightforward ÷ memchr or memmem"], rows)


def char_table(r, corpus):
    rows = []
    for n in r.needles("chars", corpus):
        g = lambda impl, group="chars": r.gbps(group, corpus, n, impl)
        s = lambda impl, base, base_group=None: r.speedup("chars", corpus, n, impl, base, base_group)
        rows.append([describe(n), fmt(g("InStr")), fmt(g("InStr_exact")), ratio(s("InStr", "InStr_exact")),
                     fmt(g("InStrB", "bytes")), ratio(s("InStr", "InStrB", "bytes")), fmt(g("iconv_u32find")),
                     ratio(s("InStr", "iconv_u32find")), fmt(g("straight_InStr")), ratio(s("InStr", "straight_InStr")),
                     ratio(s("straight_InStr", "iconv_u32find")), fmt(g("strcasestr"))])
    return table(["needle bytes", "xsr_InStr", "xsr_InStr exact (type 2)", "case-blind ÷ exact",
                  "xsr_InStrB", "ours ÷ byte search", "iconv route", "ours ÷ iconv route", "straightforward",
                  "ours ÷ straightforward", "straightforward ÷ iconv route", "strcasestr"], rows)


def worst_table(r):
    rows = []
    for n in r.needles("worst", "a"):
        g = lambda impl: r.gbps("worst", "a", n, impl)
        s = lambda impl: r.speedup("worst", "a", n, impl, "memmem")
        rows.append([n, fmt(g("InStrB"), 3), fmt(g("straight_InStrB"), 3), fmt(g("bm_horspool"), 3), fmt(g("memmem"), 3),
                     fmt(g("sv_find"), 3), ratio(s("InStrB")), ratio(s("straight_InStrB")), ratio(s("bm_horspool"))])
    return table(["m", "xsr_InStrB", "straightforward", "Horspool searcher", "memmem", "string_view::find",
                  "ours ÷ memmem", "straightforward ÷ memmem", "Horspool searcher ÷ memmem"], rows)


def small_table(r):
    rows = []
    for corpus, n, method in small_cases(r):
        ours = r.time("small", corpus, n, method)
        straight = r.time("small", corpus, n, "straight_" + method)
        rows.append([corpus, describe(n), "xsr_" + method.replace("_exact", " (type 2)"),
                     fmt(ours and ours * 1e9, 0), fmt(straight and straight * 1e9, 0),
                     ratio(ours / straight if ours and straight else None)])
    note = ("\nThe Source is the corpus's first whole characters padded to 64 bytes, the needle at its end; "
            "xsr_StartInStr and xsr_StartInStrB start at 9. Both sides are called the same way, through "
            "method records, with the same host strings.\n")
    services = r.time("small", "host", "services", "lock_unlock")
    straight = [r.time("small", c, n, "straight_" + m) for c, n, m in small_cases(r) if not is_byte_method(m)]
    straight = [t for t in straight if t]
    if services and straight:
        note += (f"\nEvery character search locks and unlocks Source and find through the host, on both sides. In "
                 f"the stand-in host, which records each call, the four calls alone take {services * 1e9:.0f} ns "
                 f"(median), {services / median(straight):.0%} of the straightforward 64-byte character search's "
                 f"median time, a shared cost that pulls the character methods' ratios towards 1.\n")
    return table(["corpus", "needle", "method", "ours (ns)", "straightforward (ns)", "ours ÷ straightforward (time)"],
                 rows) + note


# Machine ----------------------------------------------------------------------

def command(*args):
    try:
        return subprocess.run(args, capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return ""


def machine(context):
    lscpu = dict(re.findall(r"^([^:\n]+):\s*(.*)$", command("lscpu"), re.M))
    facts = [("CPU", lscpu.get("Model name", "?")), ("CPUs (nproc)", command("nproc").strip()),
             ("threads per core", lscpu.get("Thread(s) per core", "?")),
             ("caches", ", ".join(f"{k} {lscpu[k]}" for k in ("L1d cache", "L2 cache", "L3 cache") if k in lscpu)),
             ("hypervisor", lscpu.get("Hypervisor vendor", "none")),
             ("compiler", command("g++", "--version").split("\n")[0] + ", -m32, Release (-O3)"),
             ("C library", command("ldd", "--version").split("\n")[0]),
             ("kernel", command("uname", "-sr").strip()),
             ("load average at the start", ", ".join(f"{x:.2f}" for x in context.get("load_avg", []))),
             ("run", context.get("date", "?"))]
    return table(["", ""], [[k, v] for k, v in facts])


# Plot -------------------------------------------------------------------------

def plot(r, png, workdir):
    size = r.runs.get(("bytes", "en", "1", "memchr"), (0, 0))[1] / 2 ** 20
    panels = [("Byte search, English", "bytes", "en",
               [("InStrB", "xsr\\_InStrB"), ("straight_InStrB", "straightforward"), ("memmem", "memmem"),
                ("sv_find", "string\\_view::find"), ("bm_horspool", "Horspool searcher"), ("memchr", "memchr")]),
              ("Byte search, Japanese (CP932)", "bytes", "ja",
               [("InStrB", "xsr\\_InStrB"), ("straight_InStrB", "straightforward"), ("memmem", "memmem"),
                ("sv_find", "string\\_view::find"), ("bm_horspool", "Horspool searcher"), ("memchr", "memchr")]),
              ("Character search, English (case-blind)", "chars", "en",
               [("InStr", "xsr\\_InStr"), ("InStr_exact", "xsr\\_InStr exact"), ("straight_InStr", "straightforward"),
                ("strcasestr", "strcasestr"), ("iconv_u32find", "iconv route")]),
              ("Character search, Japanese (CP932)", "chars", "ja",
               [("InStr", "xsr\\_InStr"), ("straight_InStr", "straightforward"), ("iconv_u32find", "iconv route"),
                ("bytes:InStrB", "xsr\\_InStrB (byte search)")])]
    kinds = [(f"{kind}:{method}", f"{label} {kind}") for method, label in (("InStr", "xsr\\_InStr"),
             ("bytes:InStrB", "xsr\\_InStrB")) for kind in ("kana", "kanji", "ascii")]
    script = ["set terminal pngcairo size 1500,1500 font 'sans,10'", f"set output '{png}'",
              "set multiplot layout 3,2", "set logscale x 2", "set logscale y", "set grid",
              f"set xlabel 'needle bytes (its only occurrence ends a text of {size:.0f} MiB)'",
              "set ylabel 'GB/s (median)'", "set key outside right top", "set datafile missing '?'"]

    def panel(title, name, lengths, lines, value):
        data = os.path.join(workdir, f"plot-{name}.dat")
        with open(data, "w") as f:
            for m in lengths:
                values = [value(impl, m) for impl, _ in lines]
                f.write(f"{m} " + " ".join("?" if v is None else f"{v:.4f}" for v in values) + "\n")
        script.extend([f"set title '{title}'", f"set xrange [{lengths[0] * 0.8}:{lengths[-1] * 1.25}]"])
        plots = [f"'{data}' using 1:{i + 2} with linespoints title '{label}'" for i, (_, label) in enumerate(lines)]
        script.append("plot " + ", ".join(plots))

    def gbps(group, corpus, kind=""):
        def value(impl, m):
            impl_kind, _, impl = impl.rpartition(":") if ":" in impl else ("", "", impl)
            parts = impl_kind.split(":") if impl_kind else []
            impl_group = "bytes" if "bytes" in parts else group
            needle_kind = next((p for p in parts if p != "bytes"), kind)
            return r.gbps(impl_group, corpus, f"{needle_kind}{m}", impl)
        return value

    for title, group, corpus, lines in panels:
        panel(title, f"{group}-{corpus}", SERIES, lines, gbps(group, corpus))
    panel("Character search, Japanese, by kind of needle", "chars-ja-kinds", [2, 4, 8, 16], kinds, gbps("chars", "ja"))
    script.append("unset multiplot")
    subprocess.run(["gnuplot"], input="\n".join(script), text=True, check=True)


# Report -----------------------------------------------------------------------

def main():
    args = sys.argv[1:]
    settings = []
    while "--setting" in args:
        i = args.index("--setting")
        settings.append(args[i + 1])
        del args[i:i + 2]
    if len(args) != 3:
        sys.exit(__doc__)
    results_path, md_path, png_path = args
    context, runs = load(results_path)
    r = Results(runs)
    os.makedirs(os.path.dirname(os.path.abspath(md_path)), exist_ok=True)
    plot(r, png_path, os.path.dirname(os.path.abspath(results_path)))
    parts = [
        "# Benchmarks\n",
        "Produced by `scripts/bench.sh` (see below); do not edit by hand.\n",
        "Every figure is the median over the rounds of one run (CPU time): each round runs every benchmark of "
        "a needle once, so that what is compared is measured side by side. Every ratio divides two medians "
        "from that same run, and reads \"so many times faster\" (above 1) or slower (below 1). GB/s are 10^9 bytes "
        "of Source a second. The texts are about 64 MiB and the needle occurs only at their very end, so every "
        "search is a full scan.\n",
        "## How to run\n",
        "```\nscripts/bench.sh                 # the full run: writes docs/benchmarks.md and docs/benchmarks.png\n"
        "BENCH_QUICK=1 scripts/bench.sh   # a quick try on small corpora: writes build/bench/benchmarks.{md,png}\n```\n",
        "It builds the `linux` preset (32-bit, Release), makes the corpora with `bench/make_corpus.py` (once per "
        "size and set of installed packages), runs `build/linux/textsearch_bench` and writes the raw results to "
        "`build/bench/results.json`. The methods are called as the host calls them: `textsearch.so` is loaded "
        "through `REALPluginMain` by the stand-in host, and each method through its registered record, with "
        "guard-paged host string records. The peers and the straightforward implementation "
        "(`bench/straightforward.cpp`) run in the same binary and the same run.\n",
        "## Machine and settings\n", machine(context),
        "".join(f"- {s}\n" for s in settings) + "\n",
        "## Goals\n", goals(r),
        "\nEach row gives the worst ratio over the needles it covers. 1: memchr's time over xsr_InStrB's, both "
        "corpora. 2: the needle series of both corpora. 3: xsr_InStr in match mode 0 (case-blind) against the "
        "same search in mode 2 (exact), for every needle holding a one-byte letter. 4: the Japanese kana, kanji "
        "and ASCII-letter needles, xsr_InStr against xsr_InStrB and the iconv route on the same text and needle. "
        "5: each method's time over the straightforward implementation's on a 64-byte Source.\n",
        "\n![GB/s by needle length](benchmarks.png)\n",
        "## Byte search (xsr_InStrB), GB/s\n",
        "### English\n", byte_table(r, "en"),
        "### Japanese (CP932)\n", byte_table(r, "ja"),
        "## Character search (xsr_InStr), GB/s\n",
        "Match mode 0: case-blind when the needle holds a one-byte ASCII letter, exact otherwise; \"exact\" is the "
        "same search after `xsr_InStrCheckType(2)`. The iconv route decodes Source and needle to UTF-32 with "
        "iconv (decoding timed, output buffers reused) and finds with `std::u32string_view::find`; it matches "
        "exactly. strcasestr runs over a NUL-terminated copy.\n",
        "### English (every needle holds letters: case-blind)\n", char_table(r, "en"),
        "### Japanese (CP932)\n", char_table(r, "ja"),
        "## The bad-character rule's worst case, GB/s\n",
        "Text of 'a' repeated, pattern 'b' then m − 1 'a'.\n", worst_table(r),
        "## Small inputs: a 64-byte Source\n", small_table(r),
    ]
    with open(md_path, "w") as f:
        f.write("\n".join(parts))


if __name__ == "__main__":
    main()

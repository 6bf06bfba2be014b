#!/usr/bin/env python3
"""Turns the suite's JSON into a Markdown report and a plot.

    report.py RESULTS_DIR REPORT.md PLOT.png --needles NEEDLES.tsv [--setting TEXT]...

RESULTS_DIR holds linux/*.json (textsearch.so) and wine/*.json (textsearch.dll
under Wine), as scripts/bench.sh writes them. Every figure is the median over
the rounds of one run (wall-clock time); every ratio is one of two medians
from that run. Speed ratios read "x times as fast as y": above 1 is faster.
A goal over many needles is judged by its worst needle; the median over the
needles is given beside it. The plot is drawn by gnuplot.
"""

import glob
import json
import os
import re
import subprocess
import sys

SERIES = [1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 64, 128, 256]
FAMILIES = ["a_first", "a_last", "ab_first", "ab_last", "sjis_last", "sjis_mid"]
FAMILY_TEXT = {
    "a_first": "text 'a'…, pattern 'b' + 'a'×(m−1)",
    "a_last": "text 'a'…, pattern 'a'×(m−1) + 'b'",
    "ab_first": "text 'abab'…, pattern 'c' + 'abab'…",
    "ab_last": "text 'abab'…, pattern 'abab'… + 'c'",
    "sjis_last": "text of the character 83 81, pattern 81 83 … 81 9F: agrees for m − 1 bytes at every odd offset",
    "sjis_mid": "text of the character 83 81, pattern 81 83 …: found as bytes at every odd offset, always "
                "mid-character; the character search only (its memmem: sjis_last's)",
}
SMALL_METHODS = ["InStrB", "StartInStrB", "InStr", "StartInStr", "InStr_exact"]
UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
CORPUS = {"en": "English", "ja": "Japanese (CP932)"}


def median(values):
    values = sorted(values)
    middle = len(values) // 2
    return values[middle] if len(values) % 2 else (values[middle - 1] + values[middle]) / 2


def load(results_dir):
    """(platform, group, corpus, needle, impl) -> (median seconds, bytes read), and the first context."""
    samples, sizes, context = {}, {}, {}
    for platform in ("linux", "wine"):
        for path in sorted(glob.glob(os.path.join(results_dir, platform, "*.json"))):
            with open(path) as f:
                data = json.load(f)
            context.setdefault(platform, data["context"])
            for b in data["benchmarks"]:
                parts = [p for p in b["run_name"].split("/") if ":" not in p and p != "real_time"]
                if len(parts) != 4 or b.get("error_occurred") or b.get("run_type") == "aggregate":
                    continue
                key = (platform, *parts)
                samples.setdefault(key, []).append(b["real_time"] * UNIT[b["time_unit"]])
                sizes[key] = b.get("text_bytes", 0)
    return {key: (median(times), sizes[key]) for key, times in samples.items()}, context


class Results:
    def __init__(self, runs, needles):
        self.runs, self.needle_bytes = runs, needles

    def time(self, group, corpus, needle, impl, platform="linux"):
        run = self.runs.get((platform, group, corpus, needle, impl))
        return run[0] if run else None

    def gbps(self, group, corpus, needle, impl, platform="linux"):
        run = self.runs.get((platform, group, corpus, needle, impl))
        return run[1] / run[0] / 1e9 if run and run[0] > 0 else None

    def speedup(self, a, b):
        """a and b are (group, corpus, needle, impl[, platform]): how many times as fast a is as b."""
        ta, tb = self.time(*a), self.time(*b)
        return tb / ta if ta and tb else None

    def needles(self, group, corpus, length=None, platform="linux"):
        found = {k[3] for k in self.runs if k[0] == platform and k[1] == group and k[2] == corpus}
        if length is not None:
            found = {n for n in found if needle_length(n) == length}
        return sorted(found, key=needle_order)

    def show(self, corpus, needle):
        """The needle's text, short, for a table."""
        data = self.needle_bytes.get((corpus, needle))
        if data is None:
            return needle
        text = data.decode("cp932", "replace") if corpus == "ja" else data.decode("ascii", "replace")
        text = text.replace("\\", "\\\\").replace("\n", "\\n").replace("|", "\\|").replace("`", "'")
        return f"{needle} `{text[:20] + '…' if len(text) > 20 else text}`"


def needle_length(needle):
    return int(needle.split(".")[0])


def needle_order(needle):
    return tuple(int(x) for x in needle.split("."))


def read_needles(path):
    needles = {}
    if path and os.path.exists(path):
        for line in open(path):
            corpus, _, label, hexed = line.rstrip("\n").split("\t")
            needles[(corpus, label)] = bytes.fromhex(hexed)
    return needles


def fmt(value, digits=2):
    return "–" if value is None else f"{value:.{digits}f}"


def ratio(value):
    return "–" if value is None else f"{value:.2f}×"


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines) + "\n"


# Goals ------------------------------------------------------------------------

class Check:
    """Ratios over many cases: the worst (lowest, or highest for times) and the median."""

    def __init__(self, cases, lower_is_better=False):
        self.cases = [(v, where) for v, where in cases if v is not None]
        self.lower_is_better = lower_is_better

    def worst(self):
        if not self.cases:
            return None, "not measured"
        return (max if self.lower_is_better else min)(self.cases)

    def median(self):
        return median([v for v, _ in self.cases]) if self.cases else None


def byte_cases(r, base, lengths, platform="linux"):
    return [(r.speedup(("text", c, n, "InStrB", platform), ("text", c, n, base)), r.show(c, n))
            for c in ("en", "ja") for m in lengths for n in r.needles("text", c, m)]


def char_cases(r, base, lengths=SERIES, corpora=("en", "ja")):
    cases = []
    for c in corpora:
        for m in lengths:
            for n in r.needles("text", c, m):
                if base == "iconv_u32find":
                    iconv = [r.time("text", c, x, base) for x in r.needles("text", c, m)]
                    iconv = [t for t in iconv if t]
                    t = r.time("text", c, n, "InStr")
                    cases.append((median(iconv) / t if iconv and t else None, r.show(c, n)))
                else:
                    cases.append((r.speedup(("text", c, n, "InStr"), ("text", c, n, base)), r.show(c, n)))
    return cases


def folded_cases(r, platform="linux"):
    return [(r.speedup(("text", c, n, "InStr", platform), ("text", c, n, "InStr_exact", platform)), r.show(c, n))
            for c in ("en", "ja") for n in r.needles("text", c) if r.time("text", c, n, "InStr_exact", platform)]


def adversarial_cases(r, platform="linux"):
    cases = []
    for family in FAMILIES:
        for m in r.needles("adv", family, platform=platform):
            memmem = ("adv", "sjis_last" if family == "sjis_mid" else family, m, "memmem")
            for impl in ("InStrB", "InStr"):
                cases.append((r.speedup(("adv", family, m, impl, platform), memmem), f"{family} m={m} xsr_{impl}"))
    return cases


def small_cases(r, platform="linux"):
    """Our time over the straightforward one's, each small benchmark."""
    cases = []
    for c in ("en", "ja"):
        for n in r.needles("small", c, platform=platform):
            for method in SMALL_METHODS:
                s = r.speedup(("small", c, n, method, platform), ("small", c, n, "straight_" + method, platform))
                cases.append((1 / s if s else None, f"{platform} {r.show(c, n)} xsr_{method}"))
    return cases


def wine_cases(r, impls=("InStrB", "InStr", "InStr_exact"), groups=("text", "adv", "small")):
    """The DLL's speed under Wine over the .so's, each benchmark of ours."""
    cases = []
    for (platform, group, corpus, needle, impl), _ in r.runs.items():
        if platform == "linux" and group in groups and impl in impls:
            s = r.speedup((group, corpus, needle, impl, "wine"), (group, corpus, needle, impl, "linux"))
            where = r.show(corpus, needle) if group != "adv" else f"{corpus} m={needle}"
            cases.append((s, f"{group} {corpus} {where} xsr_{impl}"))
    return cases


def goals(r):
    rows = []

    def goal(text, threshold, check, at_least=True):
        value, where = check.worst()
        verdict = "–" if value is None else (
            "met" if (value >= threshold if at_least else value <= threshold) else "**not met**")
        rows.append([text, ratio(value), where, ratio(check.median()), str(len(check.cases)), verdict])

    lengths = [m for m in SERIES if m >= 2]
    goal("1a. one byte: xsr_InStrB ≥ 0.9× glibc memchr", 0.9, Check(byte_cases(r, "memchr", [1])))
    goal("1b. one byte: the DLL under Wine ≥ 0.9× the .so", 0.9,
         Check([(s, w) for s, w in wine_cases(r, ("InStrB",), ("text",)) if " 1." in w]))
    goal("2a. xsr_InStrB ≥ 1.0× memmem, 2–256 bytes", 1.0, Check(byte_cases(r, "memmem", lengths)))
    goal("2b. xsr_InStrB ≥ 1.0× the libstdc++ Horspool searcher, 2–256 bytes", 1.0,
         Check(byte_cases(r, "bm_horspool", lengths)))
    medians = Check(byte_cases(r, "memmem", lengths)).median()
    rows.append(["2c. xsr_InStrB median ≥ 1.5× memmem, 2–256 bytes", ratio(medians), "median over the needles",
                 ratio(medians), str(len(Check(byte_cases(r, "memmem", lengths)).cases)),
                 "–" if medians is None else ("met" if medians >= 1.5 else "**not met**")])
    goal("3. case-blind xsr_InStr ≥ 0.9× the exact one (match mode 2)", 0.9, Check(folded_cases(r)))
    goal("4a. xsr_InStr ≥ 0.5× xsr_InStrB on the same needle", 0.5, Check(char_cases(r, "InStrB")))
    goal("4b. xsr_InStr ≥ 15× the iconv route", 15.0, Check(char_cases(r, "iconv_u32find")))
    goal("5. adversarial families, m ≤ 4096: ≥ 0.5× memmem", 0.5, Check(adversarial_cases(r)))
    goal("6. 64-byte Sources: every method ≤ 1.0× the straightforward time (Linux and Wine)", 1.0,
         Check(small_cases(r) + small_cases(r, "wine"), lower_is_better=True), at_least=False)
    goal("7. the DLL under Wine ≥ 0.9× the .so, every benchmark of ours", 0.9, Check(wine_cases(r)))
    return table(["goal", "worst", "where", "median", "cases", "verdict"], rows)


# Tables -----------------------------------------------------------------------

def worst_median(cases):
    check = Check(cases)
    value, where = check.worst()
    return ratio(value), ratio(check.median()), where


def median_gbps(r, corpus, m, impl, platform="linux"):
    values = [r.gbps("text", corpus, n, impl, platform) for n in r.needles("text", corpus, m)]
    values = [v for v in values if v is not None]
    return median(values) if values else None


def byte_table(r, corpus):
    rows = []
    for m in SERIES:
        needles = r.needles("text", corpus, m)
        if not needles:
            continue
        g = lambda impl, platform="linux": fmt(median_gbps(r, corpus, m, impl, platform))
        cases = lambda base: [(r.speedup(("text", corpus, n, "InStrB"), ("text", corpus, n, base)), r.show(corpus, n))
                              for n in needles]
        base = "memchr" if m == 1 else "memmem"
        w_mem, m_mem, where = worst_median(cases(base))
        w_hor, m_hor, _ = worst_median(cases("bm_horspool"))
        rows.append([str(m), str(len(needles)), g("InStrB"), g("InStrB", "wine"), g(base), g("bm_horspool"),
                     w_mem, m_mem, where, w_hor, m_hor])
    return table(["bytes", "needles", "xsr_InStrB .so", "xsr_InStrB DLL", "memchr (1) / memmem", "Horspool searcher",
                  "÷ memchr/memmem worst", "median", "worst needle", "÷ Horspool worst", "median"], rows)


def char_table(r, corpus):
    rows = []
    for m in SERIES:
        needles = r.needles("text", corpus, m)
        if not needles:
            continue
        g = lambda impl, platform="linux": fmt(median_gbps(r, corpus, m, impl, platform))
        w_b, m_b, where = worst_median(char_cases(r, "InStrB", [m], [corpus]))
        folded = [(s, w) for s, w in folded_cases(r) if w.startswith(f"{m}.") and w in
                  {r.show(corpus, n) for n in needles}]
        w_f, m_f, _ = worst_median(folded)
        w_i, _, _ = worst_median(char_cases(r, "iconv_u32find", [m], [corpus]))
        rows.append([str(m), g("InStr"), g("InStr", "wine"), g("InStr_exact"), w_b, m_b, where, w_f, m_f,
                     g("iconv_u32find"), w_i])
    return table(["bytes", "xsr_InStr .so", "xsr_InStr DLL", "exact (mode 2)", "÷ xsr_InStrB worst", "median",
                  "worst needle", "case-blind ÷ exact worst", "median", "iconv route", "÷ iconv worst"], rows)


def adversarial_table(r):
    rows = []
    for family in FAMILIES:
        for m in r.needles("adv", family):
            g = lambda impl, platform="linux", fam=family: fmt(r.gbps("adv", fam, m, impl, platform), 3)
            memmem_family = "sjis_last" if family == "sjis_mid" else family
            s = lambda impl: ratio(r.speedup(("adv", family, m, impl), ("adv", memmem_family, m, "memmem")))
            rows.append([family, m, g("InStrB"), g("InStrB", "wine"), g("InStr"), g("InStr", "wine"),
                         fmt(r.gbps("adv", memmem_family, m, "memmem"), 3), s("InStrB"), s("InStr")])
    legend = "".join(f"- {f}: {FAMILY_TEXT[f]}\n" for f in FAMILIES)
    return legend + "\n" + table(["family", "m", "xsr_InStrB .so", "DLL", "xsr_InStr .so", "DLL", "memmem",
                                  "xsr_InStrB ÷ memmem", "xsr_InStr ÷ memmem"], rows)


def small_table(r):
    rows = []
    for c in ("en", "ja"):
        lengths = sorted({needle_length(n) for n in r.needles("small", c)})
        for m in lengths:
            needles = r.needles("small", c, m)
            for method in SMALL_METHODS:
                cells = [c, str(m), "xsr_" + method.replace("_exact", " (mode 2)")]
                for platform in ("linux", "wine"):
                    ours = [r.time("small", c, n, method, platform) for n in needles]
                    straight = [r.time("small", c, n, "straight_" + method, platform) for n in needles]
                    pairs = [(o, s) for o, s in zip(ours, straight) if o and s]
                    cells += [fmt(median([o for o, _ in pairs]) * 1e9, 0) if pairs else "–",
                              fmt(median([s for _, s in pairs]) * 1e9, 0) if pairs else "–",
                              ratio(max(o / s for o, s in pairs)) if pairs else "–"]
                rows.append(cells)
    note = ("\nThe Source is the corpus's first whole characters padded to 64 bytes, the needle at its end; "
            "xsr_StartInStr and xsr_StartInStrB start at 9. Both sides are called the same way, through "
            "method records, with the same host strings; ns are medians over the needles, the ratio is the "
            "worst needle's.\n")
    services = {p: r.time("small", "host", "services", "lock_unlock", p) for p in ("linux", "wine")}
    if services["linux"]:
        note += ("\nEvery character search locks and unlocks Source and find through the host, on both sides. In "
                 "the stand-in host, which records each call, those four calls alone take "
                 f"{services['linux'] * 1e9:.0f} ns on Linux and "
                 f"{fmt(services['wine'] and services['wine'] * 1e9, 0)} ns under Wine (its C runtime's heap "
                 "serves the record), a shared cost that pulls the character methods' ratios towards 1 and "
                 "the DLL's times on small Sources up.\n")
    return table(["corpus", "bytes", "method", ".so ns", "straightforward ns", "÷ worst", "DLL ns",
                  "straightforward ns", "÷ worst"], rows) + note


def wine_table(r):
    rows = []
    for label, groups, impls in (("byte search, English and Japanese", ("text",), ("InStrB",)),
                                 ("character search (both modes)", ("text",), ("InStr", "InStr_exact")),
                                 ("adversarial families", ("adv",), ("InStrB", "InStr")),
                                 ("64-byte Sources, every method", ("small",), tuple(SMALL_METHODS)),
                                 ("control: the libstdc++ Horspool searcher (the same code on both)", ("text",),
                                  ("bm_horspool",))):
        check = Check(wine_cases(r, impls, groups))
        value, where = check.worst()
        best = max((v for v, _ in check.cases), default=None)
        rows.append([label, str(len(check.cases)), ratio(value), where, ratio(check.median()), ratio(best)])
    return table(["benchmarks", "cases", "worst DLL ÷ .so", "where", "median", "best"], rows)


# Machine ----------------------------------------------------------------------

def command(*args):
    try:
        return subprocess.run(args, capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return ""


def machine(context):
    lscpu = dict(re.findall(r"^([^:\n]+):\s*(.*)$", command("lscpu"), re.M))
    linux = context.get("linux", {})
    facts = [("CPU", lscpu.get("Model name", "?")), ("CPUs (nproc)", command("nproc").strip()),
             ("threads per core", lscpu.get("Thread(s) per core", "?")),
             ("caches", ", ".join(f"{k} {lscpu[k]}" for k in ("L1d cache", "L2 cache", "L3 cache") if k in lscpu)),
             ("hypervisor", lscpu.get("Hypervisor vendor", "none") + "; the machine is shared with other work "
                                                                     "and noisy"),
             ("compilers", command("g++", "--version").split("\n")[0] + ", -m32; " +
              command("i686-w64-mingw32-g++-posix", "--version").split("\n")[0] + "; Release (-O3)"),
             ("C library (Linux)", command("ldd", "--version").split("\n")[0]),
             ("Wine", command("wine", "--version").strip() or "?"),
             ("kernel", command("uname", "-sr").strip()),
             ("load average at the start", ", ".join(f"{x:.2f}" for x in linux.get("load_avg", []))),
             ("run", linux.get("date", "?"))]
    return table(["", ""], [[k, v] for k, v in facts])


# Plot -------------------------------------------------------------------------

def plot(r, png, workdir):
    script = ["set terminal pngcairo size 1500,1500 font 'sans,10'", f"set output '{png}'",
              "set multiplot layout 3,2", "set logscale x 2", "set logscale y", "set grid",
              "set ylabel 'GB/s'", "set key outside right top", "set datafile missing '?'"]

    def panel(title, name, xs, xlabel, lines):
        """lines: (label, style, value(x) or None)."""
        data = os.path.join(workdir, f"plot-{name}.dat")
        with open(data, "w") as f:
            for x in xs:
                values = [value(x) for _, _, value in lines]
                f.write(f"{x} " + " ".join("?" if v is None else f"{v:.4f}" for v in values) + "\n")
        script.extend([f"set title '{title}'", f"set xlabel '{xlabel}'",
                       f"set xrange [{xs[0] * 0.8}:{xs[-1] * 1.25}]"])
        plots = [f"'{data}' using 1:{i + 2} with {style} title '{label}'" for i, (label, style, _) in enumerate(lines)]
        script.append("plot " + ", ".join(plots))

    def worst_gbps(corpus, m, impl, platform="linux"):
        values = [r.gbps("text", corpus, n, impl, platform) for n in r.needles("text", corpus, m)]
        values = [v for v in values if v is not None]
        return min(values) if values else None

    count = max((len(r.needles("text", c, m)) for c in ("en", "ja") for m in SERIES), default=0)
    xlabel = f"needle bytes ({count} needles cut at random each; the only occurrence ends the text)"
    for corpus in ("en", "ja"):
        med = lambda impl, platform="linux", c=corpus: (lambda m: median_gbps(r, c, m, impl, platform))
        low = lambda impl, platform="linux", c=corpus: (lambda m: worst_gbps(c, m, impl, platform))
        panel(f"Byte search, {CORPUS[corpus]}: median (lines) and worst needle (points)", f"bytes-{corpus}", SERIES,
              xlabel, [("xsr\\_InStrB .so", "linespoints lc 1 pt 7", med("InStrB")),
                       ("xsr\\_InStrB DLL (Wine)", "linespoints lc 2 pt 6", med("InStrB", "wine")),
                       ("memmem (memchr at 1)", "linespoints lc 3 pt 5",
                        lambda m, c=corpus: median_gbps(r, c, m, "memchr" if m == 1 else "memmem")),
                       ("Horspool searcher", "linespoints lc 4 pt 9", med("bm_horspool")),
                       ("xsr\\_InStrB .so, worst", "points lc 1 pt 1", low("InStrB")),
                       ("memmem, worst", "points lc 3 pt 1",
                        lambda m, c=corpus: worst_gbps(c, m, "memchr" if m == 1 else "memmem"))])
    for corpus in ("en", "ja"):
        med = lambda impl, platform="linux", c=corpus: (lambda m: median_gbps(r, c, m, impl, platform))
        panel(f"Character search, {CORPUS[corpus]}: median (lines) and worst needle (points)", f"chars-{corpus}",
              SERIES, xlabel, [("xsr\\_InStr .so", "linespoints lc 1 pt 7", med("InStr")),
                               ("xsr\\_InStr DLL (Wine)", "linespoints lc 2 pt 6", med("InStr", "wine")),
                               ("xsr\\_InStrB .so", "linespoints lc 3 pt 5", med("InStrB")),
                               ("iconv route", "linespoints lc 4 pt 9", med("iconv_u32find")),
                               ("xsr\\_InStr .so, worst", "points lc 1 pt 1",
                                lambda m, c=corpus: worst_gbps(c, m, "InStr"))])
    ms = sorted({int(n) for f in FAMILIES for n in r.needles("adv", f)}) or [2, 4096]
    lines = []
    for i, family in enumerate(FAMILIES):
        impl = "InStr" if family == "sjis_mid" else "InStrB"
        shown = family.replace("_", "\\_")
        lines.append((f"xsr\\_{impl} {shown}", f"linespoints lc {i + 1} pt 7",
                      lambda m, f=family, im=impl: r.gbps("adv", f, str(m), im)))
        if family != "sjis_mid":
            lines.append((f"memmem {shown}", f"lines lc {i + 1} dt 2",
                          lambda m, f=family: r.gbps("adv", f, str(m), "memmem")))
    panel("Adversarial families (.so)", "adversarial", ms, "pattern bytes m", lines)
    ratios = []
    for corpus in ("en", "ja"):
        for impl in ("InStrB", "InStr"):
            def value(m, c=corpus, im=impl):
                cases = [r.speedup(("text", c, n, im, "wine"), ("text", c, n, im)) for n in r.needles("text", c, m)]
                cases = [v for v in cases if v]
                return median(cases) if cases else None
            ratios.append((f"xsr\\_{impl} {corpus}", "linespoints", value))
    script.append("unset logscale y")
    script.append("set ylabel 'DLL ÷ .so speed (median over needles)'")
    panel("The DLL under Wine against the .so", "wine", SERIES, xlabel, ratios)
    script.append("unset multiplot")
    subprocess.run(["gnuplot"], input="\n".join(script), text=True, check=True)


# Report -----------------------------------------------------------------------

INTRO = """\
Produced by `scripts/bench.sh` (see below); do not edit by hand.

Every figure is the median over the rounds of one run (wall-clock time, one
thread): each round runs every benchmark of a needle once, so that what is
compared is measured side by side. Every ratio divides two medians from that
same run and reads "so many times as fast" (above 1 faster, below 1 slower).
GB/s are 10^9 bytes of Source a second. Each needle's only occurrence is at the
very end of its text, so every search is a full scan. A goal over many needles
is judged by its worst needle; the median over the needles stands beside it.

## How to run

```
scripts/bench.sh                 # the full run: writes docs/benchmarks.md and docs/benchmarks.png
BENCH_QUICK=1 scripts/bench.sh   # a quick try on small corpora: writes build/bench/benchmarks.{md,png}
```

It builds the `linux` and `windows` presets (32-bit, Release), makes the
corpora with `bench/make_corpus.py` (once per size and set of installed
packages) and runs the same suite twice: `build/linux/textsearch_bench`
measures `textsearch.so`, and `build/windows/textsearch_bench.exe`, run under
Wine, measures `textsearch.dll`, the deliverable. Both load the plugin through
`REALPluginMain` with the stand-in host and call each method through its
registered record, with guard-paged host string records. The suite is cut into
parts (one corpus and needle length, one adversarial family, the small
Sources); each part runs on Linux and under Wine one right after the other,
which goes first alternating. glibc's peers (memchr, memmem, the iconv route)
run in the Linux suite only: a Windows runtime's are other code. The libstdc++
Horspool searcher, compiled into both, runs in both and serves as a control
of what Wine itself costs.

## Needles

For each corpus and each length of 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 64, 128
and 256 bytes, needles are cut at random places of the corpus's text (a
generator seeded by the corpus's name, so every run has the same ones);
Japanese ones begin and end at character boundaries. They may hold spaces and
line ends. Before a needle's benchmarks the suite changes one byte of every
other occurrence of it in the text, exact or up to ASCII case (a letter into
another letter of its case, a byte of a two-byte character into one that keeps
it a CP932 character, never into a byte of the needle), then appends the
needle; a needle that could meet a copy of its own head across the line end
before it is cut again (make_corpus.py). So the needle occurs only at the very
end, and the text keeps its characters where they were.
"""

GOAL_NOTES = """
1: each one-byte needle of both corpora, memchr's time over xsr_InStrB's;
1b the same needles, the DLL under Wine against the .so. 2: every needle of 2
to 256 bytes of both corpora. 3: xsr_InStr in match mode 0 (case-blind when the
needle holds a one-byte letter) against the same search in mode 2 (exact),
every needle holding a one-byte letter. 4: xsr_InStr (mode 0, as a user calls
it) against xsr_InStrB on the same text and needle, every needle of both
corpora; against the iconv route, the median of the route's time for the
needles of that length (it hardly depends on the needle). 5: every family and
m, xsr_InStrB and xsr_InStr against memmem on the same text and pattern
(sjis_mid: see the family's note). 6: each method's time over the
straightforward implementation's on a 64-byte Source, each needle, on Linux
and under Wine (the highest is the worst). 7: every benchmark of xsr_InStrB
and xsr_InStr above (needles, adversarial families, small Sources), the DLL's
speed under Wine over the .so's.
"""


def main():
    args = sys.argv[1:]
    settings, needles_path = [], None
    while "--setting" in args:
        i = args.index("--setting")
        settings.append(args[i + 1])
        del args[i:i + 2]
    if "--needles" in args:
        i = args.index("--needles")
        needles_path = args[i + 1]
        del args[i:i + 2]
    if len(args) != 3:
        sys.exit(__doc__)
    results_dir, md_path, png_path = args
    runs, context = load(results_dir)
    if not runs:
        sys.exit(f"report: no results in {results_dir}")
    r = Results(runs, read_needles(needles_path))
    os.makedirs(os.path.dirname(os.path.abspath(md_path)), exist_ok=True)
    plot(r, png_path, os.path.abspath(results_dir))
    parts = [
        "# Benchmarks\n", INTRO,
        "## Machine and settings\n", machine(context),
        "".join(f"- {s}\n" for s in settings) + "\n",
        "## Goals\n", goals(r), GOAL_NOTES,
        f"\n![GB/s by needle length]({os.path.basename(png_path)})\n",
        "## The DLL under Wine against the .so\n",
        "Speed of each benchmark of `textsearch.dll` under Wine over the same benchmark of `textsearch.so`.\n",
        wine_table(r),
        "## Byte search (xsr_InStrB), GB/s\n",
        "GB/s are medians over the needles of a length; ratios are xsr_InStrB's speed over the peer's, the worst "
        "needle's and the median.\n",
        "### English\n", byte_table(r, "en"),
        "### Japanese (CP932)\n", byte_table(r, "ja"),
        "## Character search (xsr_InStr), GB/s\n",
        "Match mode 0: case-blind when the needle holds a one-byte ASCII letter, exact otherwise; \"exact\" is the "
        "same search after `xsr_InStrCheckType(2)`. The iconv route decodes Source and needle to UTF-32 with "
        "iconv (decoding timed, output buffers reused) and finds with `std::u32string_view::find`; it matches "
        "exactly, and runs on the first needle of each length.\n",
        "### English\n", char_table(r, "en"),
        "### Japanese (CP932)\n", char_table(r, "ja"),
        "## Adversarial families, GB/s\n", adversarial_table(r),
        "## Small inputs: a 64-byte Source\n", small_table(r),
    ]
    with open(md_path, "w") as f:
        f.write("\n".join(parts))


if __name__ == "__main__":
    main()

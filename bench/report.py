#!/usr/bin/env python3
"""Turns the suite's JSON into a Markdown report, a plot, the figures the
guides quote, and those figures written into the guides.

    report.py RESULTS_DIR REPORT.md PLOT.png --needles NEEDLES.tsv [--cache-kib N]
              [--guides GUIDE.md GUIDE.ja.md] [--setting TEXT]...
    report.py --check-guides FIGURES.json GUIDE.md GUIDE.ja.md
    report.py --have-blocks GUIDE...

RESULTS_DIR holds linux/*.json (textsearch.so) and wine/*.json (textsearch.dll
under Wine), as scripts/bench.sh writes them, and linux_sse2/ and wine_sse2/
for the plugin held to SSE2. Every figure is the median over the rounds of one
run (wall-clock time); every ratio between two benchmarks of one build is the
median of the rounds' ratios, and between the two builds one of two medians
from that run. Speed
ratios read "x times as fast as y": above 1 is faster. A goal over many cases
is judged by its worst case, or by the median where it says so.

Beside REPORT.md go the figures the guides quote, REPORT.json. With --guides,
each guide's block between the speed-figures markers is written from them:
in Japanese for a file whose name ends in .ja.md, in English otherwise.
--check-guides says whether the guides' blocks are what FIGURES.json gives
(status 1 and the guides that differ when they are not). --have-blocks
says whether each guide has the block to write (scripts/bench.sh asks before
it runs the suite).
"""

import glob
import json
import math
import os
import re
import subprocess
import sys
import textwrap

SERIES = [1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 64, 128, 256]
PLATFORMS = ("linux", "wine", "linux_sse2", "wine_sse2")
LEVEL_TEXT = {"linux": "default (AVX2)", "linux_sse2": "held to SSE2"}
PLATFORM_TEXT = {"linux": ".so", "wine": "DLL under Wine", "linux_sse2": ".so held to SSE2",
                 "wine_sse2": "DLL held to SSE2"}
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
WORST = ["chain4096", "chain8192", "chain300", "chain_chars", "handon", "dense_8140", "dense_verified", "unit100_8192",
         "letters16_1024", "letters16_8192", "copies8"]
WORST_TEXT = {
    "chain4096": "`4C` × 8 MiB, find `FE` × 4094 + `58 4C` (m = 4096)",
    "chain8192": "`4C` × 8 MiB, find `FE` × 8190 + `58 4C` (m = 8192)",
    "chain300": "`4C` × 600,000, find 298 random bytes other than `L` and `l` + `58 4C` (m = 300)",
    "chain_chars": "`22` × 8 MiB, find `FE` × 4094 + `21 22` (m = 4096)",
    "handon": "(`a` × 19 + `c`) × 100, then random bytes to 16 MiB, find `a` × 20",
    "dense_8140": "(`81 40`) × 8 Mi, find `40 81`: as bytes at every odd offset, inside the characters",
    "dense_verified": "(`58 83 41`) repeated to 16 MiB, find `78 83 61` (case-blind: `X`, `x` are one letter)",
    "unit100_8192": "a unit of 100 random letters a-p repeated to 16 MiB, find the text's first 8191 bytes + `!` "
                    "(m = 8192)",
    "letters16_1024": "16 MiB of random letters a-p, find 1024 others (m = 1024)",
    "letters16_8192": "16 MiB of random letters a-p, find 8192 others (m = 8192)",
    "copies8": "back-to-back copies of `searched` to 16 MiB, each with one byte changed (bit 0 flipped) at an "
               "offset drawn from a window of three that moves every 4 KiB, find `searched`",
}
DENSE = ["8341/4183", "889F/9F88", "8341/41", "8341/41834183"]
SMALL_METHODS = ["InStrB", "StartInStrB", "InStr", "StartInStr", "InStr_exact"]
METHOD_TEXT = {"InStrB": "xsr_InStrB", "StartInStrB": "xsr_StartInStrB (Start 2)", "InStr": "xsr_InStr",
               "StartInStr": "xsr_StartInStr (Start 2)", "InStr_exact": "xsr_InStr, mode 2",
               "StartInStr_exact": "xsr_StartInStr (Start 2), mode 2"}
PEERS = {"memchr_text", "memchr", "memmem", "bm_horspool", "iconv_u32find", "lock_unlock"}
UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
CORPUS = {"en": "English", "ja": "Japanese (CP932)"}
MARK_START = "<!-- speed figures: written by scripts/bench.sh from the benchmark report -->"
MARK_END = "<!-- end of speed figures -->"


def median(values):
    values = sorted(values)
    middle = len(values) // 2
    return values[middle] if len(values) % 2 else (values[middle - 1] + values[middle]) / 2


def ours(impl):
    return impl not in PEERS and not impl.startswith(("straight_", "plain_"))


def load(results_dir):
    """(platform, group, corpus, needle, impl) -> (median seconds, bytes read, each round's seconds in the
    order of the rounds); each platform's context; and (group, corpus, needle) -> the matches a loop over
    them counted."""
    samples, sizes, context, matches = {}, {}, {}, {}
    for platform in PLATFORMS:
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
                if "matches" in b:
                    matches[tuple(parts[:3])] = int(b["matches"])
    return {key: (median(times), sizes[key], times) for key, times in samples.items()}, context, matches


def order_key(name):
    return tuple((0, int(x), "") if x.isdigit() else (1, 0, x) for x in name.split("."))


class Results:
    def __init__(self, runs, needles, matches=None):
        self.runs, self.needle_bytes, self.matches = runs, needles, matches or {}

    def run(self, group, corpus, needle, impl, platform="linux"):
        """(median seconds, bytes read, each round's seconds), or None."""
        return self.runs.get((platform, group, corpus, needle, impl))

    def time(self, *benchmark):
        run = self.run(*benchmark)
        return run[0] if run else None

    def size(self, *benchmark):
        run = self.run(*benchmark)
        return run[1] if run else None

    def gbps(self, *benchmark):
        run = self.run(*benchmark)
        return run[1] / run[0] / 1e9 if run and run[0] > 0 else None

    def speedup(self, a, b):
        """a and b are (group, corpus, needle, impl[, platform]): how many times as fast a is as b. Two
        benchmarks of one build ran side by side in every round: the median of the rounds' own ratios, so
        that a burst of load on the machine, which falls on both of a round, is not taken for a difference
        between them. The DLL and the .so ran in two processes, one after the other: their medians."""
        ra, rb = self.run(*a), self.run(*b)
        if not ra or not rb or ra[0] <= 0 or rb[0] <= 0:
            return None
        same_build = (a[4:] or ("linux",)) == (b[4:] or ("linux",))
        if same_build and len(ra[2]) == len(rb[2]) and all(t > 0 for t in ra[2]):
            return median([tb / ta for ta, tb in zip(ra[2], rb[2])])
        return rb[0] / ra[0]

    def corpora(self, group, platform="linux"):
        return sorted({k[2] for k in self.runs if k[0] == platform and k[1] == group}, key=order_key)

    def needles(self, group, corpus, length=None, platform="linux"):
        found = {k[3] for k in self.runs if k[0] == platform and k[1] == group and k[2] == corpus}
        if length is not None:
            found = {n for n in found if needle_length(n) == length}
        return sorted(found, key=order_key)

    def impls(self, group, corpus, needle, platform="linux"):
        """What ran on that text: the methods in METHOD_TEXT's order, then the rest by name."""
        found = {k[4] for k in self.runs if k[:4] == (platform, group, corpus, needle)}
        known = [m for m in METHOD_TEXT if m in found]
        return known + sorted(found - set(known))

    def show(self, corpus, needle):
        """The needle's text, short, for a table."""
        data = self.needle_bytes.get((corpus, needle))
        if data is None:
            return needle
        text = data.decode("cp932", "replace") if corpus == "ja" else data.decode("ascii", "replace")
        text = text.replace("\\", "\\\\").replace("\n", "\\n").replace("|", "\\|").replace("`", "'")
        return f"{needle} `{text[:20] + '…' if len(text) > 20 else text}`"

    def second_byte(self, corpus, needle):
        """A one-byte needle that stands as the second byte of characters: its byte search scans for a byte
        the text lacks."""
        return self.time("text", corpus, needle, "InStrB_absent") is not None


def needle_length(needle):
    return int(needle.split(".")[0])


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
    return "–" if value is None else f"{value:.2f}×" if value >= 0.1 else f"{value:.2g}×"


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines) + "\n"


def show_dense(name):
    unit, pattern = name.split("/")
    spaced = lambda h: " ".join(h[i:i + 2] for i in range(0, len(h), 2))
    return f"`{spaced(unit)}` repeated, find `{spaced(pattern)}`"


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


def text_needles(r, corpora=("en", "ja"), lengths=None, second_byte=False):
    """(corpus, needle) of the large texts; the second-byte needles only when asked."""
    return [(c, n) for c in corpora for n in r.needles("text", c)
            if (lengths is None or needle_length(n) in lengths) and (second_byte or not r.second_byte(c, n))]


def byte_cases(r, base, lengths, platform="linux"):
    return [(r.speedup(("text", c, n, "InStrB", platform), ("text", c, n, base)), r.show(c, n))
            for c, n in text_needles(r, lengths=lengths)]


def char_cases(r, corpora=("en", "ja"), lengths=None, second_byte=True):
    """xsr_InStr in both modes over xsr_InStrB on the same needle and text; for a second-byte needle, over the
    byte search's full scan of the same text."""
    cases = []
    for c, n in text_needles(r, corpora, lengths, second_byte):
        base = "InStrB_absent" if r.second_byte(c, n) else "InStrB"
        for impl in ("InStr", "InStr_exact"):
            where = r.show(c, n) + (", mode 2" if impl == "InStr_exact" else "")
            cases.append((r.speedup(("text", c, n, impl), ("text", c, n, base)), where))
    return cases


def iconv_cases(r, corpus, length):
    needles = r.needles("text", corpus, length)
    iconv = [t for t in (r.time("text", corpus, x, "iconv_u32find") for x in needles) if t]
    cases = []
    for n in needles:
        t = r.time("text", corpus, n, "InStr")
        cases.append((median(iconv) / t if iconv and t else None, r.show(corpus, n)))
    return cases


def folded_cases(r, base="InStr_folded", corpora=("en", "ja")):
    """Case-blind xsr_InStr over the exact search of the folded needle in the folded text, or (base
    InStr_exact) over the exact search of the same needle in the same text."""
    return [(r.speedup(("text", c, n, "InStr"), ("text", c, n, base)), r.show(c, n))
            for c, n in text_needles(r, corpora) if r.time("text", c, n, base)]


def dense_cases(r, platform="linux"):
    return [(r.speedup(("dense", *name.split("/"), impl, platform), ("dense", *name.split("/"), "memchr_text")),
             f"{show_dense(name)}, {METHOD_TEXT[impl]}")
            for name in DENSE for impl in ("InStr", "InStr_exact")]


def adversarial_cases(r, platform="linux", largest=4096):
    cases = []
    for family in FAMILIES:
        for m in r.needles("adv", family, platform=platform):
            if int(m) > largest:
                continue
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


def plain_cases(r, platform="linux"):
    """Our time over the plain loop's, each byte method on each small Source."""
    cases = []
    for c in ("en", "ja"):
        for n in r.needles("small", c, platform=platform):
            for method in ("InStrB", "StartInStrB"):
                s = r.speedup(("small", c, n, method, platform), ("small", c, n, "plain_" + method, platform))
                cases.append((1 / s if s else None, f"{platform} {r.show(c, n)} xsr_{method}"))
    return cases


def describe(r, group, corpus, needle):
    if group in ("text", "cache", "small"):
        return f"{group} {corpus} {r.show(corpus, needle)}"
    if group == "adv":
        return f"adv {corpus} m={needle}"
    return f"{group} {corpus}/{needle}"


def wine_cases(r, groups=None, impls=None, linux="linux", wine="wine"):
    """The DLL's time under Wine over the .so's, each benchmark of ours (or of impls)."""
    cases = []
    for (platform, group, corpus, needle, impl), _ in r.runs.items():
        if platform != linux or (groups and group not in groups):
            continue
        if (impls and impl not in impls) or (not impls and not ours(impl)):
            continue
        s = r.speedup((group, corpus, needle, impl, linux), (group, corpus, needle, impl, wine))
        cases.append((s, f"{describe(r, group, corpus, needle)} {impl}"))
    return cases


def worst_ratio(r, family, impl, platform):
    """Time per byte of the call over the hostile text over the same over random bytes."""
    hostile = ("worst", family, "hostile", impl, platform)
    random = ("worst", family, "random", impl, platform)
    th, tr, nh, nr = r.time(*hostile), r.time(*random), r.size(*hostile), r.size(*random)
    return th / nh / (tr / nr) if th and tr and nh and nr else None


def worst_memchr_ratio(r, family, impl, platform):
    """The call's speed over the hostile text over memchr's reading the same text."""
    return r.speedup(("worst", family, "hostile", impl, platform), ("worst", family, "hostile", "memchr_text", platform))


def worst_cases(r, platforms=PLATFORMS, ratio_of=worst_ratio):
    """ratio_of each worst case, every method of ours on each platform."""
    cases = []
    for platform in platforms:
        for family in WORST:
            for impl in r.impls("worst", family, "hostile", platform):
                if ours(impl):
                    cases.append((ratio_of(r, family, impl, platform),
                                  f"{family} {METHOD_TEXT.get(impl, impl)}, {PLATFORM_TEXT[platform]}"))
    return cases


def goals(r):
    rows = []

    def goal(text, threshold, check, judge="worst"):
        value, where = check.worst()
        if judge == "median":
            value, where = check.median(), "median over the cases"
        if value is None:
            verdict = "not measured"
        else:
            met = value <= threshold if check.lower_is_better else value >= threshold
            verdict = "met" if met else "**not met**"
        rows.append([text, ratio(value), where, ratio(check.worst()[0]), ratio(check.median()),
                     str(len(check.cases)), verdict])

    lengths = [m for m in SERIES if m >= 2]
    chars = Check(char_cases(r))
    goal("1a. xsr_InStr (modes 0 and 2) ≥ 0.75× xsr_InStrB, same needle and text, second-byte needles "
         "included", 0.75, chars)
    goal("1b. the same, median ≥ 0.85×", 0.85, chars, "median")
    goal("2. dense texts: xsr_InStr ≥ 0.5× memchr over the same text, both modes", 0.5, Check(dense_cases(r)))
    folded = Check(folded_cases(r))
    goal("3a. case-blind xsr_InStr ≥ 0.85× the exact search of the folded needle in a folded copy", 0.85, folded)
    goal("3b. the same, median ≥ 0.9×", 0.9, folded, "median")
    goal("3c. case-blind xsr_InStr ≥ 0.9× the exact search (mode 2) of the same needle, median", 0.9,
         Check(folded_cases(r, "InStr_exact")), "median")
    goal("4a. xsr_InStrB ≥ 1.0× memmem, 2–256 bytes, random and periodic needles", 1.0,
         Check(byte_cases(r, "memmem", lengths)))
    goal("4b. xsr_InStrB ≥ 1.0× the libstdc++ Horspool searcher, 2–256 bytes", 1.0,
         Check(byte_cases(r, "bm_horspool", lengths)))
    goal("5a. one byte: xsr_InStrB ≥ 0.9× memchr", 0.9, Check(byte_cases(r, "memchr", [1])))
    goal("5b. adversarial families, m ≤ 4096: xsr_InStrB and xsr_InStr ≥ 0.5× memmem", 0.5,
         Check(adversarial_cases(r)))
    goal("5c. the DLL under Wine within 10% of the .so: its time ≤ 1.10× the .so's, every benchmark of ours", 1.10,
         Check(wine_cases(r), lower_is_better=True))
    goal("5d. 64-byte Sources: every method's time ≤ 1.0× the straightforward implementation's (Linux and Wine)",
         1.0, Check(small_cases(r) + small_cases(r, "wine"), lower_is_better=True))
    goal("5e. 64-byte Sources: xsr_InStrB and xsr_StartInStrB ≤ 1.0× a plain loop (Linux and Wine)", 1.0,
         Check(plain_cases(r) + plain_cases(r, "wine"), lower_is_better=True))
    goal("6. worst cases: time per byte ≤ 20× the same call over random text of the same size and pattern "
         "length, every method, both modes, both builds, both vector levels", 20.0,
         Check(worst_cases(r), lower_is_better=True))
    goal("7. worst cases: every one ≥ 0.1× memchr over the same text, every method, both modes, both builds, both "
         "vector levels", 0.1, Check(worst_cases(r, ratio_of=worst_memchr_ratio)))
    goal("8a. character search at its count's speed: xsr_InStr (modes 0 and 2) ≥ 0.9× the walk to the same needle, "
         "both corpora, both vector levels (.so)", 0.9, Check(walk_cases(r)))
    goal("8b. the walk over Japanese text ≥ 0.65× memchr over the same text (.so)", 0.65,
         Check(walk_memchr_cases(r)))
    return table(["goal", "figure", "where", "worst", "median", "cases", "verdict"], rows)


GOAL_NOTES = """
Each goal's figure is its worst case unless the goal says median. 1: every
needle of both corpora, xsr_InStr in match mode 0 (case-blind when the needle
holds a one-byte letter) and, for those needles, mode 2, against xsr_InStrB
on the same needle and text; for the needles `a`, `A`, `@` and `[`, which
stand as the second byte of double-byte characters all over the Japanese
text, the byte search would stop at the first of them, so it scans the same
text for a byte that text lacks. 2: the four dense texts, each character
search's GB/s over glibc memchr's over the same text. 3: every needle with a
one-byte letter; a and b against the exact search of the upper-cased needle
in an upper-cased copy of the text (the same candidates, no folding), c
against the exact search. 4: every needle of 2 to 256 bytes of both corpora,
random and periodic. 5a: the one-byte needles cut at random. 5b: every
family and m up to 4096 (m = 8192 is in the table). 5c: every benchmark of
the plugin's methods in the report, the DLL's time under Wine over the .so's.
5d: each method on a 64-byte Source against the straightforward
implementation, each needle, on Linux and under Wine. 5e: the same Sources,
xsr_InStrB and xsr_StartInStrB against a plain forward loop over the bytes
(each start compared byte by byte), called the same way. 6: every worst case,
every method measured on it, on each build and vector level that ran it. 7:
the same cases, each method's speed over memchr's reading the same text: the
ratio to random text misleads where the random text is itself fast to skip.
8a: every needle with a walk (the first of each length), xsr_InStr in each
mode that ran over xsr_StartInStr from the needle's own character, which
counts every character before it; the .so at its default level and held to
SSE2. 8b: the same walks over Japanese text, over memchr reading that text.
"""


# Tables -----------------------------------------------------------------------

def worst_median(cases):
    check = Check(cases)
    value, where = check.worst()
    return ratio(value), ratio(check.median()), where


def median_of(values):
    values = [v for v in values if v is not None]
    return median(values) if values else None


def median_gbps(r, corpus, m, impl, platform="linux", group="text"):
    needles = [n for n in r.needles(group, corpus, m) if group != "text" or not r.second_byte(corpus, n)]
    return median_of(r.gbps(group, corpus, n, impl, platform) for n in needles)


def byte_table(r, corpus):
    rows = []
    for m in SERIES:
        needles = [n for _, n in text_needles(r, (corpus,), [m])]
        if not needles:
            continue
        g = lambda impl, platform="linux": fmt(median_gbps(r, corpus, m, impl, platform))
        cases = lambda base: [(r.speedup(("text", corpus, n, "InStrB"), ("text", corpus, n, base)), r.show(corpus, n))
                              for n in needles]
        base = "memchr" if m == 1 else "memmem"
        w_mem, m_mem, where = worst_median(cases(base))
        w_hor, m_hor, _ = worst_median(cases("bm_horspool"))
        rows.append([str(m), str(len(needles)), g("InStrB"), g("InStrB", "wine"), g("memchr_text"), g(base),
                     g("bm_horspool"), w_mem, m_mem, where, w_hor, m_hor])
    return table(["bytes", "needles", "xsr_InStrB .so", "DLL", "memchr, reading", "memchr (1) / memmem",
                  "Horspool searcher", "÷ memchr/memmem worst", "median", "worst needle", "÷ Horspool worst",
                  "median"], rows)


def char_table(r, corpus):
    rows = []
    for m in SERIES:
        if not text_needles(r, (corpus,), [m]):
            continue
        g = lambda impl, platform="linux": fmt(median_gbps(r, corpus, m, impl, platform))
        w_b, m_b, where = worst_median(char_cases(r, (corpus,), [m], second_byte=False))
        w_f, m_f, _ = worst_median([c for c in folded_cases(r, corpora=(corpus,)) if c[1].startswith(f"{m}.")])
        w_e, m_e, _ = worst_median([c for c in folded_cases(r, "InStr_exact", (corpus,)) if c[1].startswith(f"{m}.")])
        w_i, _, _ = worst_median(iconv_cases(r, corpus, m))
        rows.append([str(m), g("InStr"), g("InStr", "wine"), g("InStr_exact"), g("memchr_text"), w_b, m_b, where,
                     w_f, m_f, m_e, g("iconv_u32find"), w_i])
    return table(["bytes", "xsr_InStr .so", "DLL", "mode 2", "memchr, reading", "÷ xsr_InStrB worst", "median",
                  "worst needle", "case-blind ÷ folded worst", "median", "case-blind ÷ mode 2 median",
                  "iconv route", "÷ iconv worst"], rows)


def second_byte_table(r):
    rows = []
    for c, n in text_needles(r, second_byte=True):
        if not r.second_byte(c, n):
            continue
        g = lambda impl, platform="linux": fmt(r.gbps("text", c, n, impl, platform))
        s = lambda impl: ratio(r.speedup(("text", c, n, impl), ("text", c, n, "InStrB_absent")))
        rows.append([r.show(c, n), g("InStr"), g("InStr", "wine"), g("InStr_exact"), g("InStr_exact", "wine"),
                     g("InStrB_absent"), g("memchr_text"), s("InStr"), s("InStr_exact")])
    return table(["needle", "xsr_InStr .so", "DLL", "mode 2 .so", "DLL", "xsr_InStrB, full scan", "memchr, reading",
                  "xsr_InStr ÷ xsr_InStrB", "mode 2 ÷ xsr_InStrB"], rows)


def walk_needles(r, corpus, platform="linux"):
    return [n for n in r.needles("text", corpus, platform=platform) if r.time("text", corpus, n, "StartInStr_walk", platform)]


def walk_cases(r, platforms=("linux", "linux_sse2")):
    """xsr_InStr in both modes over the walk to the same needle, every needle with a walk, at each level."""
    cases = []
    for platform in platforms:
        for c in ("en", "ja"):
            for n in walk_needles(r, c, platform):
                for impl in ("InStr", "InStr_exact"):
                    if r.time("text", c, n, impl, platform):
                        where = f"{r.show(c, n)}{', mode 2' if impl == 'InStr_exact' else ''}, {PLATFORM_TEXT[platform]}"
                        cases.append((r.speedup(("text", c, n, impl, platform), ("text", c, n, "StartInStr_walk", platform)),
                                      where))
    return cases


def walk_memchr_cases(r, corpus="ja", platform="linux"):
    """The walk's speed over memchr's reading the same text."""
    return [(r.speedup(("text", corpus, n, "StartInStr_walk", platform), ("text", corpus, n, "memchr_text")),
             r.show(corpus, n)) for n in walk_needles(r, corpus, platform)]


def walk_table(r):
    """xsr_StartInStr from the needle's own character: the walk there, which counts every character before the
    match, beside xsr_InStr and xsr_InStrB on the same needles, at each vector level."""
    rows = []
    for c in ("en", "ja"):
        for platform, wine in (("linux", "wine"), ("linux_sse2", "wine_sse2")):
            needles = walk_needles(r, c, platform)
            if not needles:
                continue
            g = lambda impl, p=platform: fmt(median_of(r.gbps("text", c, n, impl, p) for n in needles))
            over = lambda a, b: Check([(r.speedup(("text", c, n, a, platform), ("text", c, n, b, platform)), n)
                                       for n in needles])
            walk_b, char_w = over("StartInStr_walk", "InStrB"), over("InStr", "StartInStr_walk")
            rows.append([CORPUS[c], LEVEL_TEXT[platform], str(len(needles)), g("StartInStr_walk"),
                         g("StartInStr_walk", wine), g("InStr"), g("InStrB"), g("memchr_text", "linux"),
                         ratio(Check(walk_memchr_cases(r, c, platform)).median()), ratio(walk_b.median()),
                         ratio(walk_b.worst()[0]), ratio(char_w.median()), ratio(char_w.worst()[0])])
    return table(["corpus", "level", "needles", "walk .so", "DLL", "xsr_InStr", "xsr_InStrB", "memchr, reading",
                  "walk ÷ memchr, median", "walk ÷ xsr_InStrB, median", "worst", "xsr_InStr ÷ walk, median",
                  "worst"], rows)


def cache_table(r):
    rows = []
    for c in r.corpora("cache"):
        for m in sorted({needle_length(n) for n in r.needles("cache", c)}):
            cg = lambda impl, platform="linux": fmt(median_gbps(r, c, m, impl, platform, "cache"))
            lg = lambda impl: fmt(median_gbps(r, c, m, impl))
            size = median_of(r.size("cache", c, n, "InStrB") for n in r.needles("cache", c, m))
            rows.append([c, str(m), fmt(size and size / 1024, 0), cg("InStrB"), cg("InStrB", "wine"), cg("InStr"),
                         cg("InStr", "wine"), cg("memchr_text"), lg("InStrB"), lg("InStr"), lg("memchr_text")])
    return table(["corpus", "bytes", "text KiB", "xsr_InStrB .so", "DLL", "xsr_InStr .so", "DLL", "memchr, reading",
                  "large text: xsr_InStrB .so", "xsr_InStr .so", "memchr"], rows)


def dense_table(r):
    rows = []
    for name in DENSE:
        unit, pattern = name.split("/")
        for impl in ("InStr", "InStr_exact"):
            g = lambda platform, i=impl: fmt(r.gbps("dense", unit, pattern, i, platform), 3)
            memchr = r.gbps("dense", unit, pattern, "memchr_text")
            rows.append([show_dense(name), METHOD_TEXT[impl], g("linux"), g("wine"), g("linux_sse2"), fmt(memchr),
                         ratio(r.speedup(("dense", unit, pattern, impl), ("dense", unit, pattern, "memchr_text")))])
    return table(["text", "method", ".so GB/s", "DLL", ".so held to SSE2", "memchr, reading", ".so ÷ memchr"], rows)


def worst_table(r):
    rows = []
    for family in WORST:
        for impl in r.impls("worst", family, "hostile"):
            if not ours(impl):
                continue
            g = lambda kind: fmt(r.gbps("worst", family, kind, impl), 3)
            rows.append([family, METHOD_TEXT.get(impl, impl), g("hostile"), g("random"),
                         fmt(r.gbps("worst", family, "hostile", "memchr_text")),
                         *[ratio(worst_ratio(r, family, impl, p)) for p in PLATFORMS],
                         *[ratio(worst_memchr_ratio(r, family, impl, p)) for p in PLATFORMS]])
    legend = "".join(f"- {f}: {WORST_TEXT[f]}\n" for f in WORST)
    return legend + "\n" + table(["family", "method", "hostile .so GB/s", "random .so GB/s", "memchr, reading",
                                  *[f"÷ random, {PLATFORM_TEXT[p]}" for p in PLATFORMS],
                                  *[f"× memchr, {PLATFORM_TEXT[p]}" for p in PLATFORMS]], rows)


def adversarial_table(r):
    rows = []
    for family in FAMILIES:
        for m in r.needles("adv", family):
            g = lambda impl, platform="linux", fam=family: fmt(r.gbps("adv", fam, m, impl, platform), 3)
            memmem_family = "sjis_last" if family == "sjis_mid" else family
            s = lambda impl: ratio(r.speedup(("adv", family, m, impl), ("adv", memmem_family, m, "memmem")))
            rows.append([family, m, g("InStrB"), g("InStrB", "wine"), g("InStr"), g("InStr", "wine"),
                         fmt(r.gbps("adv", memmem_family, m, "memmem"), 3), fmt(r.gbps("adv", family, m, "memchr_text")),
                         s("InStrB"), s("InStr")])
    legend = "".join(f"- {f}: {FAMILY_TEXT[f]}\n" for f in FAMILIES)
    return legend + "\n" + table(["family", "m", "xsr_InStrB .so", "DLL", "xsr_InStr .so", "DLL", "memmem",
                                  "memchr, reading", "xsr_InStrB ÷ memmem", "xsr_InStr ÷ memmem"], rows)


def loop_table(r):
    rows = []
    for size in r.needles("loop", "ja"):
        char, byte = (r.time("loop", "ja", size, m) for m in ("StartInStr", "StartInStrB"))
        for method in ("StartInStr", "StartInStrB"):
            t = lambda platform: seconds(r.time("loop", "ja", size, method, platform))
            rows.append([size, "xsr_" + method, t("linux"), t("wine")])
        rows.append([size, "xsr_StartInStr ÷ xsr_StartInStrB", ratio(char / byte if char and byte else None), ""])
        rows.append([size, "memchr, reading the text once", seconds(r.time("loop", "ja", size, "memchr_text")), "–"])
    return table(["text", "loop", ".so", "DLL"], rows)


def seconds(value):
    if value is None:
        return "–"
    return f"{value:.2f} s" if value >= 1 else f"{value * 1e3:.2f} ms" if value >= 1e-3 else f"{value * 1e6:.1f} µs"


def small_table(r):
    rows = []
    for c in ("en", "ja"):
        lengths = sorted({needle_length(n) for n in r.needles("small", c)})
        for m in lengths:
            needles = r.needles("small", c, m)
            memchr = median_of(r.time("small", c, n, "memchr_text") for n in needles)
            for method in SMALL_METHODS:
                cells = [c, str(m), "xsr_" + method.replace("_exact", " (mode 2)")]
                for platform in ("linux", "wine"):
                    ours_ = [r.time("small", c, n, method, platform) for n in needles]
                    straight = [r.time("small", c, n, "straight_" + method, platform) for n in needles]
                    pairs = [(o, s) for o, s in zip(ours_, straight) if o and s]
                    cells += [fmt(median([o for o, _ in pairs]) * 1e9, 0) if pairs else "–",
                              fmt(median([s for _, s in pairs]) * 1e9, 0) if pairs else "–",
                              ratio(max(o / s for o, s in pairs)) if pairs else "–"]
                rows.append(cells + [fmt(memchr and memchr * 1e9, 0)])
    note = ("\nThe Source is the corpus's first whole characters padded to 64 bytes, the needle at its end; "
            "xsr_StartInStr and xsr_StartInStrB start at 9. Both sides are called the same way, through "
            "method records, with the same host strings; ns are medians over the needles, the ratio is the "
            "worst needle's; memchr reads the same 64 bytes.\n")
    services = {p: r.time("small", "host", "services", "lock_unlock", p) for p in ("linux", "wine")}
    if services["linux"]:
        note += ("\nEvery character search locks and unlocks Source and find through the host, on both sides. In "
                 "the stand-in host, which keeps no record during the benchmarks but checks that the locks "
                 "are undone in order, those four calls alone take "
                 f"{services['linux'] * 1e9:.0f} ns on Linux and "
                 f"{fmt(services['wine'] and services['wine'] * 1e9, 0)} ns under Wine, a shared cost that "
                 "pulls the character methods' ratios towards 1 and the DLL's times on small Sources up.\n")
    return table(["corpus", "bytes", "method", ".so ns", "straightforward ns", "÷ worst", "DLL ns",
                  "straightforward ns", "÷ worst", "memchr ns"], rows) + note


def wine_table(r):
    rows = []
    for label, groups, impls in (("byte search, needles cut at random", ("text",), ("InStrB",)),
                                 ("character search, both modes", ("text",), ("InStr", "InStr_exact")),
                                 ("texts in cache", ("cache",), None),
                                 ("adversarial families", ("adv",), None),
                                 ("worst cases", ("worst",), None),
                                 ("dense texts", ("dense",), None),
                                 ("loops over matches", ("loop",), None),
                                 ("64-byte Sources, every method", ("small",), None),
                                 ("control: the libstdc++ Horspool searcher (the same code on both)", ("text",),
                                  ("bm_horspool",))):
        check = Check(wine_cases(r, groups, impls), lower_is_better=True)
        value, where = check.worst()
        best = min((v for v, _ in check.cases), default=None)
        rows.append([label, str(len(check.cases)), ratio(value), where, ratio(check.median()), ratio(best)])
    return table(["benchmarks", "cases", "worst DLL time ÷ .so", "where", "median", "best"], rows)


def sse2_table(r):
    """The plugin held to SSE2 against the default build, each benchmark both ran."""
    rows = []
    for label, groups in (("needles cut at random", ("text",)), ("dense texts", ("dense",)),
                          ("worst cases", ("worst",))):
        for default, held in (("linux", "linux_sse2"), ("wine", "wine_sse2")):
            check = Check(wine_cases(r, groups, None, default, held), lower_is_better=True)
            value, where = check.worst()
            rows.append([label, PLATFORM_TEXT[default], str(len(check.cases)), ratio(check.median()), ratio(value),
                         where])
    return table(["benchmarks", "build", "cases", "SSE2 time ÷ default, median", "worst", "where"], rows)


# Machine ----------------------------------------------------------------------

def command(*args):
    try:
        return subprocess.run(args, capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return ""


def cpu_model():
    return dict(re.findall(r"^([^:\n]+):\s*(.*)$", command("lscpu"), re.M)).get("Model name", "?")


def levels(context):
    """What each run's context says of the vector code it ran."""
    return [(f"vector level, {PLATFORM_TEXT[p]}", f"{context[p].get('simd_level', '?')}; the processor "
             f"{'has' if context[p].get('cpu_avx2') == 'yes' else 'lacks'} AVX2")
            for p in PLATFORMS if p in context]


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
             *levels(context),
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
        values = [r.gbps("text", corpus, n, impl, platform) for _, n in text_needles(r, (corpus,), [m])]
        values = [v for v in values if v is not None]
        return min(values) if values else None

    count = max((len(r.needles("text", c, m)) for c in ("en", "ja") for m in SERIES), default=0)
    xlabel = f"needle bytes (up to {count} needles each; the only occurrence ends the text)"
    for corpus in ("en", "ja"):
        med = lambda impl, platform="linux", c=corpus: (lambda m: median_gbps(r, c, m, impl, platform))
        low = lambda impl, platform="linux", c=corpus: (lambda m: worst_gbps(c, m, impl, platform))
        panel(f"Byte search, {CORPUS[corpus]}: median (lines) and worst needle (points)", f"bytes-{corpus}", SERIES,
              xlabel, [("xsr\\_InStrB .so", "linespoints lc 1 pt 7", med("InStrB")),
                       ("xsr\\_InStrB DLL (Wine)", "linespoints lc 2 pt 6", med("InStrB", "wine")),
                       ("memmem (memchr at 1)", "linespoints lc 3 pt 5",
                        lambda m, c=corpus: median_gbps(r, c, m, "memchr" if m == 1 else "memmem")),
                       ("Horspool searcher", "linespoints lc 4 pt 9", med("bm_horspool")),
                       ("memchr, reading the text", "lines lc 8 dt 2", med("memchr_text")),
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
                               ("memchr, reading the text", "lines lc 8 dt 2", med("memchr_text")),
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
                return median_of(r.speedup(("text", c, n, im, "wine"), ("text", c, n, im))
                                 for _, n in text_needles(r, (c,), [m]))
            ratios.append((f"xsr\\_{impl} {corpus}", "linespoints", value))
    script.append("unset logscale y")
    script.append("set ylabel 'DLL ÷ .so speed (median over needles)'")
    panel("The DLL under Wine against the .so", "wine", SERIES, xlabel, ratios)
    script.append("unset multiplot")
    subprocess.run(["gnuplot"], input="\n".join(script), text=True, check=True)


# The guides' speed figures ------------------------------------------------------

def span(values):
    """[lowest, highest] of the values measured, or None."""
    values = [v for v in values if v is not None]
    return [min(values), max(values)] if values else None


def slowest(r, platform):
    """The lowest GB/s of the plugin's methods over any text of 1 MiB or more, and what that case is."""
    found = None
    for (p, group, corpus, needle, impl), (t, n, _) in r.runs.items():
        if p != platform or group in ("small", "loop") or not ours(impl) or n < (1 << 20) or t <= 0:
            continue
        if group == "worst" and needle != "hostile":
            continue
        if found is None or n / t / 1e9 < found["gbps"]:
            found = {"gbps": n / t / 1e9, "group": group, "corpus": corpus, "needle": needle, "method": impl}
    return found


def sse2_figures(r):
    """The SSE2 build's time over the default build's: the DLL's where it ran, else the .so's."""
    for default, held in (("wine", "wine_sse2"), ("linux", "linux_sse2")):
        check = Check(wine_cases(r, ("text", "dense"), None, default, held), lower_is_better=True)
        if check.cases:
            return {"median": check.median(), "worst": check.worst()[0], "dll": default == "wine"}
    return None


def figures(r, context, cache_kib):
    """What the guides quote, with its conditions."""
    sizes = [n for (p, g, *_), (_, n, _) in r.runs.items() if p == "linux" and g == "text"]
    byte_lengths = [m for m in SERIES if m >= 2]
    rows = []
    for method, lengths in (("InStrB", [1]), ("InStrB", byte_lengths), ("InStr", SERIES)):
        for corpus in ("en", "ja"):
            cells = {}
            for where, group in (("cache", "cache"), ("large", "text")):
                for platform in ("wine", "linux"):
                    cells[f"{where}_{platform}"] = span(median_gbps(r, corpus, m, method, platform, group)
                                                        for m in lengths)
            rows.append({"method": method, "lengths": [lengths[0], lengths[-1]], "corpus": corpus, **cells})
    for corpus in ("en", "ja"):
        rows.append({"method": "memchr_text", "corpus": corpus,
                     "cache_linux": span([median_of(median_gbps(r, corpus, m, "memchr_text", "linux", "cache")
                                                    for m in SERIES)]),
                     "large_linux": span([median_of(median_gbps(r, corpus, m, "memchr_text") for m in SERIES)])})
    small = {}
    for kind, methods in (("bytes", ("InStrB", "StartInStrB")), ("characters", ("InStr", "StartInStr", "InStr_exact"))):
        for platform in ("wine", "linux"):
            # Each method and needle length: the median over the needles of both corpora, in ns.
            medians = []
            for method in methods:
                for m in SERIES:
                    t = median_of(r.time("small", c, n, method, platform) for c in ("en", "ja")
                                  for n in r.needles("small", c, m, platform))
                    medians.append(t and t * 1e9)
            small[f"{kind}_{platform}"] = span(medians)
    loop = {}
    for size in r.needles("loop", "ja")[:1]:
        loop = {"text_mib": int(size.replace("MiB", "")), "matches": r.matches.get(("loop", "ja", size)),
                **{f"{m}_{p}": r.time("loop", "ja", size, m, p) for m in ("StartInStr", "StartInStrB")
                   for p in ("wine", "linux")}}
    worst = Check(worst_cases(r, ("wine", "linux")), lower_is_better=True).worst()
    worst_sse2 = Check(worst_cases(r, ("wine_sse2", "linux_sse2")), lower_is_better=True).worst()
    return {
        "cpu": cpu_model(),
        "simd_level": context.get("wine", context.get("linux", {})).get("simd_level", "?"),
        "wine": "Wine " + (re.sub(r"^wine-", "", command("wine", "--version").split(" ")[0].strip()) or "?"),
        "sse2": sse2_figures(r),
        "large_mib": round(median(sizes) / (1 << 20)) if sizes else None,
        "cache_kib": cache_kib,
        "rows": rows,
        "small_ns": small,
        "slowest": {p: slowest(r, p) for p in ("wine", "linux")},
        "worst_ratio": worst[0],
        "worst_ratio_sse2": worst_sse2[0],
        "loop": loop,
    }


def speed(value):
    if value is None:
        return "–"
    return f"{value:.0f}" if value >= 10 else f"{value:.1f}" if value >= 1 else f"{value:.2g}"


def between(values, ja, render=speed):
    if not values:
        return "–"
    low, high = render(values[0]), render(values[1])
    return low if low == high else f"{low}～{high}" if ja else f"{low} to {high}"


def duration(value, ja):
    if value is None:
        return "–"
    shown, unit = (value, "秒" if ja else "s") if value >= 1 else (value * 1e3, "ミリ秒" if ja else "ms")
    return f"{shown:.0f} {unit}" if shown >= 10 else f"{shown:.1f} {unit}" if shown >= 1 else f"{shown:.2f} {unit}"


# The cases that can be the slowest, as the guides tell them: what is searched for, and in what, in English
# and in Japanese. {m} is the pattern's length in bytes and {m1} one less (the adversarial families), {mib}
# the large texts' size.
CASE_WORDS = {
    ("worst", "chain4096"): ("0xFE × 4,094 + `XL` (4,096 bytes)", "8 MiB of `L`",
                             "0xFE × 4,094 + `XL`（4,096 バイト）", "`L` を 8 MiB 並べたもの"),
    ("worst", "chain8192"): ("0xFE × 8,190 + `XL` (8,192 bytes)", "8 MiB of `L`",
                             "0xFE × 8,190 + `XL`（8,192 バイト）", "`L` を 8 MiB 並べたもの"),
    ("worst", "chain300"): ("298 random bytes without `L` or `l` + `XL` (300 bytes)", "600,000 bytes of `L`",
                            "`L` と `l` を含まない無作為な 298 バイト + `XL`（300 バイト）",
                            "`L` を 600,000 バイト並べたもの"),
    ("worst", "chain_chars"): ('0xFE × 4,094 + `!"` (4,096 bytes)', '8 MiB of `"`',
                               '0xFE × 4,094 + `!"`（4,096 バイト）', '`"` を 8 MiB 並べたもの'),
    ("worst", "handon"): ("`a` × 20", "a text of 16 MiB that begins with `a` × 19 + `c` repeated for 2,000 bytes "
                          "and goes on with random bytes",
                          "`a` × 20", "16 MiB で、先頭の 2,000 バイトは `a` × 19 + `c` の繰り返し、残りは無作為な"
                          "バイト列"),
    ("worst", "dense_8140"): ("0x40 0x81", "16 MiB of the full-width space (0x81 0x40), in which the pattern's "
                              "bytes stand at every second byte, inside the characters",
                              "0x40 0x81", "全角空白（0x81 0x40）を 16 MiB 並べたもの（検索文字列のバイト列が、"
                              "1 バイトおきに文字の途中に現れる）"),
    ("worst", "dense_verified"): ("`xヂ` (0x78 0x83 0x61)", "`Xア` (0x58 0x83 0x41) repeated to 16 MiB, in "
                                  "which a case-blind `x` matches every `X`, and ヂ differs from ア only as `a` "
                                  "from `A`",
                                  "`xヂ`（0x78 0x83 0x61）", "`Xア`（0x58 0x83 0x41）を 16 MiB まで繰り返したもの"
                                  "（大文字と小文字を区別しなければ `x` はどの `X` にも一致し、「ヂ」と「ア」の"
                                  "バイト値の違いは `a` と `A` の違いと同じ）"),
    ("worst", "unit100_8192"): ("the text's first 8,191 bytes + `!` (8,192 bytes)",
                                "a unit of 100 random letters `a`–`p` repeated to 16 MiB",
                                "テキストの先頭 8,191 バイト + `!`（8,192 バイト）",
                                "`a`～`p` の無作為な 100 文字を 16 MiB まで繰り返したもの"),
    ("worst", "letters16_1024"): ("1,024 random letters `a`–`p`", "16 MiB of random letters `a`–`p`",
                                  "`a`～`p` の無作為な 1,024 文字", "`a`～`p` を無作為に 16 MiB 並べたもの"),
    ("worst", "letters16_8192"): ("8,192 random letters `a`–`p`", "16 MiB of random letters `a`–`p`",
                                  "`a`～`p` の無作為な 8,192 文字", "`a`～`p` を無作為に 16 MiB 並べたもの"),
    ("worst", "copies8"): ("`searched`", "copies of `searched` to 16 MiB, each with one letter changed",
                           "`searched`", "`searched` を 16 MiB まで並べ、それぞれ 1 文字だけ変えたもの"),
    ("adv", "a_first"): ("`b` + `a` × {m1}", "`a` repeated", "`b` + `a` × {m1}", "`a` の繰り返し"),
    ("adv", "a_last"): ("`a` × {m1} + `b`", "`a` repeated", "`a` × {m1} + `b`", "`a` の繰り返し"),
    ("adv", "ab_first"): ("`c` + `abab`… ({m} bytes)", "`ab` repeated", "`c` + `abab`…（{m} バイト）",
                          "`ab` の繰り返し"),
    ("adv", "ab_last"): ("`abab`… + `c` ({m} bytes)", "`ab` repeated", "`abab`… + `c`（{m} バイト）",
                         "`ab` の繰り返し"),
    ("adv", "sjis_last"): ("0x81 0x83 repeated and ending in 0x81 0x9F ({m} bytes)", "メ (0x83 0x81) repeated, "
                           "with which the pattern agrees for {m1} bytes at every second byte",
                           "0x81 0x83 の繰り返しを 0x81 0x9F で終えたもの（{m} バイト）", "「メ」（0x83 0x81）の"
                           "繰り返し（1 バイトおきに、検索文字列と {m1} バイト一致する）"),
    ("adv", "sjis_mid"): ("0x81 0x83 repeated ({m} bytes)", "メ (0x83 0x81) repeated, in which the pattern's bytes "
                          "stand at every second byte, inside the characters",
                          "0x81 0x83 の繰り返し（{m} バイト）", "「メ」（0x83 0x81）の繰り返し（検索文字列のバイト列"
                          "が、1 バイトおきに文字の途中に現れる）"),
    ("text", "en"): ("a pattern of {m} bytes", "{mib} MiB of English text, from which the pattern was cut",
                     "{m} バイトの検索文字列", "{mib} MiB の英語の文章で、検索文字列はそこから切り出したもの"),
    ("text", "ja"): ("a pattern of {m} bytes", "{mib} MiB of Japanese text, from which the pattern was cut",
                     "{m} バイトの検索文字列", "{mib} MiB の日本語の文章で、検索文字列はそこから切り出したもの"),
}


def case_words(case, large_mib):
    """(pattern, text, pattern in Japanese, text in Japanese) of a case that can be the slowest."""
    group, corpus, needle = case["group"], case["corpus"], case["needle"]
    if group == "dense":  # a two-byte character repeated, the pattern's bytes inside it: 8341/4183
        spaced = lambda h: " ".join("0x" + h[i:i + 2] for i in range(0, len(h), 2))
        char = bytes.fromhex(corpus).decode("cp932")
        return (spaced(needle), f"{char} ({spaced(corpus)}) repeated, in which the pattern's bytes stand at every "
                "second byte, inside the characters", spaced(needle), f"「{char}」（{spaced(corpus)}）の繰り返し"
                "（検索文字列のバイト列が、1 バイトおきに文字の途中に現れる）")
    words = CASE_WORDS.get((group, corpus))
    if words is None:
        sys.exit(f"report: no words for the guides' slowest case {group}/{corpus}")
    m = needle_length(needle) if needle[0].isdigit() else 0
    return tuple(w.format(m=m, m1=m - 1, mib=large_mib) for w in words)


def method_words(impl, ja):
    """The method a benchmark calls, as a guide names it: `xsr_InStr`, or in match mode 2."""
    method = f"`xsr_{impl.split('_')[0]}`"
    if impl.endswith("_exact"):
        return f"比較モード 2 の {method}" if ja else f"{method} in match mode 2"
    return method


def ja_join(*parts):
    """Japanese parts joined as the guide writes them: a space between a half-width and a Japanese character
    (`a` × 20 を, は 16 MiB), none beside Japanese punctuation."""
    text = parts[0]
    for part in parts[1:]:
        a, b = text[-1], part[0]
        if a.isascii() != b.isascii() and (a if b.isascii() else b) not in "、。「」（）":
            text += " "
        text += part
    return text


def slowest_sentences(f, ja):
    """The slowest case measured at the default vector level, in words, with its speed on both builds."""
    dll, so = f["slowest"].get("wine"), f["slowest"].get("linux")
    first = dll or so
    same = dll and so and all(dll[k] == so[k] for k in ("group", "corpus", "needle", "method"))
    pattern, text, pattern_ja, text_ja = case_words(first, f["large_mib"])
    method, level = method_words(first["method"], ja), f["simd_level"]
    gbps = lambda case: speed(case["gbps"])
    if ja:
        said = ja_join(f"{level} のコードで測定したうち最も遅かったのは、", method, "で", pattern_ja,
                       "を探す場合です。テキストは", text_ja, "です。")
        if same:
            return said + f"速さは DLL で {gbps(dll)} GB/s（.so では {gbps(so)} GB/s）でした。"
        said += f"速さは {'DLL' if dll else '.so'} で {gbps(first)} GB/s でした。"
        if dll and so:
            _, _, pj, tj = case_words(so, f["large_mib"])
            said += ja_join(".so で最も遅かったのは、", method_words(so["method"], True), "で", pj,
                            f"を探す場合で、{gbps(so)} GB/s でした。テキストは", tj, "です。")
        return said
    said = f"The slowest case measured with the {level} code: {method} looking for {pattern} in {text}: "
    if same:
        return said + f"{gbps(dll)} GB/s with the DLL ({gbps(so)} with the .so)."
    said += f"{gbps(first)} GB/s with the {'DLL' if dll else '.so'}."
    if dll and so:
        p, t, _, _ = case_words(so, f["large_mib"])
        said += f" With the .so the slowest was {method_words(so['method'], False)} looking for {p} in {t}: " \
                f"{gbps(so)} GB/s."
    return said


def times(value, ja):
    """A ratio of times in words: "4.0 times", "25 倍"."""
    shown = "–" if value is None else f"{value:.0f}" if value >= 10 else f"{value:.1f}"
    return f"{shown} 倍" if ja else f"{shown} times"


def bound(value, ja):
    """An upper bound of measured ratios in words, rounded up to the digits shown, so that "at most" holds:
    12.74 gives "13 times", 18.36 "19 times", 5.11 "5.2 times"."""
    if value is None:
        return times(None, ja)
    step = 1 if value >= 10 else 0.1
    return times(math.ceil(round(value / step, 6)) * step, ja)


def render_guide(f, ja):
    """The guide's block of speed figures from the figures f, in Japanese or in English: paragraphs and a
    table. English paragraphs are wrapped; a Japanese one stays on one line, since a line break between two
    Japanese characters would show as a space."""
    level, wine = f["simd_level"], f["wine"]
    large, cache = f"{f['large_mib']} MiB", f"{f['cache_kib']} KiB"
    if ja:
        intro = (f"{f['cpu']}（ほかの処理と共用のマシン）の 1 スレッドで、プラグインの {level} のコードを使って"
                 f"測った値です。DLL は Linux 上の {wine} で実行した textsearch.dll、.so は同じコードを Linux 用に"
                 "ビルドしたものです。数値は 1 秒あたりに処理するテキストのギガバイト数です。検索文字列はテキストの"
                 "末尾にだけ置いてあるので、検索はテキスト全体を読みます。検索文字列は英語と日本語のテキストから"
                 "無作為に切り出し、その長さごとに中央値を求めました。範囲は、最も遅い長さの値から最も速い長さの"
                 "値までです。")
        header = f"| メソッドと検索文字列 | テキスト | {cache}（キャッシュ内）、DLL | {cache}、.so | {large}、DLL | {large}、.so |"
    else:
        intro = (f"Measured on {f['cpu']} (one thread; the machine is shared with other work), with the plugin "
                 f"running its {level} code. \"DLL\" is textsearch.dll run under {wine} on Linux; \".so\" is the "
                 "same code built for Linux. The figures are gigabytes of text a second, with the pattern only at the "
                 "very end of the text, so that the whole text is read: for each pattern length, the median over "
                 "patterns cut at random from English and Japanese text; a range runs from the slowest length to the "
                 "fastest.")
        header = f"| Method and pattern | Text | {cache} (in cache), DLL | {cache}, .so | {large}, DLL | {large}, .so |"
    rows = [header, "|---|---|---|---|---|---|"]
    for row in f["rows"]:
        text = ("英語" if row["corpus"] == "en" else "日本語") if ja else (
            "English" if row["corpus"] == "en" else "Japanese")
        if row["method"] == "memchr_text":
            name = "参考：C ライブラリの `memchr` でテキストを 1 回読む速さ" if ja else \
                "For comparison: the C library's `memchr` reading the text once"
        else:
            low, high = row["lengths"]
            sized = (f"{low} バイト" if low == high else f"{low}～{high} バイト") if ja else (
                f"{low} byte" if low == high else f"{low} to {high} bytes")
            name = f"`xsr_{row['method']}`、{sized}" if ja else f"`xsr_{row['method']}`, {sized}"
        cells = [between(row.get(k), ja) for k in ("cache_wine", "cache_linux", "large_wine", "large_linux")]
        rows.append(f"| {name} | {text} | " + " | ".join(cells) + " |")
    paragraphs = [intro, "\n".join(rows)]

    small = f["small_ns"]
    ns = lambda key: between(small.get(key), ja, lambda v: f"{v:.0f}")
    if ja:
        paragraphs.append(f"64 バイトの文字列に対する 1 回の呼び出しにかかる時間は、DLL ではバイト単位の検索で "
                          f"{ns('bytes_wine')} ナノ秒、文字単位の検索で {ns('characters_wine')} ナノ秒です（.so では"
                          f"それぞれ {ns('bytes_linux')} ナノ秒と {ns('characters_linux')} ナノ秒）。文字単位の検索の"
                          "時間には、ホストを通じて両方の文字列をロックし、アンロックする時間も含まれます。")
    else:
        paragraphs.append(f"A call on a 64-byte string takes {ns('bytes_wine')} nanoseconds for the byte searches and "
                          f"{ns('characters_wine')} for the character searches with the DLL ({ns('bytes_linux')} and "
                          f"{ns('characters_linux')} with the .so); the character searches also lock and unlock both "
                          "strings through the host.")
    sse2 = f.get("sse2")
    if sse2:
        if ja:
            paragraphs.append("AVX2 のないプロセッサーでは、プラグインは SSE2 のコードを使います。SSE2 のコードだけを"
                              "使うようにビルドしたもので同じ検索を測ると、AVX2 のコードと比べて中央値で "
                              f"{times(sse2['median'], True)}、最大で {bound(sse2['worst'], True)}の時間がかかり"
                              f"ました（{'DLL' if sse2['dll'] else '.so'}）。")
        else:
            paragraphs.append("On a processor without AVX2 the plugin runs its SSE2 code: the build held to SSE2 "
                              f"takes {times(sse2['median'], False)} as long as the AVX2 code on the same searches "
                              f"(median; at most {bound(sse2['worst'], False)}; {'DLL' if sse2['dll'] else '.so'}).")
    if f["slowest"].get("wine") or f["slowest"].get("linux"):
        worst, held = bound(f["worst_ratio"], ja), f.get("worst_ratio_sse2")
        level = f["simd_level"]
        if ja:
            paragraphs.append(slowest_sentences(f, True) + "検索が遅くなるように作ったテキストでも、1 バイト"
                              "あたりの処理時間は、同じ大きさの無作為なバイト列に対する同じ呼び出しと比べて、"
                              f"{level} のコードで {worst}以内" +
                              (f"、SSE2 のコードだけを使うようにビルドしたもので {bound(held, True)}以内" if held else "") +
                              "でした（DLL、.so とも）。")
        else:
            paragraphs.append(slowest_sentences(f, False) + " On texts built to slow the search down, each byte took "
                              f"at most {worst} as long as in the same call over random bytes of the same size with "
                              f"the {level} code" +
                              (f", and at most {bound(held, False)} with the build held to SSE2" if held else "") +
                              "; this holds for the DLL and the .so alike.")
    loop = f["loop"]
    if loop:
        count = f"{loop['matches']:,}" if loop.get("matches") else "–"
        t = lambda key: duration(loop.get(key), ja)
        if ja:
            paragraphs.append(f"日本語のテキストの先頭 {loop['text_mib']} MiB には、「ファイル」が {count} 個あります。"
                              "一致の直後から次の検索を始めるループでこれをすべてたどると、DLL では "
                              f"`xsr_StartInStr` で {t('StartInStr_wine')}、`xsr_StartInStrB` で "
                              f"{t('StartInStrB_wine')}かかりました（.so ではそれぞれ {t('StartInStr_linux')}と "
                              f"{t('StartInStrB_linux')}）。")
        else:
            paragraphs.append(f"A loop over all {count} matches of ファイル in the first {loop['text_mib']} MiB of a "
                              "Japanese text, each search starting just after the last match, takes "
                              f"{t('StartInStr_wine')} with `xsr_StartInStr` and {t('StartInStrB_wine')} with "
                              f"`xsr_StartInStrB` (DLL; {t('StartInStr_linux')} and {t('StartInStrB_linux')} with the "
                              ".so).")
    wrap = (lambda p: p) if ja else (lambda p: p if p.startswith("|") else textwrap.fill(
        p, 78, break_long_words=False, break_on_hyphens=False))
    return "\n\n".join(wrap(p) for p in paragraphs) + "\n"


def guide_block(path, text):
    """(before, block, after) of a guide around its speed-figures markers."""
    start, end = text.find(MARK_START), text.find(MARK_END)
    if start < 0 or end < start:
        sys.exit(f"report: {path} has no block between '{MARK_START}' and '{MARK_END}'")
    start += len(MARK_START) + 1
    return text[:start], text[start:end], text[end:]


def is_japanese(path):
    return path.endswith(".ja.md")


def write_guides(f, paths):
    for path in paths:
        with open(path, encoding="utf-8") as file:
            before, _, after = guide_block(path, file.read())
        with open(path, "w", encoding="utf-8") as file:
            file.write(before + render_guide(f, is_japanese(path)) + after)


def check_guides(figures_path, paths):
    with open(figures_path, encoding="utf-8") as file:
        f = json.load(file)
    stale = []
    for path in paths:
        with open(path, encoding="utf-8") as file:
            _, block, _ = guide_block(path, file.read())
        if block != render_guide(f, is_japanese(path)):
            stale.append(path)
    for path in stale:
        print(f"report: the speed figures in {path} are not those of {figures_path} (scripts/bench.sh writes them)",
              file=sys.stderr)
    return 1 if stale else 0


# Report -----------------------------------------------------------------------

INTRO = """\
Produced by `scripts/bench.sh` (see below); do not edit by hand.

Every figure is the median over the rounds of one run (wall-clock time, one
thread): each round runs every benchmark of a needle once, so that what is
compared is measured side by side. A ratio between two benchmarks of one build
is the median over the rounds of that round's ratio, so that a burst of load
on the shared machine, which falls on both benchmarks of a round, does not pass
for a difference between them; a ratio between the DLL and the .so, which run
in two processes one after the other, divides their medians. Every ratio reads
"so many times as fast" (above 1 faster, below 1 slower), except where a table
says it divides times. GB/s are 10^9 bytes of Source a
second. Each needle's only occurrence is at the very end of its text, so every
search is a full scan. Beside the figures stands glibc's memchr over the same
text for a byte the text lacks ("memchr, reading"): the speed at which this
machine reads that text, in the same run. A goal over many needles is judged
by its worst needle; the median over the needles stands beside it.

## How to run

```
scripts/bench.sh                 # the full run: docs/benchmarks.{md,png,json} and the guides' speed figures
BENCH_QUICK=1 scripts/bench.sh   # a quick try on small corpora: build/bench/benchmarks.{md,png,json}, build/bench/guide*.md
```

It builds the `linux` and `windows` presets (32-bit, Release), makes the
corpora with `bench/make_corpus.py` (once per size and set of installed
packages) and runs the same suite twice: `build/linux/textsearch_bench`
measures `textsearch.so`, and `build/windows/textsearch_bench.exe`, run under
Wine, measures `textsearch.dll`, the deliverable. Both load the plugin through
`REALPluginMain` with the stand-in host and call each method through its
registered record, with guard-paged host string records. The suite is cut into
parts (one corpus and needle length, the cached texts, one adversarial family,
one worst case, the dense texts, the loops over matches, the small Sources);
each part runs on Linux and under Wine one right after the other, which goes
first alternating. Some parts run again with `textsearch_sse2`, the same code
held to SSE2. glibc's peers (memchr, memmem, the iconv route) run in the Linux
suite only: a Windows runtime's are other code. The libstdc++ Horspool
searcher, compiled into both, runs in both and serves as a control of what
Wine itself costs. Each run records the vector level the plugin ran at (the
machine table).

## Needles

For each corpus and each length of 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 64, 128
and 256 bytes, needles are cut at random places of the corpus's text (a
generator seeded by the corpus's name, so every run has the same ones), and
from 2 bytes on a few periodic ones (a unit of 1 to 4 bytes cut at random,
repeated); Japanese ones begin and end at character boundaries. They may hold
spaces and line ends. Before a needle's benchmarks the suite changes one byte
of every other occurrence of it in the text, exact or up to ASCII case (a
letter into another letter of its case, a byte of a two-byte character into
one that keeps it a CP932 character, never into a byte of the needle), then
appends the needle; a needle that could meet a copy of its own head across the
line end before it is cut again (make_corpus.py). So the needle occurs only at
the very end, and the text keeps its characters where they were. The Japanese
corpus also has the needles `a`, `A`, `@` and `[`, of which only the
one-byte characters are changed: as the second byte of double-byte characters
they stay all over the text.
"""


def main():
    args = sys.argv[1:]
    if args[:1] == ["--have-blocks"]:
        for path in args[1:]:
            with open(path, encoding="utf-8") as file:
                guide_block(path, file.read())
        sys.exit(0)
    if args[:1] == ["--check-guides"]:
        if len(args) < 3:
            sys.exit(__doc__)
        sys.exit(check_guides(args[1], args[2:]))
    settings, needles_path, guides, cache_kib = [], None, [], 256
    while "--setting" in args:
        i = args.index("--setting")
        settings.append(args[i + 1])
        del args[i:i + 2]
    if "--needles" in args:
        i = args.index("--needles")
        needles_path = args[i + 1]
        del args[i:i + 2]
    if "--cache-kib" in args:
        i = args.index("--cache-kib")
        cache_kib = int(args[i + 1])
        del args[i:i + 2]
    if "--guides" in args:
        i = args.index("--guides")
        guides = args[i + 1:i + 3]
        del args[i:i + 3]
    if len(args) != 3 or len(guides) not in (0, 2):
        sys.exit(__doc__)
    results_dir, md_path, png_path = args
    runs, context, matches = load(results_dir)
    if not runs:
        sys.exit(f"report: no results in {results_dir}")
    for path in guides:  # before anything is written: a guide without the block stops the report
        with open(path, encoding="utf-8") as file:
            guide_block(path, file.read())
    r = Results(runs, read_needles(needles_path), matches)
    os.makedirs(os.path.dirname(os.path.abspath(md_path)), exist_ok=True)
    plot(r, png_path, os.path.abspath(results_dir))
    quoted = figures(r, context, cache_kib)
    parts = [
        "# Benchmarks\n", INTRO,
        "## Machine and settings\n", machine(context),
        "".join(f"- {s}\n" for s in settings) + "\n",
        "## Goals\n", goals(r), GOAL_NOTES,
        f"\n![GB/s by needle length]({os.path.basename(png_path)})\n",
        "## The DLL under Wine against the .so\n",
        "Time of each benchmark of `textsearch.dll` under Wine over the same benchmark of `textsearch.so` "
        "(below 1: the DLL is faster).\n",
        wine_table(r),
        "## Byte search (xsr_InStrB), GB/s\n",
        "GB/s are medians over the needles of a length (random and periodic); ratios are xsr_InStrB's speed over "
        "the peer's, the worst needle's and the median.\n",
        "### English\n", byte_table(r, "en"),
        "### Japanese (CP932)\n", byte_table(r, "ja"),
        "## Character search (xsr_InStr), GB/s\n",
        "Match mode 0: case-blind when the needle holds a one-byte ASCII letter, exact otherwise; \"mode 2\" is the "
        "same search after `xsr_InStrCheckType(2)`, exact; \"folded\" is that exact search of the upper-cased "
        "needle in an upper-cased copy of the text. The iconv route decodes Source and needle to UTF-32 with "
        "iconv (decoding timed, output buffers reused) and finds with `std::u32string_view::find`; it matches "
        "exactly, and runs on the first needle of each length.\n",
        "### English\n", char_table(r, "en"),
        "### Japanese (CP932)\n", char_table(r, "ja"),
        "### One-byte needles that stand as second bytes (Japanese)\n",
        "Only the needle's own one-byte occurrences are changed: as the second byte of double-byte characters it "
        "stays all over the text. The byte search would stop at the first of those; its column scans the same "
        "text for a byte that the text lacks.\n",
        second_byte_table(r),
        "### Counting the characters\n",
        "xsr_StartInStr with Start at the needle's own character, on the first needle of each length: it finds "
        "the needle where it begins, and what it takes is the walk there, which counts every character of the "
        "text. A character search counts the same characters in the same pass as it filters the text, so it can "
        "go no faster than the walk.\n",
        walk_table(r),
        "## Texts in cache, GB/s\n",
        f"The first needles of each length again, in the first {cache_kib} KiB of each corpus or less (cut after a "
        "line end), beside the same needles' medians over the large texts.\n",
        cache_table(r),
        "## Dense texts, GB/s\n",
        "A two-byte character repeated, the pattern standing in it as bytes at every odd offset, always inside a "
        "character: found as characters only at the end.\n",
        dense_table(r),
        "## Worst cases: time per byte against random text\n",
        "Each hostile text and the same calls over random bytes of the same size with the same pattern (its only "
        "occurrence at the end, exact or up to case): the ratio is the hostile call's time per byte over the "
        "random call's (goal: at most 20×). GB/s are the .so's.\n",
        worst_table(r),
        "## Adversarial families, GB/s\n", adversarial_table(r),
        "## A loop over every match\n",
        "Every match of ファイル in the head of the Japanese corpus, each call starting just after the last match "
        "(xsr_StartInStr by characters, xsr_StartInStrB by bytes): the time of the whole loop. By characters each "
        "call walks the text from its start again, so the loop costs about matches × text; one round.\n",
        loop_table(r),
        "## Small inputs: a 64-byte Source\n", small_table(r),
        "## The plugin held to SSE2\n",
        "`textsearch_sse2`, the same code held to SSE2, against the default build on the benchmarks both ran: time "
        "over time (above 1: SSE2 is slower).\n",
        sse2_table(r),
    ]
    with open(md_path, "w") as f:
        f.write("\n".join(parts))
    with open(os.path.splitext(md_path)[0] + ".json", "w", encoding="utf-8") as f:
        json.dump(quoted, f, ensure_ascii=False, indent=1, sort_keys=True)
        f.write("\n")
    write_guides(quoted, guides)


if __name__ == "__main__":
    main()

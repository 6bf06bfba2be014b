#!/usr/bin/env python3
"""report.py on made-up results: the goals it judges, the figures it gives the
guides, the guides' blocks it rewrites (and nothing else of them), and
--check-guides telling a stale guide from a fresh one.

    report_test.py
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPORT = os.path.join(HERE, "report.py")
MIB = 1 << 20

GUIDE = """# Guide

Text before the figures.

<!-- speed figures: written by scripts/bench.sh from the benchmark report -->
Figures written by hand, out of date.
<!-- end of speed figures -->

Text after the figures.
"""


def benchmark(name, ms, text_bytes, **counters):
    return {"name": name + "/real_time", "run_name": name + "/real_time", "run_type": "iteration",
            "real_time": ms, "time_unit": "ms", "text_bytes": text_bytes, **counters}


def results(wine_factor=1.0, hostile_factor=4.0, slow_dll=None):
    """Benchmarks of every group, as one platform's run writes them: times in ms. The DLL's are the .so's
    times wine_factor, and slow_dll's (a benchmark name) 1.2 times more; the worst case's hostile text
    takes hostile_factor the random text's time for xsr_InStr."""
    large = 64 * MIB
    rows = []
    for corpus in ("en", "ja"):
        rows += [(f"text/{corpus}/1.0/InStrB", 2.0, large), (f"text/{corpus}/1.0/memchr", 2.2, large),
                 (f"text/{corpus}/1.0/InStr", 2.5, large), (f"text/{corpus}/1.0/memchr_text", 2.0, large),
                 (f"text/{corpus}/16.0/InStrB", 3.0, large), (f"text/{corpus}/16.0/memmem", 4.0, large),
                 (f"text/{corpus}/16.0/bm_horspool", 9.0, large), (f"text/{corpus}/16.0/InStr", 3.5, large),
                 (f"text/{corpus}/16.0/InStr_exact", 3.4, large), (f"text/{corpus}/16.0/InStr_folded", 3.3, large),
                 (f"text/{corpus}/16.0/StartInStr_walk", 2.8, large),
                 (f"text/{corpus}/16.0/memchr_text", 2.0, large),
                 (f"cache/{corpus}/16.0/InStrB", 0.01, 256 << 10), (f"cache/{corpus}/16.0/InStr", 0.012, 256 << 10),
                 (f"cache/{corpus}/16.0/memchr_text", 0.008, 256 << 10),
                 (f"small/{corpus}/16.0/InStrB", 15e-6, 64), (f"small/{corpus}/16.0/straight_InStrB", 80e-6, 64),
                 (f"small/{corpus}/16.0/StartInStrB", 14e-6, 64),
                 (f"small/{corpus}/16.0/straight_StartInStrB", 80e-6, 64),
                 (f"small/{corpus}/16.0/plain_InStrB", 16e-6, 64), (f"small/{corpus}/16.0/plain_StartInStrB", 15e-6, 64),
                 (f"small/{corpus}/16.0/InStr", 150e-6, 64), (f"small/{corpus}/16.0/straight_InStr", 300e-6, 64)]
    rows += [("text/ja/1.100/InStr", 2.6, large), ("text/ja/1.100/InStr_exact", 2.6, large),
             ("text/ja/1.100/InStrB_absent", 2.0, large), ("text/ja/1.100/memchr_text", 2.0, large),
             ("adv/a_first/16/InStrB", 1.0, 2 * MIB), ("adv/a_first/16/InStr", 1.2, 2 * MIB),
             ("adv/a_first/16/memmem", 6.0, 2 * MIB), ("adv/a_first/16/memchr_text", 0.1, 2 * MIB)]
    for name in ("8341/4183", "889F/9F88", "8341/41", "8341/41834183"):
        rows += [(f"dense/{name}/InStr", 8.0, large), (f"dense/{name}/InStr_exact", 9.0, large),
                 (f"dense/{name}/memchr_text", 4.0, large)]
    # The slowest case of all: a dense text's exact search, 64 MiB in 1.5 s.
    rows[-2] = ("dense/8341/41834183/InStr_exact", 1500.0, large)
    rows += [("worst/chain4096/hostile/InStrB", 2.0, 8 * MIB), ("worst/chain4096/random/InStrB", 1.0, 8 * MIB),
             ("worst/chain4096/hostile/InStr", hostile_factor, 8 * MIB), ("worst/chain4096/random/InStr", 1.0, 8 * MIB),
             ("worst/chain4096/hostile/memchr_text", 0.5, 8 * MIB)]
    rows += [("loop/ja/8MiB/StartInStr", 9300.0, 8 * MIB), ("loop/ja/8MiB/StartInStrB", 2.8, 8 * MIB)]
    linux, wine = [], []
    for name, ms, size in rows:
        counters = {"matches": 14098} if name.startswith("loop/") else {}
        linux.append(benchmark(name, ms, size, **counters))
        if not name.endswith(("memchr", "memmem", "memchr_text")):
            factor = wine_factor * (1.2 if name == slow_dll else 1.0)
            wine.append(benchmark(name, ms * factor, size, **counters))
    context = {"date": "2026-01-01T00:00:00+00:00", "load_avg": [1.0, 1.0, 1.0], "simd_level": "AVX2",
               "cpu_avx2": "yes"}
    return {"linux": {"context": context, "benchmarks": linux}, "wine": {"context": context, "benchmarks": wine}}


class ReportTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def run_report(self, runs, guides=("guide.md", "guide.ja.md")):
        for platform, data in runs.items():
            os.makedirs(self.path("results", platform), exist_ok=True)
            with open(self.path("results", platform, "00.json"), "w") as f:
                json.dump(data, f)
        for guide in guides:
            if not os.path.exists(self.path(guide)):
                with open(self.path(guide), "w", encoding="utf-8") as f:
                    f.write(GUIDE)
        command = [sys.executable, REPORT, self.path("results"), self.path("report.md"), self.path("report.png"),
                   "--cache-kib", "256"]
        if guides:
            command += ["--guides", *[self.path(g) for g in guides]]
        return subprocess.run(command, capture_output=True, text=True)

    def check_guides(self, *guides):
        return subprocess.run([sys.executable, REPORT, "--check-guides", self.path("report.json"),
                               *[self.path(g) for g in guides]], capture_output=True, text=True)

    def read(self, name):
        with open(self.path(name), encoding="utf-8") as f:
            return f.read()

    def goal(self, report, number):
        """The goal's row of the goals table, as cells."""
        for line in report.splitlines():
            if line.startswith(f"| {number}. "):
                return [cell.strip() for cell in line.strip("|").split("|")]
        self.fail(f"no goal {number} in the report")

    def test_goals_are_judged_by_their_worst_case_or_median(self):
        done = self.run_report(results(hostile_factor=25.0, slow_dll="text/en/16.0/InStrB"), guides=())
        self.assertEqual(done.returncode, 0, done.stderr)
        report = self.read("report.md")
        # A worst case 25 times as slow a byte as random text, against a bound of 20.
        worst = self.goal(report, 6)
        self.assertEqual(worst[1], "25.00×")
        self.assertIn("chain4096 xsr_InStr", worst[2])
        self.assertEqual(worst[-1], "**not met**")
        # One benchmark of the DLL 20% slower than the .so's breaks the 10% bound; the rest are equal.
        wine = self.goal(report, "5c")
        self.assertEqual(wine[1], "1.20×")
        self.assertIn("text en 16.0", wine[2])
        self.assertEqual(wine[-1], "**not met**")
        # The dense texts: 4 ms of memchr against 8 and 9 for the searches, and one at 1.5 s.
        dense = self.goal(report, 2)
        self.assertEqual(dense[-1], "**not met**")
        self.assertIn("41 83 41 83", dense[2])
        # Met: the byte search at 3 ms against memmem's 4 and the Horspool searcher's 9.
        self.assertEqual(self.goal(report, "4a")[1], "1.33×")
        self.assertEqual(self.goal(report, "4a")[-1], "met")
        # The second-byte needle is judged against the byte search's full scan (2.0 / 2.6).
        self.assertEqual(self.goal(report, "1a")[1], "0.77×")
        # A median goal gives the median as its figure.
        self.assertEqual(self.goal(report, "1b")[2], "median over the cases")
        # Every figure has memchr's over the same text beside it.
        self.assertIn("memchr, reading", report)
        # The walk to the match: 2.8 ms against memchr's 2.0, the byte search's 3.0 and the character
        # search's 3.5, and the goals of the search at the walk's speed and the walk at memchr's.
        walk = [line for line in report.splitlines() if line.startswith("| English | default (AVX2) |")][0]
        self.assertIn("| 0.71× | 1.07× | 1.07× | 0.80× | 0.80× |", walk)
        self.assertEqual(self.goal(report, "8a")[1:3], ["0.80×", "16.0, .so"])
        self.assertEqual(self.goal(report, "8a")[-1], "**not met**")
        self.assertEqual(self.goal(report, "8b")[1], "0.71×")
        self.assertEqual(self.goal(report, "8b")[-1], "met")
        # The vector level each run recorded.
        self.assertIn("AVX2; the processor has AVX2", report)

    def test_the_byte_methods_on_small_sources_are_judged_against_the_plain_loop(self):
        # Ours 15 and 14 ns against the plain loop's 16 and 15 on both builds, but the DLL's xsr_InStrB on
        # Japanese 18 ns: 1.125 times the plain loop's there. The plain loop is no benchmark of ours: its
        # DLL twice as slow as its .so is left out of the DLL's ratios.
        runs = results()
        for b in runs["wine"]["benchmarks"]:
            b["real_time"] = {"small/ja/16.0/InStrB/real_time": 18e-6,
                              "small/ja/16.0/plain_StartInStrB/real_time": 30e-6}.get(b["run_name"], b["real_time"])
        done = self.run_report(runs, guides=())
        self.assertEqual(done.returncode, 0, done.stderr)
        report = self.read("report.md")
        plain = self.goal(report, "5e")
        self.assertEqual(plain[1:3], ["1.12×", "wine 16.0 xsr_InStrB"])
        self.assertEqual(plain[4:], ["0.94×", "8", "**not met**"])
        self.assertEqual(self.goal(report, "5c")[1], "1.20×")  # the DLL's own slower InStrB, not the plain loop
        self.assertNotIn("plain_", report)

    def test_a_burst_of_load_in_one_round_is_not_taken_for_a_difference(self):
        # Three rounds of the case-blind and the folded search of one needle. The case-blind search ran in
        # a slow spell of the machine in the first two rounds, the folded one in the second: in two rounds
        # of three the folded search took 0.9 of the case-blind one's time, while their medians (8 and
        # 3.6 ms) would say 0.45.
        runs = results()
        rows = runs["linux"]["benchmarks"]
        for name, times in (("text/en/16.0/InStr", (8.0, 8.0, 4.0)), ("text/en/16.0/InStr_folded", (3.6, 7.2, 3.6))):
            rows[:] = [b for b in rows if b["run_name"] != name + "/real_time"]
            rows += [benchmark(name, ms, 64 * MIB) for ms in times]
        done = self.run_report(runs, guides=())
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.goal(self.read("report.md"), "3a")[1], "0.90×")

    def test_guides_get_the_figures_with_their_conditions_and_nothing_else_changes(self):
        done = self.run_report(results(hostile_factor=4.0))
        self.assertEqual(done.returncode, 0, done.stderr)
        for guide, words in (("guide.md", ["gigabytes of text a second", "256 KiB (in cache), DLL", "64 MiB, .so",
                                           "`xsr_InStr` in match mode 2 looking for 0x41 0x83 0x41 0x83 in ア",
                                           "14,098 matches", "9.3 s", "2.8 ms",
                                           "at most 4.0 times as long as in the same call over random bytes"]),
                             ("guide.ja.md", ["ギガバイト数", "256 KiB（キャッシュ内）、DLL", "64 MiB、.so",
                                              "比較モード 2 の `xsr_InStr` で 0x41 0x83 0x41 0x83 を探す場合",
                                              "14,098 個", "9.3 秒", "2.8 ミリ秒", "AVX2 のコードで 4.0 倍以内"])):
            text = self.read(guide)
            before, after = GUIDE.split("Figures written by hand, out of date.\n")
            self.assertTrue(text.startswith(before), guide)
            self.assertTrue(text.endswith(after), guide)
            block = text[len(before):len(text) - len(after)]
            block = " ".join(block.split())  # English paragraphs are wrapped
            for word in words:
                self.assertIn(word, block, guide)
            # The slowest case measured: 64 MiB in 1.5 s, 0.045 GB/s, on both builds.
            self.assertIn("0.045", block)
        self.assertEqual(self.check_guides("guide.md", "guide.ja.md").returncode, 0)

    def test_the_guides_bound_the_worst_cases_at_both_vector_levels_rounded_up(self):
        # Held to SSE2 every search takes 1.5 times as long, and the hostile text 18.36 times the random
        # text's time a byte, not 4: "at most 18" would not hold.
        runs = results(hostile_factor=4.0)
        for default, held in (("linux", "linux_sse2"), ("wine", "wine_sse2")):
            rows = []
            for b in runs[default]["benchmarks"]:
                if b["name"].startswith(("text/", "dense/", "worst/")):
                    hostile = b["name"] == "worst/chain4096/hostile/InStr/real_time"
                    rows.append({**b, "real_time": b["real_time"] * 1.5 * (18.36 / 4.0 if hostile else 1)})
            runs[held] = {"context": {**runs[default]["context"], "simd_level": "SSE2"}, "benchmarks": rows}
        done = self.run_report(runs)
        self.assertEqual(done.returncode, 0, done.stderr)
        english = " ".join(self.read("guide.md").split())
        self.assertIn("at most 4.0 times as long as in the same call over random bytes of the same size with the "
                      "AVX2 code, and at most 19 times with the build held to SSE2", english)
        self.assertIn("takes 1.5 times as long as the AVX2 code", english)
        self.assertIn("AVX2 のコードで 4.0 倍以内、SSE2 のコードだけを使うようにビルドしたもので 19 倍以内",
                      self.read("guide.ja.md"))

    def test_the_slowest_case_is_told_from_what_it_is(self):
        with open(os.path.join(HERE, "..", "docs", "benchmarks.json"), encoding="utf-8") as f:
            figures = json.load(f)
        sys.path.insert(0, HERE)
        import report
        handon = {"group": "worst", "corpus": "handon", "needle": "hostile", "method": "InStr", "gbps": 4.2}
        chain = {"group": "worst", "corpus": "chain4096", "needle": "hostile", "method": "InStrB", "gbps": 3.0}
        for dll, so, english, japanese in (
                (handon, {**handon, "gbps": 5.1},
                 ["`xsr_InStr` looking for `a` × 20 in a text of 16 MiB that begins with `a` × 19 + `c` repeated",
                  "4.2 GB/s with the DLL (5.1 with the .so)"],
                 ["`xsr_InStr` で `a` × 20 を探す場合です。テキストは 16 MiB で、先頭の 2,000 バイトは",
                  "DLL で 4.2 GB/s（.so では 5.1 GB/s）"]),
                (chain, {**chain, "gbps": 3.5},
                 ["`xsr_InStrB` looking for 0xFE × 4,094 + `XL` (4,096 bytes) in 8 MiB of `L`"],
                 ["`xsr_InStrB` で 0xFE × 4,094 + `XL`（4,096 バイト）を探す場合です。テキストは `L` を 8 MiB"]),
                ({"group": "adv", "corpus": "a_last", "needle": "16", "method": "InStr_exact", "gbps": 9.0}, None,
                 ["`xsr_InStr` in match mode 2 looking for `a` × 15 + `b` in `a` repeated: 9.0 GB/s with the DLL."],
                 ["比較モード 2 の `xsr_InStr` で `a` × 15 + `b` を探す場合です。テキストは `a` の繰り返しです。"
                  "速さは DLL で 9.0 GB/s でした。"]),
                ({"group": "dense", "corpus": "889F", "needle": "9F88", "method": "InStr", "gbps": 6.8}, None,
                 ["looking for 0x9F 0x88 in 亜 (0x88 0x9F) repeated"], ["で 0x9F 0x88 を探す場合です。テキストは「亜」"]),
                ({"group": "text", "corpus": "ja", "needle": "16.3", "method": "StartInStr", "gbps": 11.0}, None,
                 ["`xsr_StartInStr` looking for a pattern of 16 bytes in 64 MiB of Japanese text"],
                 ["`xsr_StartInStr` で 16 バイトの検索文字列を探す場合です。テキストは 64 MiB の日本語の文章"]),
                # The two builds' slowest are two cases: each is told with its own speed.
                (handon, chain,
                 ["`a` × 19 + `c` repeated for 2,000 bytes and goes on with random bytes: 4.2 GB/s with the DLL. "
                  "With the .so the slowest was `xsr_InStrB` looking for 0xFE × 4,094 + `XL` (4,096 bytes) in 8 "
                  "MiB of `L`: 3.0 GB/s."],
                 ["速さは DLL で 4.2 GB/s でした。.so で最も遅かったのは、`xsr_InStrB` で 0xFE × 4,094 + `XL`"
                  "（4,096 バイト）を探す場合で、3.0 GB/s でした。テキストは `L` を 8 MiB 並べたものです。"])):
            figures["slowest"] = {"wine": dll, "linux": so}
            for ja, words in ((False, english), (True, japanese)):
                block = " ".join(report.render_guide(figures, ja).split()) if not ja else report.render_guide(
                    figures, ja)
                for word in words:
                    self.assertIn(word, block)
        figures["slowest"] = {"wine": {**handon, "group": "worst", "corpus": "chain9999"}}
        with self.assertRaises(SystemExit) as stopped:
            report.render_guide(figures, False)
        self.assertIn("no words for the guides' slowest case worst/chain9999", str(stopped.exception))

    def test_check_guides_names_a_guide_whose_figures_are_stale(self):
        self.assertEqual(self.run_report(results(), guides=()).returncode, 0)
        with open(self.path("guide.md"), "w", encoding="utf-8") as f:
            f.write(GUIDE)
        checked = self.check_guides("guide.md")
        self.assertEqual(checked.returncode, 1)
        self.assertIn("guide.md", checked.stderr)

    def test_a_guide_without_the_block_stops_the_report_before_it_writes(self):
        with open(self.path("guide.md"), "w", encoding="utf-8") as f:
            f.write("# Guide without the markers\n")
        done = self.run_report(results())
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("guide.md has no block", done.stderr)
        self.assertFalse(os.path.exists(self.path("report.md")))
        # What scripts/bench.sh asks before it runs the suite.
        asked = subprocess.run([sys.executable, REPORT, "--have-blocks", self.path("guide.md")], capture_output=True,
                               text=True)
        self.assertNotEqual(asked.returncode, 0)
        self.assertIn("guide.md has no block", asked.stderr)
        with open(self.path("fresh.md"), "w", encoding="utf-8") as f:
            f.write(GUIDE)
        self.assertEqual(subprocess.run([sys.executable, REPORT, "--have-blocks", self.path("fresh.md")]).returncode, 0)


if __name__ == "__main__":
    unittest.main()

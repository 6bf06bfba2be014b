#!/usr/bin/python3
"""guide_pages_test.py OUTDIR GUIDE.md...: the guides' HTML pages, made by
scripts/guide_html.py as the release makes them, as a reader sees them.

- A sample whose Markdown breaks lines between Japanese characters, beside
  Japanese punctuation, in emphasis, a link, a list item, a code block,
  after a heading and at a hard line break: the page shows no space where
  Japanese has none, and keeps each line end that means something.
- Each guide: no line end of its Markdown between two CJK characters, or
  beside CJK punctuation, is left in the page's text.
- In headless Chromium, 1000 and 480 pixels wide: every line of a code
  block shows as one line (a long one scrolls in its box rather than wraps,
  so that one command never reads as two); in tables, no line breaks inside
  a word (as the browser's word segmentation in the page's language has
  them) or inside code; the page has a picture (of SelectFolder's dialog),
  and every picture is inside it and shows; and the page is not wider than
  the window.
- Screenshots of each page, 1000 pixels wide, one screen each:
  OUTDIR/NAME-NN.png, for a reader to look at."""
import concurrent.futures
import glob
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CJK = r"[\u3000-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uff01-\uff9f]"
CJK_PUNCTUATION = r"[\u3000-\u303f\u30fb\uff01-\uff0f\uff1a-\uff20\uff3b-\uff40\uff5b-\uff65]"
SCREEN = 1400  # pixels of page a screenshot shows

failures = []


def Check(condition, message):
    if not condition:
        failures.append(message)


def Page(markdown_text, folder, name, pictures=()):
    """The HTML that scripts/guide_html.py makes of the Markdown, with those
    pictures beside it."""
    for picture in pictures:
        shutil.copy(picture, folder)
    source = os.path.join(folder, name + ".md")
    with open(source, "w", encoding="utf-8") as f:
        f.write(markdown_text)
    target = os.path.join(folder, name + ".html")
    subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "scripts/guide_html.py"), source, target], check=True)
    with open(target, encoding="utf-8") as f:
        return target, f.read()


def Text(page):
    """What a reader reads: the body without tags."""
    body = page[page.index("<body>"):]
    return html.unescape(re.sub(r"<[^>]+>", "", body))


SAMPLE = """# 見出し
本文の一行目で、
二行目に続きます。
Windows の名前と
`code` の前。
**強調した文。**
続きの文。リンクは、
[ガイド](#x)を見てください。

- 項目の説明が
  次の行に続きます。
- 次の項目

```bat
C:\\> 一行目
二行目
```

行末の改行を保つ  
次の行

コマンド プロンプト
と DLL
"""


def CheckSample(folder):
    _, page = Page(SAMPLE, folder, "sample.ja")
    text = Text(page)
    expected = [
        ("lines joined between CJK characters and after CJK punctuation", "本文の一行目で、二行目に続きます。Windows の名前と"),
        ("a line end before Latin text stays", "名前と\ncode の前。"),
        ("emphasis and a link joined", "<strong>強調した文。</strong>続きの文。リンクは、<a href=\"#x\">ガイド</a>を見て"),
        ("a list item goes on", "<li>項目の説明が次の行に続きます。</li>"),
        ("the next list item is its own", "<li>次の項目</li>"),
        ("a code block keeps its lines", "C:\\&gt; 一行目\n二行目"),
        ("a hard line break stays", "改行を保つ<br>\n次の行"),
        ("a space inside a line stays", "コマンド プロンプトと DLL"),
    ]
    for what, shown in expected:
        Check(shown in (text if "<" not in shown and "&" not in shown else page), f"sample: {what}: no {shown!r} in the page")
    Check(re.search(r"<h1[^>]*>見出し</h1>", page), "sample: the heading took the next line in")


def Seen(markdown_text):
    """Markdown text as a reader sees it: code spans' text as it is; outside
    them no link targets, brackets or emphasis marks."""
    parts = markdown_text.split("`")
    return "".join(part if index % 2 else re.sub(r"[*_\[\]]", "", re.sub(r"\]\([^)]*\)", "", part))
                   for index, part in enumerate(parts))


def CheckJoins(source, page, name):
    """Every line end of the Markdown where Japanese has no space is gone."""
    text = Text(page)
    lines = source.split("\n")
    fenced = False
    checked = 0
    for line, following in zip(lines, lines[1:]):
        if re.match(r"\s*(```|~~~)", line):
            fenced = not fenced
            continue
        if fenced or not line.strip() or not following.strip() or line.endswith("  ") or line.lstrip()[0] in "#|":
            continue
        if re.match(r"\s*(?:[-*+]\s|\d+[.)]\s|#|>|\||```|~~~|<)", following):  # a block of its own, or HTML
            continue
        # The characters a reader sees on either side, markup aside.
        before, after = Seen(line.rstrip()), Seen(following.lstrip())
        if not before or not after:
            continue
        last, first = before[-1], after[0]
        if not (re.fullmatch(CJK, last) and re.fullmatch(CJK, first) or re.fullmatch(CJK_PUNCTUATION, last)
                or re.fullmatch(CJK_PUNCTUATION, first)):
            continue
        checked += 1
        window = before[-2:] + after[:2]
        Check(window in text, f"{name}: the line end in {line[-12:]!r} / {following.strip()[:12]!r} shows as a space")
    return checked


# Appended to a copy of a page: what the checks need, in the title. For each
# code block, its lines and the lines it shows; for each table cell, the
# text on either side of each line break that falls inside a word or inside
# code; for each picture, its address's start and its width.
MEASURE = """<script>
window.addEventListener("load", () => {
const pres = [...document.querySelectorAll("pre")].map(p => {
  const style = getComputedStyle(p);
  const height = p.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
  return [p.textContent.replace(/\\n$/, "").split("\\n").length, Math.round(height / parseFloat(style.lineHeight)),
          p.textContent.slice(0, 40)];
});
const words = new Intl.Segmenter(document.documentElement.lang, {granularity: "word"});
const breaks = [];
for (const cell of document.querySelectorAll("td, th")) {
  const text = cell.textContent, tops = [], codes = [];
  const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
  for (let node; (node = walker.nextNode());) {
    for (let i = 0; i < node.length; i++) {
      const range = document.createRange();
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      const rects = range.getClientRects();
      tops.push(rects.length ? Math.round(rects[0].top) : null);
      codes.push(node.parentElement.closest("code"));
    }
  }
  const boundaries = new Set([...words.segment(text)].map(s => s.index));
  for (let i = 1; i < text.length; i++) {
    if (tops[i] === null || tops[i - 1] === null || tops[i] <= tops[i - 1]) continue;
    if ((codes[i] && codes[i] === codes[i - 1]) || (!/\\s/.test(text[i - 1]) && !boundaries.has(i)))
      breaks.push(text.slice(Math.max(0, i - 8), i) + "|" + text.slice(i, i + 8));
  }
}
const pictures = [...document.images].map(i => [i.getAttribute("src").slice(0, 22), i.naturalWidth, i.alt]);
document.title = JSON.stringify({height: document.documentElement.scrollHeight, width: document.documentElement.scrollWidth,
                                 window: window.innerWidth, pres: pres, breaks: breaks, pictures: pictures});
});
</script>"""


def Chromium(arguments, profile):
    return subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--no-first-run",
                           f"--user-data-dir={profile}", *arguments], capture_output=True, text=True, timeout=120,
                          check=True).stdout


def Variant(page_file, suffix, addition):
    """A copy of the page beside it, with something added at the end of its body."""
    with open(page_file, encoding="utf-8") as f:
        page = f.read()
    copy = page_file.replace(".html", f".{suffix}.html")
    with open(copy, "w", encoding="utf-8") as f:
        f.write(page.replace("</body>", addition + "</body>"))
    return copy


def Measure(page_file, width, profile):
    copy = Variant(page_file, f"measure{width}", MEASURE)
    dom = Chromium([f"--window-size={width},1000", "--dump-dom", "file://" + copy], profile)
    return json.loads(html.unescape(re.search(r"<title>(.*?)</title>", dom, re.S)[1]))


def Screenshot(page_file, index, target, profile):
    # The page moved up by whole screens: the window shows the next one.
    copy = Variant(page_file, f"screen{index}", f"<style>html {{ transform: translateY(-{index * SCREEN}px); }}</style>")
    Chromium([f"--window-size=1000,{SCREEN}", f"--screenshot={target}", "file://" + copy], profile)


def CheckLayoutAndShoot(page_file, name, outdir, work):
    sizes = {}
    for width in (1000, 480):
        sizes[width] = Measure(page_file, width, os.path.join(work, f"profile-{name}-{width}"))
        measured = sizes[width]
        Check(measured["width"] <= measured["window"],
              f"{name} at {width} pixels: the page is {measured['width']} pixels wide")
        for lines, shown, start in measured["pres"]:
            Check(shown == lines, f"{name} at {width} pixels: a code block ({start!r}) of {lines} lines shows {shown}")
        for where in measured["breaks"]:
            Check(False, f"{name} at {width} pixels: a table's line breaks inside a word or code: {where!r}")
        Check(measured["pictures"], f"{name}: no picture of what SelectFolder shows")
        for address, shown_width, alt in measured["pictures"]:
            Check(address.startswith("data:image/png;base64") and shown_width > 0,
                  f"{name}: the picture {alt!r} is not inside the page or does not show ({address!r}, {shown_width} pixels)")
    screens = (sizes[1000]["height"] + SCREEN - 1) // SCREEN
    jobs = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for index in range(screens):
            target = os.path.join(outdir, f"{name}-{index + 1:02}.png")
            jobs.append(pool.submit(Screenshot, page_file, index, target, os.path.join(work, f"profile-{name}-{index}")))
    for job in jobs:
        job.result()
    return screens


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: guide_pages_test.py OUTDIR GUIDE.md...")
    outdir, guides = sys.argv[1], sys.argv[2:]
    os.makedirs(outdir, exist_ok=True)
    for old in glob.glob(os.path.join(outdir, "*.png")):
        os.remove(old)
    with tempfile.TemporaryDirectory() as work:
        CheckSample(work)
        for guide in guides:
            name = os.path.basename(guide)[:-len(".md")]
            with open(guide, encoding="utf-8") as f:
                source = f.read()
            page_file, page = Page(source, work, name, glob.glob(os.path.join(os.path.dirname(guide), "*.png")))
            joins = CheckJoins(source, page, name)
            screens = CheckLayoutAndShoot(page_file, name, outdir, work)
            print(f"{name}: {joins} line ends checked; {screens} screenshots in {outdir}")
    for failure in failures:
        print("FAILED", failure)
    print(f"guide pages: {len(failures)} failure(s)")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

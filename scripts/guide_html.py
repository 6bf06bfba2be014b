#!/usr/bin/python3
"""guide_html.py GUIDE.md OUT.html: the guide as one self-contained HTML page.

The page opens with a double-click on Windows: UTF-8 declared, the style
sheet and the pictures inside, and links between the guides pointing at
their HTML forms. The same Markdown and pictures always give the same
bytes."""
import base64
import html
import os
import re
import sys

import markdown
import markdown.extensions.toc

# A command is one line however long, so a code block scrolls rather than
# wraps: a wrapped line would read as two. In tables a word stays whole: a
# narrow column of Japanese breaks only at spaces and punctuation (テキ|スト
# is no break), and code does not break at all.
STYLE = """
body { font-family: "Segoe UI", "Yu Gothic UI", Meiryo, sans-serif; line-height: 1.6;
       max-width: 52em; margin: 2em auto; padding: 0 1em; color: #1b1b1b; background: #fff; }
h1, h2, h3 { line-height: 1.25; }
h1 { border-bottom: 2px solid #ccc; padding-bottom: .2em; }
h2 { border-bottom: 1px solid #ddd; padding-bottom: .15em; margin-top: 2em; }
code, pre { font-family: Consolas, "MS Gothic", monospace; font-size: .95em; }
code { background: #f3f3f3; padding: .05em .3em; border-radius: 3px; }
pre { background: #f6f6f6; border: 1px solid #ddd; padding: .7em 1em; overflow-x: auto; white-space: pre; }
pre code { background: none; padding: 0; }
table { border-collapse: collapse; margin: 1em 0; display: block; max-width: 100%; overflow-x: auto; }
th, td { border: 1px solid #ccc; padding: .3em .6em; text-align: left; vertical-align: top; }
th { background: #f0f0f0; }
td code, th code { white-space: nowrap; }
:lang(ja) th, :lang(ja) td { word-break: keep-all; }
img { max-width: 100%; border: 1px solid #ccc; }
"""


# Characters between which Japanese puts no space: kana, ideographs, CJK
# punctuation, full-width and half-width forms. Beside its punctuation there
# is none either, next to Latin text too.
CJK = re.compile(r"[\u3000-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uff01-\uff9f]")
CJK_PUNCTUATION = re.compile(r"[\u3000-\u303f\u30fb\uff01-\uff0f\uff1a-\uff20\uff3b-\uff40\uff5b-\uff65]")
# Markup around the first or last character that a reader sees: emphasis,
# code spans, the brackets and the target of a link (a code span's own
# characters are seen).
MARKUP_AFTER = re.compile(r"`?(?:\]\([^)]*\)|[*_\]])*$")
MARKUP_BEFORE = re.compile(r"^[*_\[]*`?")
FENCE = re.compile(r"^\s*(```+|~~~+)")
# Lines that begin a block of their own (list item, heading, quote, table,
# code, HTML) rather than go on with a paragraph.
BLOCK_START = re.compile(r"^\s*(?:[-*+]\s|\d+[.)]\s|#|>|\||```|~~~|<)")


def JoinJapaneseLines(text):
    """Markdown reads a line end inside a paragraph as a space, which a
    browser shows; Japanese has none between its characters, nor beside its
    punctuation. Such line ends go. Code blocks stay as they are."""
    lines = []
    fence = None
    for line in text.split("\n"):
        opening = FENCE.match(line)
        if fence:
            fence = None if opening and opening[1].startswith(fence) else fence
        elif opening:
            fence = opening[1][:3]
        elif lines and NoSpaceBetween(lines[-1], line):
            lines[-1] = lines[-1].rstrip() + line.lstrip()
            continue
        lines.append(line)
    return "\n".join(lines)


def NoSpaceBetween(line, next_line):
    """Whether next_line goes on with line's paragraph, and the line end
    between them stands where Japanese has no space: between two CJK
    characters, or beside CJK punctuation, as a reader sees them. A hard
    line break (two trailing spaces) stays."""
    if not line.strip() or line.endswith("  ") or line.lstrip()[0] in "#|" or FENCE.match(line):
        return False
    if not next_line.strip() or BLOCK_START.match(next_line):
        return False
    last = MARKUP_AFTER.sub("", line.rstrip())[-1:]
    first = MARKUP_BEFORE.sub("", next_line.lstrip())[:1]
    if not last or not first or first.isspace():
        return False
    return bool(CJK.fullmatch(last) and CJK.fullmatch(first) or CJK_PUNCTUATION.fullmatch(last)
                or CJK_PUNCTUATION.fullmatch(first))


def EmbedPictures(body, folder):
    """Each picture beside the guide, inside the page as a data: address."""
    def Embedded(match):
        picture = os.path.join(folder, html.unescape(match[1]))
        if not os.path.isfile(picture):
            sys.exit(f"guide_html: the guide shows {match[1]}, which is not beside it in {folder}")
        with open(picture, "rb") as f:
            return f'src="data:image/png;base64,{base64.b64encode(f.read()).decode("ascii")}"'
    return re.sub(r'src="([^":]+\.png)"', Embedded, body)


def Convert(text, language, folder):
    # Heading ids as the contents' links spell them, Japanese headings too.
    extensions = ["tables", "fenced_code", markdown.extensions.toc.TocExtension(slugify=markdown.extensions.toc.slugify_unicode)]
    body = markdown.markdown(JoinJapaneseLines(text), extensions=extensions, output_format="html5")
    # Links between the guides go to the pages that sit beside this one.
    body = re.sub(r'href="(guide(?:\.ja)?)\.md(#[^"]*)?"', lambda m: f'href="{m[1]}.html{m[2] or ""}"', body)
    body = EmbedPictures(body, folder)
    title = re.search(r"^# (.+)$", text, re.M)
    title = html.escape(title[1].strip() if title else "Guide")
    return (f'<!DOCTYPE html>\n<html lang="{language}">\n<head>\n<meta charset="utf-8">\n'
            f'<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            f"<title>{title}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n{body}\n</body>\n</html>\n")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: guide_html.py GUIDE.md OUT.html")
    source, target = sys.argv[1:]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    language = "ja" if source.endswith(".ja.md") else "en"
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write(Convert(text, language, os.path.dirname(os.path.abspath(source))))


if __name__ == "__main__":
    main()

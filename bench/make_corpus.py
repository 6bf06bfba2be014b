#!/usr/bin/env python3
"""Makes the benchmark corpora from text that ships in Debian packages.

    make_corpus.py OUTDIR [--mib N]

Writes into OUTDIR:
  en.txt       English: /usr/share/common-licenses and the copyright and README
               files under /usr/share/doc, ASCII lines only, one paragraph a line.
  ja.sjis      Japanese: the man pages of manpages-ja and manpages-ja-dev
               rendered by groff, and the text of debian-faq-ja, one paragraph a
               line, converted to CP932 by glibc's iconv; a line that does not
               convert is dropped.
  needles.tsv  corpus, group, label, needle bytes in hex; one needle a line.
Each corpus is its text repeated to just under N MiB (default 64), cut after a
line end, so that a needle appended to it begins a line and a character.

Needles are cut from the text: for each corpus a series of 1, 2, 3, 4, 6, 8,
12, 16, 32, 64 and 256 bytes; for Japanese also kana, kanji and ASCII-letter
needles of 2, 4, 8 and 16 bytes. Each is whole characters from one line, cut at
the first fitting place after the middle of the text: English ones at a word
start in a long paragraph of prose, Japanese ones at a double-byte character
(or a one-byte one for the 1-byte needle). The benchmark removes
every other occurrence of a needle and appends it, so that it is found only at
the very end.

The output depends only on the installed files: sources are read in sorted
order and nothing else varies.
"""

import concurrent.futures
import ctypes
import glob
import gzip
import hashlib
import os
import re
import subprocess
import sys

SERIES = [1, 2, 3, 4, 6, 8, 12, 16, 32, 64, 256]
CLASS_LENGTHS = [2, 4, 8, 16]
ROOM_FOR_NEEDLE = 256  # the body stays this much under the size asked for


def read_maybe_gzip(path):
    with open(path, "rb") as f:
        data = f.read()
    return gzip.decompress(data) if path.endswith(".gz") else data


def paragraphs(lines, joiner):
    """Joins runs of non-blank lines into one line each, spaces collapsed."""
    out, current = [], []
    for line in lines + [b""]:
        line = re.sub(rb"\s+", b" ", line).strip()
        if line:
            current.append(line)
        elif current:
            text = current[0]
            for nxt in current[1:]:
                text = joiner(text, nxt)
            out.append(text)
            current = []
    return out


# English ----------------------------------------------------------------------

def english_sources():
    licenses = sorted(p for p in glob.glob("/usr/share/common-licenses/*") if os.path.isfile(p) and not os.path.islink(p))
    docs = []
    for package in sorted(glob.glob("/usr/share/doc/*")):
        if os.path.islink(package) or not os.path.isdir(package):
            continue
        for name in sorted(os.listdir(package)):
            path = os.path.join(package, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            if name == "copyright" or name.startswith("README"):
                docs.append(path)
    return licenses + docs


def english_text():
    seen, out = set(), []
    for path in english_sources():
        try:
            data = read_maybe_gzip(path)
        except (OSError, EOFError, gzip.BadGzipFile):
            continue
        digest = hashlib.sha256(data).digest()
        if digest in seen:  # the same licence text ships in many packages
            continue
        seen.add(digest)
        lines = [l.replace(b"\t", b" ") for l in data.split(b"\n")]
        ascii_lines = [l if re.fullmatch(rb"[\x20-\x7e]*", l) else b"" for l in lines]
        out.extend(paragraphs(ascii_lines, lambda a, b: a + b" " + b))
    return b"\n".join(out) + b"\n"


# Japanese ---------------------------------------------------------------------

class Iconv:
    """glibc's iconv(3), the converter behind iconv(1)."""

    def __init__(self, to_code, from_code):
        self.libc = ctypes.CDLL("libc.so.6", use_errno=True)
        self.libc.iconv_open.restype = ctypes.c_void_p
        self.libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.libc.iconv.restype = ctypes.c_size_t
        self.libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_size_t),
                                    ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_size_t)]
        self.cd = self.libc.iconv_open(to_code.encode(), from_code.encode())
        if self.cd in (None, ctypes.c_void_p(-1).value):
            sys.exit(f"make_corpus: iconv cannot convert {from_code} to {to_code}")

    def convert(self, data):
        """The converted bytes, or None when some character does not convert."""
        self.libc.iconv(self.cd, None, None, None, None)
        source = ctypes.create_string_buffer(data, len(data))
        target = ctypes.create_string_buffer(4 * len(data) + 16)
        in_ptr, in_left = ctypes.c_void_p(ctypes.addressof(source)), ctypes.c_size_t(len(data))
        out_ptr, out_left = ctypes.c_void_p(ctypes.addressof(target)), ctypes.c_size_t(len(target))
        result = self.libc.iconv(self.cd, ctypes.byref(in_ptr), ctypes.byref(in_left), ctypes.byref(out_ptr),
                                 ctypes.byref(out_left))
        if result == ctypes.c_size_t(-1).value or in_left.value:
            return None
        if self.libc.iconv(self.cd, None, None, ctypes.byref(out_ptr), ctypes.byref(out_left)) == ctypes.c_size_t(-1).value:
            return None
        return target.raw[: len(target) - out_left.value]


def package_files(*packages):
    listing = subprocess.run(["dpkg-query", "-L", *packages], check=True, capture_output=True, text=True).stdout
    return sorted(set(p for p in listing.split("\n") if p and os.path.isfile(p) and not os.path.islink(p)))


def render_man_page(path):
    """The page as plain UTF-8 lines, paragraphs unbroken; None for a .so alias."""
    source = read_maybe_gzip(path)
    if re.match(rb"(\.\\\".*\n)*\.so ", source):
        return None
    environment = dict(os.environ, GROFF_NO_SGR="1", LC_ALL="C.UTF-8")
    rendered = subprocess.run(["groff", "-man", "-Tutf8", "-k", "-rLL=10000n", "-rHY=0", "-dAD=l"], input=source,
                              capture_output=True, env=environment).stdout
    plain = subprocess.run(["col", "-bx"], input=rendered, capture_output=True, env=environment).stdout
    return plain.split(b"\n")


def join_japanese(a, b):
    # Japanese runs on without a space; a space stays between ASCII words.
    return a + b" " + b if a[-1:].isascii() and b[:1].isascii() else a + b


def japanese_text():
    man_pages = [p for p in package_files("manpages-ja", "manpages-ja-dev") if re.search(r"/man/ja/man\w+/", p)]
    faq = [p for p in package_files("debian-faq-ja") if p.endswith(".txt.gz")]
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        pages = list(pool.map(render_man_page, man_pages))
    utf8_lines = []
    for lines in pages:  # groff has already put each paragraph on one line
        if lines is not None:
            utf8_lines.extend(paragraphs([l for line in lines for l in (line, b"")], join_japanese))
    for path in faq:
        utf8_lines.extend(paragraphs(read_maybe_gzip(path).split(b"\n"), join_japanese))
    to_cp932 = Iconv("CP932", "UTF-8")
    out = []
    for line in utf8_lines:
        converted = to_cp932.convert(line)
        if converted is not None and not re.search(rb"[\x00-\x1f\x7f]", converted):
            out.append(converted)
    return b"\n".join(out) + b"\n"


# Needles ----------------------------------------------------------------------

TWO_BYTE = re.compile(rb"[\x81-\x9f\xe0-\xfc][\x40-\x7e\x80-\xfc]")


def character_starts(line, japanese):
    """Offsets of the characters of a line, by the Shift_JIS stepping rule."""
    if not japanese:
        return list(range(len(line)))
    starts, i = [], 0
    while i < len(line):
        starts.append(i)
        i += 2 if TWO_BYTE.match(line, i) else 1
    return starts


def lines_from_middle(text):
    middle = text.index(b"\n", len(text) // 2) + 1
    for part in (text[middle:], text[:middle]):
        yield from part.split(b"\n")


def cut(text, japanese, length, fits, line_fits=lambda line: True):
    """The first needle of `length` bytes, whole characters of one line that
    line_fits, that `fits`, looking from the middle of the text on (wrapping
    round)."""
    for line in filter(line_fits, lines_from_middle(text)):
        starts = character_starts(line, japanese)
        ends = set(starts) | {len(line)}
        for s in starts:
            needle = line[s:s + length]
            if len(needle) == length and s + length in ends and fits(needle, line, s):
                return needle
    sys.exit(f"make_corpus: no needle of {length} bytes fits in the text")


def word_start(line, s):
    return s == 0 or not line[s - 1:s].isalnum()


def is_prose(line):
    # A long paragraph of mostly lower-case words, not a list of files or names.
    return len(line) >= 2 * SERIES[-1] and len(re.findall(rb"[a-z ]", line)) >= 0.9 * len(line)


def english_series(needle, line, s):
    return word_start(line, s) and needle[:1].isalpha() and not needle.endswith(b" ")


def japanese_series(needle, line, s):
    # Japanese text: a double-byte character first, except for one byte.
    first = (len(needle) == 1 and 0x21 <= needle[0] <= 0x7e) or TWO_BYTE.match(needle) is not None
    return first and not needle.endswith(b" ")


def two_byte_run(*ranges):
    def fits(needle, line, s):
        pairs = [needle[i:i + 2] for i in range(0, len(needle), 2)]
        return all(any(low <= pair <= high for low, high in ranges) for pair in pairs)
    return fits


KANA = two_byte_run((b"\x82\x9f", b"\x82\xf1"), (b"\x83\x40", b"\x83\x96"))  # hiragana, katakana
KANJI = two_byte_run((b"\x88\x9f", b"\x9f\xfc"), (b"\xe0\x40", b"\xea\xa4"))  # JIS levels 1 and 2


def letter_word(needle, line, s):
    return word_start(line, s) and re.fullmatch(rb"[A-Za-z]+", needle) is not None


def needles_of(corpus, text):
    japanese = corpus == "ja"
    series = japanese_series if japanese else english_series
    lines = (lambda line: True) if japanese else is_prose
    rows = [(corpus, "series", str(m), cut(text, japanese, m, series, lines)) for m in SERIES]
    if japanese:
        for group, fits in (("kana", KANA), ("kanji", KANJI), ("ascii", letter_word)):
            rows += [(corpus, group, str(m), cut(text, japanese, m, fits)) for m in CLASS_LENGTHS]
    return rows


# Output -----------------------------------------------------------------------

def repeated(text, size):
    body = text * (size // len(text) + 1)
    body = body[:size - ROOM_FOR_NEEDLE]
    return body[:body.rindex(b"\n") + 1]


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        sys.exit(__doc__)
    outdir, mib = args[0], 64
    if len(args) == 3 and args[1] == "--mib":
        mib = int(args[2])
    elif len(args) != 1:
        sys.exit(__doc__)
    os.makedirs(outdir, exist_ok=True)
    rows = []
    for corpus, make, file in (("en", english_text, "en.txt"), ("ja", japanese_text, "ja.sjis")):
        text = make()
        rows += needles_of(corpus, text)
        with open(os.path.join(outdir, file), "wb") as f:
            f.write(repeated(text, mib << 20))
        print(f"make_corpus: {file}: {len(text)} bytes of text, repeated to {mib} MiB", file=sys.stderr)
    with open(os.path.join(outdir, "needles.tsv"), "w") as f:
        for corpus, group, label, needle in rows:
            f.write(f"{corpus}\t{group}\t{label}\t{needle.hex()}\n")


if __name__ == "__main__":
    main()

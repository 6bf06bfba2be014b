#!/usr/bin/env python3
"""Makes the benchmark corpora from text that ships in Debian packages.

    make_corpus.py OUTDIR [--mib N] [--needles K]
    make_corpus.py OUTDIR --only pairs

Writes into OUTDIR:
  en.txt       English: /usr/share/common-licenses and the copyright and README
               files under /usr/share/doc, ASCII lines only, one paragraph a line.
  ja.sjis      Japanese: the man pages of manpages-ja and manpages-ja-dev
               rendered by groff, and the text of debian-faq-ja, one paragraph a
               line, converted to CP932 by glibc's iconv; a line that does not
               convert is dropped.
  needles.tsv  corpus, group, label, needle bytes in hex; one needle a line.
  cp932_pairs.bin  which two-byte values are CP932 characters (see
               write_cp932_pairs); with --only pairs, the only file written.
Each corpus is its text repeated to just under N MiB (default 64), cut after a
line end, so that a needle appended to it begins a line and a character.

Needles are cut at random places of each text (the random generator seeded by
the corpus's name): K (default 10) different needles for each length of 1, 2,
3, 4, 6, 8, 12, 16, 24, 32, 64, 128 and 256 bytes, labelled LENGTH.INDEX
(group random); then, from 2 bytes on, max(1, K // 5) periodic needles of
each length (group periodic, indexes from K on): a unit of 1 to 4 bytes cut
at random, repeated to the length. The Japanese corpus also has the fixed
needles a, A, @ and [ (group second_byte, 1.100 on), which the benchmark
keeps as the second byte of double-byte characters.
Japanese needles begin and end at character boundaries. A needle may hold
spaces and line ends; one that could meet a copy of its own head across the
line end before it is cut again (see ends_a_copy_after_a_line_end). The
benchmark removes every other occurrence of a needle from the text and
appends it, so that it is found only at the very end.

The output depends only on the installed files: sources are read in sorted
order and nothing else varies.
"""

import concurrent.futures
import ctypes
import glob
import gzip
import hashlib
import os
import random
import re
import subprocess
import sys

SERIES = [1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 64, 128, 256]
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

CHARACTER = re.compile(rb"[\x81-\x9f\xe0-\xfc][\x40-\x7e\x80-\xfc]|.", re.S)


def character_starts(text, japanese):
    """Offsets of the characters of text, by the Shift_JIS stepping rule."""
    if not japanese:
        return range(len(text))
    return [match.start() for match in CHARACTER.finditer(text)]


def ends_a_copy_after_a_line_end(needle):
    """Whether the text before the needle (which ends in a line end) could
    end with a head of the needle that, with the needle's own start, makes
    an occurrence: a period j of the needle, up to ASCII case, with a line
    end at j - 1."""
    folded = needle.lower()
    return any(folded[j - 1:j] == b"\n" and folded[j:] == folded[:-j] for j in range(1, len(needle)))


def random_needles(text, japanese, length, count, rng):
    """count different needles of `length` bytes cut at random places of the
    text: at a character start, ending at one (Japanese), so that each is
    whole characters. They may hold spaces and line ends, as text does."""
    starts = character_starts(text, japanese)
    boundaries = set(starts) if japanese else None
    needles, tries = [], 0
    while len(needles) < count:
        tries += 1
        if tries > 1000 * count:
            sys.exit(f"make_corpus: cannot cut {count} needles of {length} bytes from the text")
        s = starts[rng.randrange(len(starts))]
        needle = text[s:s + length]
        if len(needle) < length or (japanese and s + length < len(text) and s + length not in boundaries):
            continue
        if needle in needles or ends_a_copy_after_a_line_end(needle):
            continue
        needles.append(needle)
    return needles


def periodic_needles(text, japanese, length, count, rng):
    """count different needles of `length` bytes that repeat a unit of 1 to
    4 bytes cut at random (whole characters in Japanese, the repetition
    ending on one)."""
    needles, tries = [], 0
    while len(needles) < count:
        tries += 1
        if tries > 10000 * count:
            sys.exit(f"make_corpus: cannot make {count} periodic needles of {length} bytes")
        unit = random_needles(text, japanese, rng.randint(1, min(4, length - 1)), 1, rng)[0]
        repeated = unit * (length // len(unit) + 1)
        needle = repeated[:length]
        whole = not japanese or length in set(character_starts(repeated, True))
        if whole and needle not in needles and not ends_a_copy_after_a_line_end(needle):
            needles.append(needle)
    return needles


SECOND_BYTE_NEEDLES = [b"a", b"A", b"@", b"["]  # common second bytes of CP932's double-byte characters


def needles_of(corpus, text, count):
    rng = random.Random(f"textsearch-bench-{corpus}")  # a fixed seed: the same needles every run
    japanese = corpus == "ja"
    rows = [(corpus, "random", f"{m}.{i}", needle) for m in SERIES
            for i, needle in enumerate(random_needles(text, japanese, m, count, rng))]
    periodic = max(1, count // 5)
    rows += [(corpus, "periodic", f"{m}.{count + i}", needle) for m in SERIES if m >= 2
             for i, needle in enumerate(periodic_needles(text, japanese, m, periodic, rng))]
    if japanese:
        rows += [(corpus, "second_byte", f"1.{100 + i}", needle) for i, needle in enumerate(SECOND_BYTE_NEEDLES)]
    return rows


def write_cp932_pairs(path):
    """One byte for each two-byte value lead * 256 + trail: 1 when CP932 has
    it as a character that decodes and encodes back to the same bytes. The
    suite changes a byte of a character only into one that keeps it such a
    character, so that the texts still decode."""
    decode, encode = Iconv("UTF-32LE", "CP932"), Iconv("CP932", "UTF-32LE")
    table = bytearray(65536)
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            pair = bytes([lead, trail])
            wide = decode.convert(pair)
            table[lead * 256 + trail] = wide is not None and len(wide) == 4 and encode.convert(wide) == pair
    with open(path, "wb") as f:
        f.write(bytes(table))


# Output -----------------------------------------------------------------------

def repeated(text, size):
    body = text * (size // len(text) + 1)
    body = body[:size - ROOM_FOR_NEEDLE]
    return body[:body.rindex(b"\n") + 1]


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        sys.exit(__doc__)
    outdir, options = args[0], dict(zip(args[1::2], args[2::2]))
    if len(args) % 2 != 1 or set(options) - {"--mib", "--needles", "--only"} or options.get("--only", "pairs") != "pairs":
        sys.exit(__doc__)
    mib, count = int(options.get("--mib", 64)), int(options.get("--needles", 10))
    os.makedirs(outdir, exist_ok=True)
    write_cp932_pairs(os.path.join(outdir, "cp932_pairs.bin"))
    if "--only" in options:
        return
    rows = []
    for corpus, make, file in (("en", english_text, "en.txt"), ("ja", japanese_text, "ja.sjis")):
        text = make()
        rows += needles_of(corpus, text, count)
        with open(os.path.join(outdir, file), "wb") as f:
            f.write(repeated(text, mib << 20))
        print(f"make_corpus: {file}: {len(text)} bytes of text, repeated to {mib} MiB", file=sys.stderr)
    with open(os.path.join(outdir, "needles.tsv"), "w") as f:
        for corpus, group, label, needle in rows:
            f.write(f"{corpus}\t{group}\t{label}\t{needle.hex()}\n")


if __name__ == "__main__":
    main()

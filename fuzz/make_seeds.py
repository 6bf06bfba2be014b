#!/usr/bin/env python3
"""Writes the campaign's seed inputs for the search targets.

    make_seeds.py OUTDIR

Writes OUTDIR/byte_search/NAME and OUTDIR/char_search/NAME: inputs in the
targets' formats (testing/fuzz_input.h, Input) that spell, in a few hundred
bytes each, the texts a scan is slowest or most intricate on; and
OUTDIR/TARGET.calls, each seed's calls as the target describes them under
FUZZ_TRACE, one "NAME: call" a line, so that scripts/fuzz.sh can show that
each seed spells what it means to:

  - alignments that each land on a skip-table entry of 0 and mismatch at once
    (one byte a step), for a pattern of 4096 bytes and of 300;
  - a hostile stretch of near-matches that hands the scan on to the linear
    search, followed by plain text, so that the fast path must resume;
  - ranges at the edges of the side-by-side chains' blocks (2048 m + m - 1
    bytes and one byte either side), the tail after the last block, and
    patterns longer than the chains take;
  - dense texts where the pattern stands at every odd offset, inside two-byte
    characters, in the automatic and the exact match mode, and the verified
    case-blind mode over candidates that differ only inside a character;
  - one-byte ASCII patterns standing as the second byte of many two-byte
    characters, and a case-blind pattern whose rare pair is common in the text.

Long texts are written as repeated units and concatenations, never as long
literals, so that the seeds stay small however long the texts they make. The
texts are as long as the behaviour needs (several of the linear search's
windows of 256 KiB, a block of the longest chains) and no longer: each
execution of a long seed's descendants costs the campaign its length.
The output is the same on every run.
"""

import os
import random
import sys
import zlib

LONGEST = 1 << 24  # the longest text


class Text:
    """A text as an input spells it (encoded) and the bytes it stands for (value)."""

    def __init__(self, encoded, value):
        self.encoded, self.value = encoded, value


def length(n):
    """A Length: seven bits a byte, low bits first, the top bit set on all but the last."""
    assert 0 <= n < 1 << 28
    out = bytearray()
    while True:
        out.append(n & 0x7F | (0x80 if n >> 7 else 0))
        n >>= 7
        if not n:
            return bytes(out)


def literal(data):
    """A text of exactly these bytes."""
    if len(data) < 0xF0:
        return Text(bytes([len(data)]) + data, data)
    assert len(data) <= LONGEST
    return Text(bytes([0xFA]) + length(len(data)) + data, data)


def repeated(unit, total):
    """unit (1 to 32 bytes) repeated to total bytes."""
    assert 1 <= len(unit) <= 32 and total <= LONGEST
    return Text(bytes([0xF8, len(unit) - 1]) + unit + length(total), (unit * (total // len(unit) + 1))[:total])


def joined(first, second):
    """Two texts, one after the other."""
    return Text(bytes([0xF9]) + first.encoded + second.encoded, (first.value + second.value)[:LONGEST])


def integer(value):
    """An Integer argument."""
    if -0x80 <= value < 0x80 and not 0x80 <= (value & 0xFF) <= 0x87:
        return bytes([value & 0xFF])
    return bytes([0x80]) + (value & 0xFFFFFFFF).to_bytes(4, "little")


def shown(text):
    """A text as the targets describe it: quoted, its first 64 bytes at most, then its length and CRC-32."""
    quoted = "".join(chr(b) if 0x20 <= b < 0x7F and b not in b'"\\' else f"\\x{b:02X}" for b in text.value[:64])
    if len(text.value) <= 64:
        return f'"{quoted}"'
    return f'"{quoted}"... ({len(text.value)} bytes, CRC-32 {zlib.crc32(text.value):08X})'


class Call:
    """One call of an input: its bytes, and how the target describes it under FUZZ_TRACE."""

    def __init__(self, encoded, described):
        self.encoded, self.described = encoded, described


# An input's first byte: the SIMD level of its searches.
PROCESSOR_LEVEL = Call(b"\x00", "at the processor's SIMD level")
SSE2 = Call(b"\x01", "at SSE2")

OFFSET = bytes(4)  # the offset word of each call, unused by these seeds


def byte_call(source, find, start=None):
    """xsr_InStrB, or xsr_StartInStrB with a Start."""
    texts = source.encoded + find.encoded + OFFSET
    if start is None:
        return [Call(bytes([0]) + texts, f"xsr_InStrB({shown(source)}, {shown(find)})")]
    return [Call(bytes([1]) + texts + integer(start), f"xsr_StartInStrB({start}, {shown(source)}, {shown(find)})")]


def char_call(source, find, start=None, mode=0):
    """xsr_InStr, or xsr_StartInStr with a Start, preceded by xsr_InStrCheckType(mode) unless mode is 0 (each
    input starts in mode 0)."""
    assert mode != 1  # the one-shot mode would change between the calls
    calls = [Call(bytes([0]) + integer(mode), f"xsr_InStrCheckType({mode})")] if mode else []
    texts = source.encoded + find.encoded + OFFSET
    if start is None:
        return calls + [Call(bytes([1]) + texts, f"xsr_InStr({shown(source)}, {shown(find)}) with match mode {mode}")]
    return calls + [Call(bytes([2]) + texts + integer(start),
                         f"xsr_StartInStr({start}, {shown(source)}, {shown(find)}) with match mode {mode}")]


def random_bytes(rng, n, avoid=b""):
    allowed = [b for b in range(256) if b not in avoid]
    return bytes(rng.choice(allowed) for _ in range(n))


def byte_seeds(rng):
    seeds = {}
    # One byte a step: every alignment meets the pattern's last byte and
    # mismatches on the byte before it.
    for m, n in ((4096, 256 << 10), (300, 256 << 10)):
        head = b"\xFE" * (m - 2) if m == 4096 else random_bytes(rng, m - 2, avoid=b"L")
        seeds[f"one_byte_steps_m{m}"] = byte_call(repeated(b"L", n), literal(head + b"XL"))
    # A hostile start hands the filter on to the linear search; then plain text.
    near = b"a" * 19 + b"c"
    plain = random_bytes(rng, 32, avoid=b"a")
    seeds["hand_on_then_plain"] = byte_call(
        joined(repeated(near, 2000), repeated(plain, (1 << 20) - 2000 - 20)), literal(b"a" * 20))
    seeds["hand_on_then_plain_then_found"] = byte_call(
        joined(joined(repeated(near, 4000), repeated(plain, 600_000)),
               joined(repeated(near, 4000), literal(b"a" * 20))), literal(b"a" * 20))
    # Hostile stretches again and again, each shorter than a hand-on window.
    seeds["hostile_stretches"] = byte_call(
        joined(joined(repeated(near, 100_000), repeated(plain, 300_000)),
               joined(repeated(near, 100_000), repeated(plain, 300_000))), literal(b"a" * 20))
    # The side-by-side chains: ranges at a block's edges, the only occurrence
    # at the end, and the tail after the last block.
    for m in (257, 300, 4096):
        pattern = random_bytes(rng, m)
        unit = random_bytes(rng, 32, avoid=pattern[-1:])
        block = 2048 * m + m - 1
        for n in (n for n in (block - 1, block, block + 1, 2 * block + 100) if n <= LONGEST):
            seeds[f"chains_m{m}_n{n}"] = byte_call(joined(repeated(unit, n - m), literal(pattern)), literal(pattern))
        seeds[f"chains_m{m}_start_in_tail"] = byte_call(
            joined(repeated(unit, block + 5000), literal(pattern)), literal(pattern), start=block + 17)
    # Longer than the chains take, over the longest text.
    pattern = random_bytes(rng, 8192)
    seeds["pattern_8192"] = byte_call(joined(repeated(random_bytes(rng, 32), 4 << 20), literal(pattern)),
                                      literal(pattern))
    # A periodic pattern over its own period, found only at the end.
    seeds["periodic_near_misses"] = byte_call(
        joined(repeated(b"ab" * 16, 1 << 20), literal(b"ab" * 100 + b"c")), literal(b"ab" * 100 + b"c"))
    return seeds


# Common two-byte characters of Japanese text whose second byte is an ASCII
# letter or punctuation (0x40 to 0x7E), and some whose second byte is not.
KANA_WITH_ASCII_TRAIL = [b"\x83\x41", b"\x83\x61", b"\x82\x61", b"\x81\x40", b"\x81\x5B", b"\x83\x5B", b"\x88\x40"]
KANA_OTHER = [b"\x82\xA0", b"\x82\xA2", b"\x82\xCC", b"\x93\xFA", b"\x96\x7B", b"\x8C\xEA", b"\x88\x9F"]


def japanese_like(rng, n):
    """Two-byte characters, n bytes of them (n even), drawn at random."""
    return b"".join(rng.choice(KANA_WITH_ASCII_TRAIL + KANA_OTHER) for _ in range(n // 2))


def char_seeds(rng):
    seeds = {}
    seeds["one_byte_steps_m4096"] = char_call(repeated(b"\x22", 256 << 10), literal(b"\xFE" * 4094 + b"\x21\x22"))
    # Dense texts: the pattern at every odd offset, inside characters, in the
    # automatic (0) and the exact (2) match mode.
    dense = [(b"\x81\x40", b"\x40\x81"), (b"\x83\x41", b"\x41\x83"), (b"\x88\x9F", b"\x9F\x88"),
             (b"\x83\x41", b"A"), (b"\x83\x41", b"\x41\x83\x41\x83")]
    for mode in (0, 2):
        for unit, find in dense:
            name = f"dense_{unit.hex()}_{find.hex()}_mode{mode}"
            seeds[name] = char_call(repeated(unit, 64 << 10), literal(find), mode=mode)
            seeds[name + "_found"] = char_call(joined(repeated(unit, 64 << 10), literal(b" " + find)), literal(find),
                                               mode=mode)
    # The verified case-blind mode: every candidate matches up to case but
    # differs inside a two-byte character.
    seeds["verified_dense"] = char_call(repeated(b"\x58\x83\x41", 64 << 10), literal(b"\x78\x83\x61"))
    seeds["verified_dense_found"] = char_call(
        joined(repeated(b"\x58\x83\x41", 64 << 10), literal(b"\x58\x83\x61")), literal(b"\x78\x83\x61"))
    # One-byte ASCII patterns standing as second bytes all over the text, the
    # only occurrence as a character of its own at the end.
    text = repeated(b"".join(KANA_WITH_ASCII_TRAIL) + japanese_like(rng, 18), 64 << 10)
    for find in (b"a", b"A", b"@", b"["):
        for mode in (0, 2):
            seeds[f"second_bytes_{find.hex()}_mode{mode}"] = char_call(
                joined(text, literal(b" " + find)), literal(find), mode=mode)
    # A case-blind pattern whose rarest pair is common in the text.
    seeds["copy_in_copyright"] = char_call(
        joined(repeated(b"COPYRIGHT ", 64 << 10), literal(b" copy ")), literal(b" copy "))
    # The character search's hand-on and resumption.
    near = b"a" * 19 + b"c"
    seeds["hand_on_then_plain"] = char_call(
        joined(joined(repeated(near, 4000), repeated(japanese_like(rng, 32), 600_000)),
               joined(repeated(near, 4000), literal(b"A" * 20))),
        literal(b"a" * 20))
    # Start deep inside a long text of two-byte characters.
    seeds["start_deep_in_kana"] = char_call(joined(repeated(b"\x82\xA0", 256 << 10), literal(b"x")), literal(b"x"),
                                            start=(128 << 10) - 3)
    return seeds


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_seeds.py OUTDIR")
    out = sys.argv[1]
    for target, make in (("byte_search", byte_seeds), ("char_search", char_seeds)):
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        described = []
        # Each seed at the processor's SIMD level and held to SSE2.
        seeds = make(random.Random(target))
        for name, calls in sorted([(name, [PROCESSOR_LEVEL] + calls) for name, calls in seeds.items()] +
                                  [(name + "_sse2", [SSE2] + calls) for name, calls in seeds.items()]):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"".join(call.encoded for call in calls))
            described += [f"{name}: {call.described}" for call in calls]
        with open(os.path.join(out, target + ".calls"), "w") as f:
            f.write("\n".join(described) + "\n")


if __name__ == "__main__":
    main()

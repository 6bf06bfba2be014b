// The fuzz targets' inputs read as the arguments of search calls: texts in
// a few forms (literal bytes, a unit repeated, two texts joined) that make
// long texts from short inputs, written where the caller holds them.
#pragma once

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <array>

namespace fuzz {

// What each input byte stands for in a text.
using ByteMap = std::array<char, 256>;

// The input read from the front; past its end every read gives zero bytes.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}
  bool AtEnd() const { return at_ == end_; }
  uint8_t Byte() { return at_ < end_ ? *at_++ : 0; }
  uint32_t Word16() { return Byte() | uint32_t(Byte()) << 8; }
  // A length: seven bits a byte, low bits first, while the byte's top bit
  // is set, at most four bytes. Each byte more is half as likely in random
  // input, so that long lengths are drawn as rarely as they cost.
  uint32_t Length() {
    uint32_t length = 0;
    for (int shift = 0; shift < 28; shift += 7) {
      const uint8_t b = Byte();
      length |= uint32_t(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    return length;
  }
  uint32_t Word32() { return Word16() | Word16() << 16; }

  // An Integer argument: one byte read as a small signed value, or one of the
  // extremes, or a whole 32-bit word, or a 16-bit word as is, times four or
  // times 256 (positions inside the long texts).
  int32_t Integer() {
    switch (const uint8_t b = Byte()) {
      case 0x80: return int32_t(Word32());
      case 0x81: return INT32_MIN;
      case 0x82: return INT32_MIN + 1;
      case 0x83: return INT32_MAX;
      case 0x84: return INT32_MAX - 1;
      case 0x85: return int32_t(Word16());
      case 0x86: return int32_t(Word16() * 4);
      case 0x87: return int32_t(Word16() * 256);
      default: return int8_t(b);
    }
  }

  // A text, after a length byte L:
  //   L below 0xF0  L bytes;
  //   0xF0 to 0xF7  a unit (a length byte, 1 + it % 32 bytes) repeated to a
  //                 16-bit word times 2^(L - 0xF0) / 16 bytes: up to 4 KiB,
  //                 8 KiB, ... half a MiB, so that each size class is drawn
  //                 as often as any other and long texts are not the rule; a
  //                 pattern's classes are 16 times shorter, up to 32 KiB, as
  //                 a pattern longer than its text finds nothing;
  //   0xF8          a unit repeated to a Length, up to 16 MiB: long enough
  //                 for the longest patterns' side-by-side chains;
  //   0xF9          two texts read as here, one after the other: a hostile
  //                 stretch and then a plain one, for the fast path to resume;
  //   0xFA to 0xFF  a Length, then that many bytes, or what is left.
  // The costly forms are values that libFuzzer's mutations favour no more
  // than any other (they favour 0x00 and 0xFF). No text is longer than
  // kLongestText.
  // With a byte map, each byte b stands for map[b].
  // Writes the text to *out, a Tally or a Span (below).
  template <class Out>
  void Text(Out* out, const ByteMap* map = nullptr) { AppendText(out, map, kLongestText, 0, 0); }
  template <class Out>
  void Pattern(Out* out, const ByteMap* map = nullptr) { AppendText(out, map, kLongestText, 0, 4); }
  static constexpr size_t kLongestText = size_t(1) << 24;

 private:
  // Texts within texts go this deep at most; deeper, 0xF9 is an empty text.
  static constexpr int kDeepestPart = 3;

  // Appends the next text to *text, cut to its first room bytes: the input
  // is read as far as for the whole text, but no byte past the cut is made,
  // so that a long text joined to another costs no more than what is kept.
  // The map applies to the bytes as they come from the input, so a unit is
  // mapped once and not each time it is repeated.
  template <class Out>
  void AppendText(Out* out, const ByteMap* map, size_t room, int depth, int shorterClasses) {
    const uint8_t length = Byte();
    if (length < 0xF0) {
      AppendBytes(length, map, room, out);
    } else if (length == 0xF9) {
      if (depth == kDeepestPart) return;
      const size_t start = out->size;
      AppendText(out, map, room, depth + 1, shorterClasses);
      AppendText(out, map, room - (out->size - start), depth + 1, shorterClasses);
    } else if (length > 0xF9) {
      AppendBytes(Length(), map, room, out);
    } else {
      const size_t wanted = 1 + Byte() % 32;  // before at_ is read below
      const size_t unitLength = std::min<size_t>(wanted, end_ - at_);
      const uint8_t* const unit = at_;
      at_ += unitLength;
      const size_t total = std::min(room, length == 0xF8 ? std::min<size_t>(Length(), kLongestText)
                                                         : (size_t(Word16()) << (length - 0xF0)) >> (4 + shorterClasses));
      const size_t start = out->size;
      out->Append(unit, std::min(unitLength, total), map);  // no byte past total is written
      out->Repeat(start, total);
    }
  }

  // Appends the next n bytes of the input (or what is left), up to room of them.
  template <class Out>
  void AppendBytes(size_t n, const ByteMap* map, size_t room, Out* out) {
    n = std::min(n, size_t(end_ - at_));
    out->Append(at_, std::min(n, room), map);
    at_ += n;
  }

  const uint8_t* at_;
  const uint8_t* end_;
};

// Where Input writes a text. A Tally only counts the bytes, so that a text's
// length is known before the memory it goes to is laid out; a Span then
// writes them there, with no copy of the whole text on the way.
struct Tally {
  size_t size = 0;
  void Append(const uint8_t*, size_t n, const ByteMap*) { size += n; }
  void Repeat(size_t from, size_t total) {
    if (size > from) size = from + total;
  }
};

struct Span {
  char* data;
  size_t size = 0;
  void Append(const uint8_t* bytes, size_t n, const ByteMap* map) {
    if (!map) {
      memcpy(data + size, bytes, n);
    } else {
      for (size_t i = 0; i < n; ++i) data[size + i] = (*map)[bytes[i]];
    }
    size += n;
  }
  // The bytes from from on (a unit, at most total bytes) repeated to total
  // bytes; none stay none.
  void Repeat(size_t from, size_t total) {
    if (size == from) return;
    for (size_t made; (made = size - from) < total; size += std::min(made, total - made))
      memcpy(data + size, data + from, std::min(made, total - made));
  }
};

// Source and find as a search call's input spells them: Source as
// Input::Text and find as Input::Pattern, each mapped when there is a map,
// then a 32-bit offset. With findFromSource, and Source not empty, find is
// then the bytes of Source from the offset (modulo Source's length), as
// many as it had (at least one) or as are left; with findIntoSource, find is
// then written over Source from the offset (modulo Source's length + 1),
// Source growing where find reaches past its end. Each text is counted
// first and then written once, where held->Place(length) says; false if
// one was written at another length than counted.
template <class Held>
bool PlaceSearchTexts(Input& in, const ByteMap* map, bool findFromSource, bool findIntoSource, Held* source,
                      Held* find) {
  Input sourceInput = in;
  Tally sourceTally, findTally;
  in.Text(&sourceTally);
  Input findInput = in;
  in.Pattern(&findTally);
  const uint32_t offset = in.Word32();

  const size_t n = sourceTally.size;
  const bool fromSource = findFromSource && n > 0;
  const size_t from = fromSource ? offset % n : 0;
  const size_t m = fromSource ? std::min(std::max<size_t>(1, findTally.size), n - from) : findTally.size;
  const size_t into = offset % (n + 1);
  Span sourceSpan{source->Place(findIntoSource ? std::max(n, into + m) : n)};
  sourceInput.Text(&sourceSpan, map);
  Span findSpan{find->Place(m)};
  if (fromSource) {
    memcpy(findSpan.data, sourceSpan.data + from, m);
  } else {
    findInput.Pattern(&findSpan, map);
  }
  if (findIntoSource) memcpy(sourceSpan.data + into, findSpan.data, m);
  return sourceSpan.size == n && (fromSource || findSpan.size == m);
}

}  // namespace fuzz

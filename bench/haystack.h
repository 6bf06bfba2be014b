// Texts to search: a corpus body in which a needle's only occurrence is at
// the very end, so that every search is a full scan.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace bench {

// One line of needles.tsv, as make_corpus.py writes it.
struct Needle {
  std::string corpus;  // "en" or "ja": the body is <dir>/en.txt or <dir>/ja.sjis
  std::string group;   // "series", "kana", "kanji", "ascii"
  std::string label;   // the length in bytes
  std::string bytes;
};
bool ReadNeedles(const std::string& file, std::vector<Needle>* needles, std::string* error);
bool ReadWholeFile(const std::string& file, std::string* content, std::string* error);

// A text that ends in the needle and holds it nowhere else, neither exactly
// nor up to ASCII case, at any byte offset.
struct Haystack {
  std::string text;       // the body, then the needle
  uint32_t needleLength;
  int32_t bytePosition;   // 1-based byte position of the needle
  int32_t charPosition;   // 1-based Shift_JIS character position of the needle
};

// Alters, in body, one byte of every occurrence of needle (exact or up to
// ASCII case) so that none is left. The byte that replaces another keeps its
// class: a letter stays a letter of its case, a kana or kanji stays a
// character of CP932 with the same lead byte, and no byte changes whether it
// is a lead or a trail byte, so the text still splits into characters where
// it did and still decodes. The replacement never occurs in the needle, so
// no new occurrence arises. body must begin on a character boundary.
bool RemoveOccurrences(std::string* body, std::string_view needle, std::string* error);

// body (ending on a character boundary) with every occurrence removed, then
// the needle.
bool MakeHaystack(std::string body, std::string_view needle, Haystack* haystack, std::string* error);

// A Source of `size` bytes: the first whole characters of corpus that fit,
// on one line, padded with spaces and ended by a line end, then the needle.
bool MakeSmallHaystack(const std::string& corpus, std::string_view needle, uint32_t size, Haystack* haystack,
                       std::string* error);

// Shift_JIS characters in [text, text + n).
uint32_t CountCharacters(const uint8_t* text, uint32_t n);

// Whether a match of the needle by the character search ignores ASCII case in
// the automatic mode: an ASCII letter outside double-byte characters.
bool HasOneByteLetter(std::string_view needle);

}  // namespace bench

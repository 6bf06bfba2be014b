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
  std::string group;   // "random", "periodic" or "second_byte" (make_corpus.py)
  std::string label;   // LENGTH.INDEX, the length in bytes
  std::string bytes;
};
bool ReadNeedles(const std::string& file, std::vector<Needle>* needles, std::string* error);
bool ReadWholeFile(const std::string& file, std::string* content, std::string* error);

// Which two-byte values are CP932 characters that decode and encode back to
// themselves: make_corpus.py's cp932_pairs.bin, one byte a value.
struct Cp932Pairs {
  std::string table;
  bool Has(uint8_t lead, uint8_t trail) const { return table[lead * 256u + trail] != 0; }
};
bool ReadCp932Pairs(const std::string& file, Cp932Pairs* pairs, std::string* error);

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
bool RemoveOccurrences(std::string* body, std::string_view needle, const Cp932Pairs& pairs, std::string* error);

// body (ending on a character boundary) with every occurrence removed, then
// the needle.
bool MakeHaystack(std::string body, std::string_view needle, const Cp932Pairs& pairs, Haystack* haystack,
                  std::string* error);
// body then the needle, as they are (the caller knows the needle is not in body).
void Append(std::string body, std::string_view needle, Haystack* haystack);

// A Source of `size` bytes: the first whole characters of corpus that fit,
// on one line, padded with spaces and ended by a line end, then the needle.
bool MakeSmallHaystack(const std::string& corpus, std::string_view needle, uint32_t size, const Cp932Pairs& pairs,
                       Haystack* haystack, std::string* error);

// The adversarial families, n bytes of text then a pattern of m bytes (both
// even), found only at the end:
//   a_first, a_last     text of 'a'; pattern of 'a' with a 'b' first or last
//   ab_first, ab_last   text "abab..."; pattern "abab..." with a 'c' first or last
//   sjis_last           text of the two-byte character 83 81; pattern of the
//                       characters 81 83 ending in 81 9F: as bytes it agrees
//                       with the text for m - 1 bytes at every odd offset
//   sjis_mid            the same text; pattern of the characters 81 83: as
//                       bytes it is everywhere, always mid-character, so that
//                       only the character search finds it at the end (the
//                       byte position given is the first, at 2)
bool MakeAdversarial(const std::string& family, uint32_t m, uint32_t n, Haystack* haystack, std::string* error);

// body with every one-byte character equal to `byte` (or, for a letter, to
// either case of it) changed into another of its kind, then the byte: the
// only occurrence of it as a character is at the end, while as the second
// byte of double-byte characters it stays wherever the text has it.
bool MakeCharacterHaystack(std::string body, uint8_t byte, const Cp932Pairs& pairs, Haystack* haystack,
                           std::string* error);

// The first `size` bytes of corpus or fewer, cut after a line end, as the
// body of MakeHaystack: a text that stays in the processor's cache.
bool MakeCacheHaystack(const std::string& corpus, std::string_view needle, uint32_t size, const Cp932Pairs& pairs,
                       Haystack* haystack, std::string* error);

// The first `size` bytes of corpus or fewer, cut after a line end, then
// needle, as they are: a text for a loop over every match. The positions
// given are those of the last match; matches, how many a loop finds that
// goes on after each whole match, by bytes and by characters (these only
// where the match begins on a character boundary).
struct Matches {
  int32_t bytes = 0, characters = 0;
};
void MakeLoopText(const std::string& corpus, std::string_view needle, uint32_t size, Haystack* haystack,
                  Matches* matches);

// The worst cases of the scans, each a hostile text and a pattern found
// only at its end (as bytes too, except where the family says), and the
// same pattern at the end of random bytes of the same size, its only
// occurrence there, exact or up to ASCII case, at any byte offset:
//   chain4096, chain8192  'L' x 8 Mi; 'FE' x (m - 2), 'XL'
//   chain300              'L' x 600,000; 298 random bytes other than 'L' and 'l', 'XL'
//   chain_chars           '"' x 8 Mi; 'FE' x 4094, '!"'
//   handon                ('a' x 19, 'c') x 100, then random bytes to 16 MiB; 'a' x 20
//   dense_8140            '81 40' x 8 Mi; '40 81': as bytes at 2, mid-character
//   dense_verified        '58 83 41' repeated to 16 MiB; '78 83 61'
extern const char* const kWorstFamilies[11];
bool MakeWorstCase(const std::string& family, bool hostile, Haystack* haystack, std::string* error);

// A two-byte character repeated to `n` bytes, then a pattern that stands in
// it as bytes at every odd offset, always inside a character: found as bytes
// at 2, as characters only at the end. name is the character and the pattern
// in hex, as "8341/4183".
extern const char* const kDenseTexts[4];
bool MakeDense(const std::string& name, uint32_t n, Haystack* haystack, std::string* error);

// text with every one-byte ASCII letter (not a byte of a double-byte
// character) in upper case: what the case-blind search compares.
std::string FoldOneByteLetters(std::string_view text);

// The lowest byte value that text does not hold; 0 when it holds all 256.
uint8_t AbsentByte(const uint8_t* text, uint32_t n);

// Shift_JIS characters in [text, text + n).
uint32_t CountCharacters(const uint8_t* text, uint32_t n);

// Whether a match of the needle by the character search ignores ASCII case in
// the automatic mode: an ASCII letter outside double-byte characters.
bool HasOneByteLetter(std::string_view needle);

}  // namespace bench

#include "bench/haystack.h"

#include <string.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "testing/textsearch_model.h"

namespace bench {

namespace {

using model::IsLead;
using model::IsTrail;
bool IsLower(uint8_t b) { return b >= 'a' && b <= 'z'; }
bool IsUpper(uint8_t b) { return b >= 'A' && b <= 'Z'; }
uint8_t Lower(uint8_t b) { return IsUpper(b) ? uint8_t(b + 0x20) : b; }
uint8_t Upper(uint8_t b) { return IsLower(b) ? uint8_t(b - 0x20) : b; }

// Bytes at [i, i + 2) form a double-byte character.
bool IsPair(const uint8_t* t, size_t i, size_t n) { return IsLead(t[i]) && i + 1 < n && IsTrail(t[i + 1]); }

// What a one-byte character is, for choosing a replacement of the same kind.
int Kind(uint8_t b) {
  if (IsLower(b)) return 1;
  if (IsUpper(b)) return 2;
  if (b >= '0' && b <= '9') return 3;
  // Punctuation is split by whether the byte can be a trail byte: behind a lone lead byte, a swap
  // from one sort to the other would form a new pair and shift the characters.
  if (b >= 0x20 && b <= 0x7E) return IsTrail(b) ? 4 : 5;  // punctuation
  if (b >= 0xA1 && b <= 0xDF) return 6;                   // half-width katakana
  return IsLead(b) ? 7 : IsTrail(b) ? 8 : 9;
}

// A byte for t[at], the byte of the role given, that is not banned; 0 when
// there is none. Nearer values first, so that a kana tends to stay a kana.
// A one-byte character whose own kind is all banned (a long needle may hold
// every letter) takes any byte that is neither a lead byte nor of another
// trail-ness, which keeps the characters where they were.
uint8_t Replacement(const uint8_t* t, size_t at, int role, const bool* banned, const Cp932Pairs& pairs) {
  const uint8_t b = t[at];
  for (int pass = 0; pass < 2; ++pass) {
    // Starting at 1 leaves out b itself, and the higher value is tried before the lower. With 'a'
    // and 'b' banned, a one-byte 'a' becomes 'c', found at distance 2.
    for (int distance = 1; distance < 256; ++distance) {
      for (int value : {b + distance, b - distance}) {
        if (value < 1 || value > 255 || banned[value]) continue;
        const uint8_t c = uint8_t(value);
        // The partner byte is read from t as it stands now, so the pair that results is one the
        // table holds. The second pass loosens the test for role 1 only.
        const bool fits = role == 2   ? IsLead(c) && pairs.Has(c, t[at + 1])      // first byte of a pair
                          : role == 3 ? IsTrail(c) && pairs.Has(t[at - 1], c)     // second byte of a pair
                          : pass == 0 ? Kind(c) == Kind(b)                        // one-byte character
                                      : !IsLead(c) && IsTrail(c) == IsTrail(b);
        if (fits) return c;
      }
    }
  }
  return 0;
}

// A byte of the same class as b (lead, trail, neither; never a letter) that
// is not banned; 0 when there is none. Changing a byte into it leaves every
// character where it was.
uint8_t SameClass(uint8_t b, const bool* banned) {
  // Starts at 1 so that 0 can mean failure. Letters are left out because folding would change
  // them, and the byte put in must be the same in the exact and the folded comparison.
  for (int value = 1; value < 256; ++value) {
    const uint8_t c = uint8_t(value);
    if (!banned[c] && !model::IsLetter(c) && IsLead(c) == IsLead(b) && IsTrail(c) == IsTrail(b)) return c;
  }
  return 0;
}

// Changes, in text[0, n), one byte of every occurrence of the m bytes at
// text[n, n + m) that starts before n: exact, and among the one-byte
// letters up to case. The pattern's bytes, in both cases, are never put in.
bool KeepOnlyTheLast(std::string* text, uint32_t n, std::string* error) {
  uint8_t* t = reinterpret_cast<uint8_t*>(&(*text)[0]);
  const uint32_t m = uint32_t(text->size()) - n;
  bool banned[256] = {};
  banned[0] = true;
  for (uint32_t i = n; i < text->size(); ++i) banned[Lower(t[i])] = banned[Upper(t[i])] = true;
  // The folded pass copies the text again, so it sees what the exact pass changed. SameClass moves
  // no character boundary, so folding still finds the same one-byte letters.
  for (bool folded : {false, true}) {
    std::string compared = folded ? FoldOneByteLetters(*text) : *text;
    // The searcher keeps iterators into compared, whose tail is the pattern. The loop may
    // overwrite bytes before n, but must not resize the string or touch the tail.
    const std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher(compared.cbegin() + n,
                                                                                compared.cend());
    for (auto from = compared.cbegin();;) {
      const auto found = std::search(from, compared.cend(), searcher);
      const uint32_t at = uint32_t(found - compared.cbegin());
      // The pattern at n matches itself, so the search succeeds at n at the latest and this is the
      // loop's way out.
      if (at >= n) break;
      // An occurrence that runs into the pattern is changed at n - 1, its last byte outside it.
      // With n = 10 and m = 4, a match at 8 gives min(12, 10) - 1 = 9, and one at 3 gives 6.
      const uint32_t last = std::min(at + m, n) - 1;
      if (!(t[last] = SameClass(t[last], banned))) {
        *error = "no byte can replace the one at offset " + std::to_string(last);
        return false;
      }
      compared[last] = char(folded ? Upper(t[last]) : t[last]);
      from = found + 1;
    }
  }
  return true;
}

// Random bytes from a fixed generator, the same on every platform.
std::string RandomBytes(uint32_t n, std::mt19937* generator) {
  std::string bytes(n, '\0');
  // Takes the top eight bits of one 32-bit draw for each byte. The generator moves on with every
  // byte, so the order of calls decides what each caller gets.
  for (char& c : bytes) c = char((*generator)() >> 24);
  return bytes;
}

// A lone lead byte at the end of text would take the first byte of what is
// appended as its second: made a line end.
void EndOnABoundary(std::string* text) {
  const uint8_t* t = reinterpret_cast<const uint8_t*>(text->data());
  const size_t n = text->size();
  size_t lastStart = 0;
  // The last byte alone does not tell a lone lead byte from a second byte of the same value, so
  // the walk finds where the last character starts. An ending pair 83 83 starts at n - 2 and is
  // kept.
  for (size_t i = 0; i < n; i += IsPair(t, i, n) ? 2 : 1) lastStart = i;
  if (n && lastStart == n - 1 && IsLead(t[n - 1])) (*text)[n - 1] = '\n';
}

// The first `size` bytes of corpus or fewer, cut after a line end.
std::string HeadOf(const std::string& corpus, uint32_t size) {
  // Looks backwards from the last byte that fits, so size must be at least 1. With size 10 and a
  // line end at offset 7, the result is 8 bytes; with no line end it is empty.
  const size_t end = corpus.rfind('\n', std::min<size_t>(size, corpus.size()) - 1);
  return corpus.substr(0, end == std::string::npos ? 0 : end + 1);
}

std::string Repeat(std::string_view unit, uint32_t n) {
  std::string text;
  text.reserve(n + unit.size());
  while (text.size() < n) text.append(unit);
  // The last append may run past n, so the text is cut to exactly n bytes, possibly in the middle
  // of a unit.
  text.resize(n);
  return text;
}

}  // namespace

bool ReadWholeFile(const std::string& file, std::string* content, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  if (!in.good() && !in.eof()) {
    *error = "cannot read " + file;
    return false;
  }
  *content = out.str();
  // An empty file counts as a failure, so after success content holds at least one byte.
  if (content->empty()) {
    *error = file + " is missing or empty (run bench/make_corpus.py)";
    return false;
  }
  return true;
}

bool ReadNeedles(const std::string& file, std::vector<Needle>* needles, std::string* error) {
  std::string content;
  if (!ReadWholeFile(file, &content, error)) return false;
  std::istringstream lines(content);
  for (std::string line; std::getline(lines, line);) {
    Needle needle;
    std::string hex;
    std::istringstream fields(line);
    // The first three fields end at tabs and the fourth takes the rest of the line. An empty or
    // odd-length hex field is refused, so a needle has at least one byte. Needles from the lines
    // before a bad one are already in the list.
    if (!std::getline(fields, needle.corpus, '\t') || !std::getline(fields, needle.group, '\t') ||
        !std::getline(fields, needle.label, '\t') || !std::getline(fields, hex) || hex.size() % 2 || hex.empty()) {
      *error = file + ": bad line \"" + line + "\"";
      return false;
    }
    for (size_t i = 0; i < hex.size(); i += 2) needle.bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    needles->push_back(needle);
  }
  return true;
}

bool ReadCp932Pairs(const std::string& file, Cp932Pairs* pairs, std::string* error) {
  if (!ReadWholeFile(file, &pairs->table, error)) return false;
  // One entry for every lead * 256 + trail, so Has may index with any two bytes without a check of
  // its own.
  if (pairs->table.size() != 65536) {
    *error = file + " is not a table of 65536 entries (run bench/make_corpus.py)";
    return false;
  }
  return true;
}

bool RemoveOccurrences(std::string* body, std::string_view needle, const Cp932Pairs& pairs, std::string* error) {
  uint8_t* t = reinterpret_cast<uint8_t*>(&(*body)[0]);
  const size_t n = body->size(), m = needle.size();
  std::string lowered(*body), loweredNeedle(needle);
  // Lowers every byte, second bytes of pairs included, so the search below also finds occurrences
  // that begin inside a character or differ only in a second byte's case.
  for (char& c : lowered) c = char(Lower(uint8_t(c)));
  for (char& c : loweredNeedle) c = char(Lower(uint8_t(c)));
  bool banned[256] = {};
  // 0 is Replacement's answer for failure, and a line end put in would split a line.
  banned[0] = banned[uint8_t('\n')] = true;
  for (char c : needle) banned[Lower(uint8_t(c))] = banned[Upper(uint8_t(c))] = true;

  const std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher(loweredNeedle.begin(),
                                                                              loweredNeedle.end());
  size_t walker = 0;  // a character start, moving forward only
  for (size_t from = 0;;) {
    const auto found = std::search(lowered.cbegin() + std::ptrdiff_t(from), lowered.cend(), searcher);
    if (found == lowered.cend()) return true;
    // Changing the occurrence's last byte also ends every overlapping one.
    const size_t last = size_t(found - lowered.cbegin()) + m - 1;
    // Moves to the last character start that is not past last. With a pair at 4 and 5 and last =
    // 5, the next start would be 6, so walker stays at 4 and the role is 3. Replacements keep the
    // boundaries, so walker need not go back.
    for (size_t next; (next = walker + (IsPair(t, walker, n) ? 2 : 1)) <= last;) walker = next;
    const int role = walker == last ? (IsPair(t, walker, n) ? 2 : 1) : 3;
    const uint8_t c = Replacement(t, last, role, banned, pairs);
    if (c == 0) {
      *error = "no byte can replace the one at offset " + std::to_string(last) + " without changing the text's form";
      return false;
    }
    t[last] = c;
    lowered[last] = char(Lower(c));
    // Later occurrences that overlapped this one also held the changed byte, so none is skipped.
    // For "aa" in "aaaa", offset 1 becomes 'b', the search resumes at 2, and the result is "abab".
    from = last + 1;
  }
}

bool MakeHaystack(std::string body, std::string_view needle, const Cp932Pairs& pairs, Haystack* haystack,
                  std::string* error) {
  if (!RemoveOccurrences(&body, needle, pairs, error)) return false;
  Append(std::move(body), needle, haystack);
  return true;
}

void Append(std::string body, std::string_view needle, Haystack* haystack) {
  // Must run before body is moved from. A body of 83 41 0A has two characters in three bytes,
  // which gives character position 3 and byte position 4. needle must not view haystack->text,
  // which is replaced before needle is appended.
  haystack->charPosition = int32_t(CountCharacters(reinterpret_cast<const uint8_t*>(body.data()), uint32_t(body.size()))) + 1;
  haystack->bytePosition = int32_t(body.size()) + 1;
  haystack->needleLength = uint32_t(needle.size());
  haystack->text = std::move(body);
  haystack->text.append(needle);
}

bool MakeSmallHaystack(const std::string& corpus, std::string_view needle, uint32_t size, const Cp932Pairs& pairs,
                       Haystack* haystack, std::string* error) {
  // The extra byte is the line end that stands between the text and the needle.
  if (needle.size() + 1 > size) {
    *error = "the needle does not fit in a Source of " + std::to_string(size) + " bytes";
    return false;
  }
  std::string start = corpus.substr(0, 4096);
  if (!RemoveOccurrences(&start, needle, pairs, error)) return false;
  const uint8_t* t = reinterpret_cast<const uint8_t*>(start.data());
  const size_t room = size - needle.size() - 1;
  size_t end = 0;
  // Takes whole characters while they fit in room. For a size of 64 and an 8-byte needle, room is
  // 55; a pair that starts at 54 is left out and a space fills its place.
  for (size_t next; (next = end + (IsPair(t, end, start.size()) ? 2 : 1)) <= room && next <= start.size();) end = next;
  std::string body = start.substr(0, end);
  for (char& c : body)
    if (c == '\n') c = ' ';
  body.resize(room, ' ');
  // Removes occurrences a second time, since the spaces put in for line ends and padding can form
  // new ones. The line end keeps a needle without one from matching across the join.
  return MakeHaystack(body + "\n", needle, pairs, haystack, error);
}

bool MakeAdversarial(const std::string& family, uint32_t m, uint32_t n, Haystack* haystack, std::string* error) {
  struct Family {
    const char* name;
    std::string_view unit, fill;  // the text repeats unit; the pattern is fill repeated, its odd byte put in
    char odd;
    bool oddFirst;
  };
  static const Family kFamilies[] = {
      {"a_first", "a", "a", 'b', true},          {"a_last", "a", "a", 'b', false},
      {"ab_first", "ab", "ab", 'c', true},       {"ab_last", "ab", "ab", 'c', false},
      {"sjis_last", "\x83\x81", "\x81\x83", '\x9f', false},
      {"sjis_mid", "\x83\x81", "\x81\x83", 0, false}};
  for (const Family& f : kFamilies) {
    if (family != f.name) continue;
    // Units and fills are one or two bytes long, so even lengths are filled exactly and no
    // two-byte character is cut.
    if (m < 2 || m % 2 || n % 2) {
      *error = "the adversarial families take an even pattern length of 2 or more and an even text length";
      return false;
    }
    std::string pattern;
    while (pattern.size() < m) pattern.append(f.fill);
    // Leaves room for the odd byte. With m = 4, ab_first cuts "abab" to "aba" and becomes "caba",
    // while sjis_last becomes 81 83 81 9F. An odd of 0 means that nothing is put in.
    pattern.resize(f.odd ? m - 1 : m);
    if (f.odd) pattern.insert(f.oddFirst ? pattern.begin() : pattern.end(), f.odd);
    std::string body;
    body.reserve(n + m);
    while (body.size() < n) body.append(f.unit);
    Append(std::move(body), pattern, haystack);
    if (!f.odd) haystack->bytePosition = 2;  // the pattern, as bytes, begins inside the first character
    return true;
  }
  *error = "no adversarial family " + family;
  return false;
}

bool MakeCharacterHaystack(std::string body, uint8_t byte, const Cp932Pairs& pairs, Haystack* haystack,
                           std::string* error) {
  uint8_t* t = reinterpret_cast<uint8_t*>(&body[0]);
  bool banned[256] = {};
  banned[0] = banned[uint8_t('\n')] = banned[Lower(byte)] = banned[Upper(byte)] = true;
  for (size_t i = 0; i < body.size(); i += IsPair(t, i, body.size()) ? 2 : 1) {
    // Pairs are passed over whole, so a second byte equal to the wanted one stays. Comparing
    // lowered bytes catches both cases of a letter.
    if (IsPair(t, i, body.size()) || Lower(t[i]) != Lower(byte)) continue;
    if (!(t[i] = Replacement(t, i, 1, banned, pairs))) {
      *error = "no byte can replace the one at offset " + std::to_string(i);
      return false;
    }
  }
  // The byte position recorded is the one at the end, even where the byte stands earlier inside a
  // pair.
  Append(std::move(body), std::string(1, char(byte)), haystack);
  return true;
}

bool MakeCacheHaystack(const std::string& corpus, std::string_view needle, uint32_t size, const Cp932Pairs& pairs,
                       Haystack* haystack, std::string* error) {
  return MakeHaystack(HeadOf(corpus, size), needle, pairs, haystack, error);
}

void MakeLoopText(const std::string& corpus, std::string_view needle, uint32_t size, Haystack* haystack,
                  Matches* matches) {
  Append(HeadOf(corpus, size), needle, haystack);
  const std::string& text = haystack->text;
  const uint8_t* t = reinterpret_cast<const uint8_t*>(text.data());
  const uint32_t n = uint32_t(text.size());
  *matches = Matches();
  // Resumes after the whole match, so overlapping ones are not counted: "aaaa" holds "aa" twice.
  // needle must not be empty, or neither loop would move on. The needle at the end is counted too.
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
    ++matches->bytes;
  for (size_t i = 0; i < n;) {
    if (text.compare(i, needle.size(), needle) == 0) {
      ++matches->characters;
      i += needle.size();
    } else {
      i += IsPair(t, i, n) ? 2 : 1;
    }
  }
}

const char* const kWorstFamilies[11] = {"chain4096",      "chain8192",  "chain300",   "chain_chars",
                                        "handon",         "dense_8140", "dense_verified", "unit100_8192",
                                        "letters16_1024", "letters16_8192", "copies8"};

namespace {

// Random bytes over the 16 letters a-p.
std::string RandomLetters(uint32_t n, std::mt19937* generator) {
  std::string s(n, 'a');
  for (char& c : s) c = char('a' + (*generator)() % 16);
  return s;
}

// Back-to-back copies of pattern to n bytes, each with one byte changed at
// an offset drawn from a window of three that moves every 4 KiB: every copy
// a false start of the pair, failing where no one byte tells them apart.
std::string NearCopies(const std::string& pattern, uint32_t n, std::mt19937* generator) {
  std::string text;
  text.reserve(n + pattern.size());
  while (text.size() < n) {
    std::string copy = pattern;
    const uint32_t window = uint32_t(text.size() / 4096) % uint32_t(pattern.size() - 2);
    copy[window + (*generator)() % 3] ^= 0x01;
    text += copy;
  }
  text.resize(n);
  return text;
}

}  // namespace

bool MakeWorstCase(const std::string& family, bool hostile, Haystack* haystack, std::string* error) {
  std::mt19937 generator(17);
  std::string text, pattern;
  bool bytesAtTheEnd = true;  // the pattern is not in the hostile text as bytes
  if (family == "chain4096" || family == "chain8192") {
    text = Repeat("L", 8u << 20);
    pattern = std::string(family == "chain4096" ? 4094 : 8190, '\xFE') + "XL";
  } else if (family == "chain300") {
    text = Repeat("L", 600000);
    while (pattern.size() < 298) {
      const char c = char(generator() >> 24);
      if (c != 'L' && c != 'l') pattern += c;
    }
    pattern += "XL";
  } else if (family == "chain_chars") {
    text = Repeat("\"", 8u << 20);
    pattern = std::string(4094, '\xFE') + "!\"";
  } else if (family == "handon") {
    text = Repeat(std::string(19, 'a') + "c", 2000) + RandomBytes((16u << 20) - 2000, &generator);
    pattern = std::string(20, 'a');
  } else if (family == "dense_8140") {
    text = Repeat("\x81\x40", 16u << 20);
    pattern = "\x40\x81";
    bytesAtTheEnd = false;
  } else if (family == "dense_verified") {
    text = Repeat("\x58\x83\x41", 16u << 20);
    text.resize(text.size() - text.size() % 3);
    pattern = "\x78\x83\x61";
  } else if (family == "unit100_8192") {
    // The chains' shifts stay within the unit: fast, but a large ratio to
    // random bytes, which they cross in steps of m.
    const std::string unit = RandomLetters(100, &generator);
    text = Repeat(unit, 16u << 20);
    pattern = text.substr(0, 8191) + "!";
  } else if (family == "letters16_1024" || family == "letters16_8192") {
    text = RandomLetters(16u << 20, &generator);
    pattern = RandomLetters(family == "letters16_1024" ? 1024 : 8192, &generator);
  } else if (family == "copies8") {
    pattern = "searched";
    text = NearCopies(pattern, 16u << 20, &generator);
  } else {
    *error = "no worst-case family " + family;
    return false;
  }
  if (!hostile) {
    text = RandomBytes(uint32_t(text.size()), &generator);
    bytesAtTheEnd = true;
  }
  EndOnABoundary(&text);
  const uint32_t n = uint32_t(text.size());
  text += pattern;
  if (bytesAtTheEnd && !KeepOnlyTheLast(&text, n, error)) return false;
  text.resize(n);
  Append(std::move(text), pattern, haystack);
  if (!bytesAtTheEnd) haystack->bytePosition = 2;
  return true;
}

const char* const kDenseTexts[4] = {"8341/4183", "889F/9F88", "8341/41", "8341/41834183"};

bool MakeDense(const std::string& name, uint32_t n, Haystack* haystack, std::string* error) {
  // Only listed names pass, so the parsing below can rely on four hex digits, a separator and an
  // even number of hex digits.
  if (std::find(std::begin(kDenseTexts), std::end(kDenseTexts), name) == std::end(kDenseTexts)) {
    *error = "no dense text " + name;
    return false;
  }
  std::string unit, pattern;
  for (size_t i = 0; i < 4; i += 2) unit += char(std::stoi(name.substr(i, 2), nullptr, 16));
  // Starts at 5 to step over the separator: "8341/4183" gives the unit 83 41 and the pattern 41
  // 83, which first matches at offset 1, position 2.
  for (size_t i = 5; i < name.size(); i += 2) pattern += char(std::stoi(name.substr(i, 2), nullptr, 16));
  Append(Repeat(unit, n - n % 2), pattern, haystack);
  haystack->bytePosition = 2;
  return true;
}

std::string FoldOneByteLetters(std::string_view text) {
  std::string folded(text);
  const uint8_t* t = reinterpret_cast<const uint8_t*>(text.data());
  // Walks the original bytes and writes to the copy. 83 61 61 becomes 83 61 41: the first 61
  // belongs to a pair and stays.
  for (size_t i = 0; i < text.size(); i += IsPair(t, i, text.size()) ? 2 : 1)
    if (!IsPair(t, i, text.size())) folded[i] = char(Upper(t[i]));
  return folded;
}

uint8_t AbsentByte(const uint8_t* text, uint32_t n) {
  bool present[256] = {};
  for (uint32_t i = 0; i < n; ++i) present[text[i]] = true;
  // Starts at 1, since 0 is the answer for none.
  for (int value = 1; value < 256; ++value)
    if (!present[value]) return uint8_t(value);
  return 0;
}

uint32_t CountCharacters(const uint8_t* text, uint32_t n) {
  uint32_t count = 0;
  // A lead byte without a trail byte after it counts as one character, so 83 41 83 gives 2.
  for (size_t i = 0; i < n; i += IsPair(text, i, n) ? 2 : 1) ++count;
  return count;
}

bool HasOneByteLetter(std::string_view needle) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(needle.data());
  // A letter's value inside a pair does not count: 83 61 gives false, 83 61 61 gives true.
  for (size_t i = 0; i < needle.size(); i += IsPair(p, i, needle.size()) ? 2 : 1)
    if (!IsPair(p, i, needle.size()) && (IsLower(p[i]) || IsUpper(p[i]))) return true;
  return false;
}

}  // namespace bench

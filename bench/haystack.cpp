#include "bench/haystack.h"

#include <iconv.h>
#include <string.h>

#include <fstream>
#include <sstream>

namespace bench {

namespace {

bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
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
  if (b >= 0x20 && b <= 0x7E) return IsTrail(b) ? 4 : 5;  // punctuation
  if (b >= 0xA1 && b <= 0xDF) return 6;                   // half-width katakana
  return IsLead(b) ? 7 : IsTrail(b) ? 8 : 9;
}

// Which double-byte characters CP932 has, as canonical codes: those that
// decode and encode back to the same two bytes.
class Cp932Pairs {
 public:
  Cp932Pairs() : decode_(iconv_open("UTF-32LE", "CP932")), encode_(iconv_open("CP932", "UTF-32LE")) {}
  ~Cp932Pairs() {
    if (decode_ != iconv_t(-1)) iconv_close(decode_);
    if (encode_ != iconv_t(-1)) iconv_close(encode_);
  }
  bool Has(uint8_t lead, uint8_t trail) {
    int8_t& known = known_[lead * 256 + trail];
    if (known == 0) known = RoundTrips(lead, trail) ? 1 : -1;
    return known > 0;
  }

 private:
  static bool Convert(iconv_t cd, char* in, size_t inLength, char* out, size_t* outLength) {
    if (cd == iconv_t(-1)) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t outLeft = *outLength;
    if (iconv(cd, &in, &inLength, &out, &outLeft) == size_t(-1) || inLength != 0) return false;
    *outLength -= outLeft;
    return true;
  }
  bool RoundTrips(uint8_t lead, uint8_t trail) {
    char pair[2] = {char(lead), char(trail)}, wide[8], back[8];
    size_t wideLength = sizeof wide, backLength = sizeof back;
    return Convert(decode_, pair, 2, wide, &wideLength) && wideLength == 4 &&
           Convert(encode_, wide, 4, back, &backLength) && backLength == 2 && memcmp(back, pair, 2) == 0;
  }
  iconv_t decode_, encode_;
  int8_t known_[65536] = {};
};

// A byte for t[at], the byte of the role given, that is not banned; 0 when
// there is none. Nearer values first, so that a kana tends to stay a kana.
uint8_t Replacement(const uint8_t* t, size_t at, int role, const bool* banned, Cp932Pairs* pairs) {
  const uint8_t b = t[at];
  for (int distance = 1; distance < 256; ++distance) {
    for (int value : {b + distance, b - distance}) {
      if (value < 1 || value > 255 || banned[value]) continue;
      const uint8_t c = uint8_t(value);
      const bool fits = role == 1   ? Kind(c) == Kind(b)                          // one-byte character
                        : role == 2 ? IsLead(c) && pairs->Has(c, t[at + 1])      // first byte of a pair
                                    : IsTrail(c) && pairs->Has(t[at - 1], c);    // second byte of a pair
      if (fits) return c;
    }
  }
  return 0;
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

bool RemoveOccurrences(std::string* body, std::string_view needle, std::string* error) {
  uint8_t* t = reinterpret_cast<uint8_t*>(&(*body)[0]);
  const size_t n = body->size(), m = needle.size();
  std::string lowered(*body), loweredNeedle(needle);
  for (char& c : lowered) c = char(Lower(uint8_t(c)));
  for (char& c : loweredNeedle) c = char(Lower(uint8_t(c)));
  bool banned[256] = {};
  banned[0] = banned[uint8_t('\n')] = true;
  for (char c : needle) banned[Lower(uint8_t(c))] = banned[Upper(uint8_t(c))] = true;

  static Cp932Pairs pairs;
  size_t walker = 0;  // a character start, moving forward only
  for (size_t from = 0;;) {
    const void* found = memmem(lowered.data() + from, n - from, loweredNeedle.data(), m);
    if (!found) return true;
    // Changing the occurrence's last byte also ends every overlapping one.
    const size_t last = size_t(static_cast<const char*>(found) - lowered.data()) + m - 1;
    for (size_t next; (next = walker + (IsPair(t, walker, n) ? 2 : 1)) <= last;) walker = next;
    const int role = walker == last ? (IsPair(t, walker, n) ? 2 : 1) : 3;
    const uint8_t c = Replacement(t, last, role, banned, &pairs);
    if (c == 0) {
      *error = "no byte can replace the one at offset " + std::to_string(last) + " without changing the text's form";
      return false;
    }
    t[last] = c;
    lowered[last] = char(Lower(c));
    from = last + 1;
  }
}

bool MakeHaystack(std::string body, std::string_view needle, Haystack* haystack, std::string* error) {
  if (!RemoveOccurrences(&body, needle, error)) return false;
  haystack->charPosition = int32_t(CountCharacters(reinterpret_cast<const uint8_t*>(body.data()), uint32_t(body.size()))) + 1;
  haystack->bytePosition = int32_t(body.size()) + 1;
  haystack->needleLength = uint32_t(needle.size());
  haystack->text = std::move(body);
  haystack->text.append(needle);
  return true;
}

bool MakeSmallHaystack(const std::string& corpus, std::string_view needle, uint32_t size, Haystack* haystack,
                       std::string* error) {
  if (needle.size() + 1 > size) {
    *error = "the needle does not fit in a Source of " + std::to_string(size) + " bytes";
    return false;
  }
  std::string start = corpus.substr(0, 4096);
  if (!RemoveOccurrences(&start, needle, error)) return false;
  const uint8_t* t = reinterpret_cast<const uint8_t*>(start.data());
  const size_t room = size - needle.size() - 1;
  size_t end = 0;
  for (size_t next; (next = end + (IsPair(t, end, start.size()) ? 2 : 1)) <= room && next <= start.size();) end = next;
  std::string body = start.substr(0, end);
  for (char& c : body)
    if (c == '\n') c = ' ';
  body.resize(room, ' ');
  return MakeHaystack(body + "\n", needle, haystack, error);
}

uint32_t CountCharacters(const uint8_t* text, uint32_t n) {
  uint32_t count = 0;
  for (size_t i = 0; i < n; i += IsPair(text, i, n) ? 2 : 1) ++count;
  return count;
}

bool HasOneByteLetter(std::string_view needle) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(needle.data());
  for (size_t i = 0; i < needle.size(); i += IsPair(p, i, needle.size()) ? 2 : 1)
    if (!IsPair(p, i, needle.size()) && (IsLower(p[i]) || IsUpper(p[i]))) return true;
  return false;
}

}  // namespace bench
